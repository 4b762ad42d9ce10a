#include "form_files.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <string>

#include "ascii_writer.h"
#include "bbs/conversions.h"
#include "bulletin_writer.h"
#include "temp_dir.h"
#include "terminal_writer.h"
#include "test_entries.h"

namespace fm {
namespace {

using testing::entry_text;

std::size_t count_of(std::string_view text, std::string_view piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string_view::npos;
       at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

std::string repeated(std::string_view piece, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    text += piece;
  }
  return text;
}

class FormTest : public ::testing::Test {
 protected:
  FormTest() {
    for (ClassEntries& slots : entries_) {
      slots.fill(Entry::blank());
    }
    options_.mnp_factor = to_stored(to_stored(0.3) + 1.01f);
    options_.classes = ClassSelection::none();
    options_.classes.select(SpeedClass(2));
  }
  void put(int slot, std::string text) {
    entries_[1][static_cast<std::size_t>(slot - 1)] = Entry{std::move(text)};
  }
  std::string text_of(Form form) {
    const Listing listing = build_listing(entries_, options_);
    Console console;
    return form_text(form, listing, render_display(listing, console));
  }

  AllEntries entries_;
  Options options_;
};

// The one-leader bulletin with an excess bar, in each terminal form, whole.
TEST_F(FormTest, TerminalFormsShowTheDisplayFilesTextAndColours) {
  put(1, entry_text("1650", "Y", "Zmodem", "Jane Caller", "14400"));
  const std::string grey = "\x1b[0;37;40m";
  const std::string white = "\x1b[0;1;37;40m";
  const std::string yellow = "\x1b[0;1;33;40m";
  const std::string red = "\x1b[0;1;31;40m";
  const std::string leader =
      std::string(10, ' ') + "Jane Caller using Zmodem with MNP (114% Efficient)\r\n";
  const auto terminal = [&](std::string_view line, std::string_view bar) {
    return "\x1b[0m" + grey + "\x1b[2J\x1b[HThe fastest movers to date are;\r\n\r\n" +
           std::string(28, ' ') + white + "at 14400 baud\r\n" + std::string(28, ' ') +
           repeated(line, 13) + grey + "\r\n" + leader + grey + "1650 cps " + yellow +
           repeated(bar, 53) + red + repeated(bar, 8) + grey + "\r\n\r\n";
  };
  EXPECT_EQ(text_of(Form::kAnsi), terminal("\xC4", "\xDF"));
  EXPECT_EQ(text_of(Form::kUtf8), terminal("\u2500", "\u2580"));
  EXPECT_EQ(text_of(Form::kAscii), "The fastest movers to date are;\r\n\r\n" +
                                       std::string(28, ' ') + "at 14400 baud\r\n" +
                                       std::string(28, ' ') + std::string(13, '-') + "\r\n" +
                                       leader + "1650 cps " + std::string(61, '#') + "\r\n\r\n");
}

// Names as callers type them: markup, quotes, control bytes, code page 437 letters.
TEST_F(FormTest, CallerTextIsShownSafelyInEveryForm) {
  put(1, entry_text("1650", "N", "Z<&>", "A&B <\"x\"> \x01\x7F M\x81ller", "14400"));
  const std::string ansi = text_of(Form::kAnsi);
  EXPECT_NE(ansi.find("A&B <\"x\"> ?? M\x81ller using Z<&>"), std::string::npos);
  EXPECT_NE(text_of(Form::kUtf8).find("A&B <\"x\"> ?? M\u00FCller"), std::string::npos);
  EXPECT_NE(text_of(Form::kAscii).find("A&B <\"x\"> ?? Muller"), std::string::npos);
  const std::string html = text_of(Form::kHtml);
  EXPECT_NE(html.find("A&amp;B &lt;&quot;x&quot;&gt; ?? M\u00FCller"), std::string::npos);
  EXPECT_NE(html.find("Z&lt;&amp;&gt;"), std::string::npos);
  EXPECT_EQ(html.find("<\"x\""), std::string::npos);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  const std::string json = text_of(Form::kJson);
  EXPECT_NE(json.find(R"("caller": "A&B <\"x\"> ?? M)"
                      "\u00FC"
                      R"(ller")"),
            std::string::npos);
  for (const std::string& text : {ansi, text_of(Form::kAscii)}) {
    for (const char c : text) {
      const auto code = static_cast<unsigned char>(c);
      EXPECT_TRUE(code >= 32 || code == '\r' || code == '\n' || code == 27) << int{code};
    }
  }
}

// A caller's "@0C@" or "@CLS@" is text in every terminal form, as the display file
// shows it: the forms take their colours and clear screens from the listing's own
// layout, so they have exactly as many sequences as with any other name.
TEST_F(FormTest, CodesInCallerTextNeverBecomeSequences) {
  put(1, entry_text("1650", "Y", "Zmodem", "Jane Caller", "14400"));
  const std::string plain_ansi = text_of(Form::kAnsi);
  put(1, entry_text("1650", "Y", "Z@0E@", "@0C@Red @cls@ @00@", "14400"));
  const std::string shown = "?0C@Red ?cls@ ?00@ using Z?0E@ with MNP";
  for (const Form form : {Form::kAnsi, Form::kUtf8, Form::kAscii}) {
    const std::string text = text_of(form);
    EXPECT_NE(text.find(shown), std::string::npos) << text;
  }
  for (const Form form : {Form::kAnsi, Form::kUtf8}) {
    EXPECT_EQ(count_of(text_of(form), "\x1b["), count_of(plain_ansi, "\x1b["));
  }
}

// The terminal and plain forms act only on the codes that the listing placed: text
// that happens to read like a code is shown as it is.
TEST(DisplayTextTest, OnlyPlacedCodesAreCodes) {
  DisplayText display;
  display.add_code(DisplayCode::kYellow);
  display.add_text("@0C@x@CLS@");
  display.add_code(DisplayCode::kClearScreen);
  EXPECT_EQ(display.bytes(), "@0E@@0C@x@CLS@@CLS@");
  EXPECT_EQ(ansi_bulletin(display), "\x1b[0m\x1b[0;1;33;40m@0C@x@CLS@\x1b[2J\x1b[H");
  EXPECT_EQ(ascii_bulletin(display), "@0C@x@CLS@");
}

// The schema, fixed: options in force, then per shown class its leaders in order.
TEST_F(FormTest, JsonHoldsTheOptionsAndTheFiguresAsNumbers) {
  options_.slot_limit = 2.5f;
  put(1, entry_text("1650", "Y", "Zmodem", "Jane Caller", "14400"));
  put(2, entry_text("1000", "", "Ymodem", "Joe", "14400"));
  EXPECT_EQ(text_of(Form::kJson), R"({
  "title": "The fastest movers to date are;",
  "options": {
    "mnp_factor": 1.31,
    "slot_limit": 2.5,
    "classes_shown": [14400]
  },
  "classes": [
    {
      "class": 2,
      "class_speed": 14400,
      "heading_speed": 14400,
      "nominal_rate_cps": 1440,
      "full_scale_rate_cps": 1886.3999,
      "leaders": [
        {
          "rank": 1,
          "caller": "Jane Caller",
          "protocol": "Zmodem",
          "mnp": true,
          "rate_cps": 1650,
          "efficiency_percent": 114,
          "bar": {"nominal": 53, "excess": 8}
        },
        {
          "rank": 2,
          "caller": "Joe",
          "protocol": "Ymodem",
          "mnp": false,
          "rate_cps": 1000,
          "efficiency_percent": 69,
          "bar": {"nominal": 37, "excess": 0}
        }
      ]
    }
  ]
}
)");
  options_.classes = ClassSelection::none();
  EXPECT_NE(text_of(Form::kJson).find("\"classes_shown\": []\n  },\n  \"classes\": []\n}\n"),
            std::string::npos);
}

// The BBS's name heads the web page and opens the JSON document, escaped as each
// requires; UTF-8 stays UTF-8 and other bytes are code page 437. Without it, and
// in every other form, nothing names the BBS.
TEST_F(FormTest, TheBbsNameIsShownByTheWebFormsAlone) {
  put(1, entry_text("1650", "Y", "Zmodem", "Jane Caller", "14400"));
  const std::string plain_html = text_of(Form::kHtml);
  const std::string plain_json = text_of(Form::kJson);
  EXPECT_NE(plain_html.find("<title>The fastest movers to date</title>"), std::string::npos);
  EXPECT_NE(plain_html.find("<h1>The fastest movers to date</h1>"), std::string::npos);
  EXPECT_TRUE(plain_json.starts_with("{\n  \"title\""));
  const std::array<std::string, 3> others{text_of(Form::kAnsi), text_of(Form::kUtf8),
                                          text_of(Form::kAscii)};

  struct NameCase {
    std::string configured;
    std::string in_html;
    std::string in_json;
  };
  const NameCase cases[] = {
      {"Night Owl", "Night Owl", "Night Owl"},
      {"Caf\xC3\xA9 <&> \"Q\"", "Caf\u00E9 &lt;&amp;&gt; &quot;Q&quot;", "Caf\u00E9 <&> \\\"Q\\\""},
      {"Caf\x82 \xC9\xCD\xBB\x1B[2J", "Caf\u00E9 \u2554\u2550\u2557?[2J",
       "Caf\u00E9 \u2554\u2550\u2557?[2J"},
      {"Half \xC3", "Half \u251C", "Half \u251C"},
  };
  for (const NameCase& c : cases) {
    options_.bbs_name = c.configured;
    const std::string html = text_of(Form::kHtml);
    const std::string title = c.in_html + ": the fastest movers to date";
    EXPECT_NE(html.find("<title>" + title + "</title>"), std::string::npos) << c.in_html;
    EXPECT_NE(html.find("<h1>" + title + "</h1>"), std::string::npos) << c.in_html;
    EXPECT_EQ(text_of(Form::kJson),
              "{\n  \"bbs_name\": \"" + c.in_json + "\",\n" + plain_json.substr(2))
        << c.in_json;
    EXPECT_EQ((std::array<std::string, 3>{text_of(Form::kAnsi), text_of(Form::kUtf8),
                                          text_of(Form::kAscii)}),
              others);
  }
}

class FormFilesTest : public FormTest {
 protected:
  std::vector<SysError> write() {
    const Listing listing = build_listing(entries_, options_);
    Console console;
    dir_.write("FASTMOVE.CFG", "");
    Result<WritePermit> permit = WritePermit::judge(dir_.file("FASTMOVE.CFG"), dir_.home());
    if (!permit) {
      return {permit.error()};
    }
    return write_form_files(options_, listing, render_display(listing, console), *permit);
  }
  void name(Form form, std::string file) {
    options_.form_files[static_cast<std::size_t>(form)] = std::move(file);
  }
  testing::TempDir dir_;
};

TEST_F(FormFilesTest, OnlyTheNamedFormsAreWrittenAndAFailureStopsNoOther) {
  put(1, entry_text("1650", "Y", "Zmodem", "Jane Caller", "14400"));
  dir_.write("a-file", "x");
  name(Form::kAnsi, dir_.file("top.ans"));
  name(Form::kUtf8, dir_.file("missing/top.utf"));
  name(Form::kHtml, dir_.file("a-file/top.html"));
  name(Form::kJson, dir_.file("top.json"));
  const std::vector<SysError> failures = write();
  ASSERT_EQ(failures.size(), 2U);
  EXPECT_EQ(failures[0].file, dir_.file("missing/top.utf"));
  EXPECT_EQ(failures[1].file, dir_.file("a-file/top.html"));
  EXPECT_EQ(dir_.read("top.ans"), text_of(Form::kAnsi));
  EXPECT_EQ(dir_.read("top.json"), text_of(Form::kJson));
  EXPECT_FALSE(dir_.exists("top.asc"));
}

// A file that would not change a byte keeps its inode and time, so a web server's
// caches and a BBS's file-date checks see no new bulletin.
TEST_F(FormFilesTest, AFileThatWouldNotChangeIsNotReplaced) {
  put(1, entry_text("1650", "Y", "Zmodem", "Jane Caller", "14400"));
  name(Form::kHtml, dir_.file("top.html"));
  ASSERT_TRUE(write().empty());
  const std::filesystem::path path = dir_.file("top.html");
  const auto old_time = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
  std::filesystem::last_write_time(path, old_time);
  // As the file system keeps it: Windows counts in steps of 100 ns.
  const auto kept_time = std::filesystem::last_write_time(path);
  ASSERT_TRUE(write().empty());
  EXPECT_EQ(std::filesystem::last_write_time(path), kept_time);
  put(2, entry_text("1000", "", "Ymodem", "Joe", "14400"));
  ASSERT_TRUE(write().empty());
  EXPECT_NE(std::filesystem::last_write_time(path), kept_time);
  EXPECT_NE(dir_.read("top.html").find("Joe"), std::string::npos);
}

}  // namespace
}  // namespace fm
