#include "console/console_output.h"
#include "console/plain_output.h"
#include "console/terminal_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "platform/terminal.h"

namespace fm {
namespace {

// A console whose rendered bytes land in a string.
struct Captured {
  std::string bytes;
  int writes = 0;
  ByteSink sink() {
    return [this](std::string_view chunk) {
      bytes.append(chunk);
      ++writes;
    };
  }
};

struct TerminalConsole {
  explicit TerminalConsole(TerminalSettings settings = {})
      : console(make_terminal_output(settings, out.sink())) {}
  std::string flushed() {
    console.flush();
    return out.bytes;
  }
  Captured out;
  Console console;
};

struct PlainConsole {
  explicit PlainConsole(bool raw_cp437 = false)
      : console(make_plain_output(raw_cp437, out.sink())) {}
  std::string finished() {
    console.finish();
    return out.bytes;
  }
  Captured out;
  Console console;
};

TEST(TerminalOutput, ForegroundMapsPcPaletteToAnsi) {
  const int expected[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  for (int colour = 0; colour < 16; ++colour) {
    SCOPED_TRACE(colour);
    TerminalConsole t;
    t.console.set_colour(static_cast<std::uint8_t>(colour), 0);
    t.console.write("x");
    EXPECT_EQ(t.flushed(), "\x1b[" + std::to_string(expected[colour]) + ";40mx");
  }
}

TEST(TerminalOutput, BackgroundMapsPcPaletteToAnsi) {
  const int expected[8] = {40, 44, 42, 46, 41, 45, 43, 47};
  for (int colour = 0; colour < 8; ++colour) {
    SCOPED_TRACE(colour);
    TerminalConsole t;
    t.console.set_colour(15, static_cast<std::uint8_t>(colour));
    t.console.write("x");
    EXPECT_EQ(t.flushed(), "\x1b[97;" + std::to_string(expected[colour]) + "mx");
  }
}

TEST(TerminalOutput, NoColourIsSentBeforeTheProgramSetsOne) {
  TerminalConsole t;
  t.console.write("hi");
  t.console.clear_screen();
  t.console.set_colour(7, 0);
  t.console.write("a");
  EXPECT_EQ(t.flushed(), "hi\x1b[H\x1b[2J\x1b[37;40ma");
}

TEST(TerminalOutput, ColourIsSentOnlyWhenAWrittenCharacterChangesIt) {
  TerminalConsole t;
  t.console.set_colour(14, 0);
  t.console.write("a");
  t.console.set_colour(14, 0);
  t.console.write("b");
  t.console.set_colour(12, 0);  // never used
  t.console.set_foreground(14);
  t.console.write("c");
  t.console.set_foreground(8);
  t.console.write("d");
  EXPECT_EQ(t.flushed(), "\x1b[93;40mabc\x1b[90;40md");
}

TEST(TerminalOutput, ClearSendsItsColourFirst) {
  TerminalConsole t;
  t.console.set_colour(7, 1);
  t.console.clear_screen();
  t.console.write("a");
  EXPECT_EQ(t.flushed(), "\x1b[37;44m\x1b[H\x1b[2Ja");
}

TEST(TerminalOutput, NoColourSettingWritesNoSgrButStillMovesTheCursor) {
  TerminalConsole t(TerminalSettings{.colour = false, .raw_cp437 = false});
  t.console.set_colour(14, 0);
  t.console.clear_screen();
  t.console.write_line("a\x1e");
  t.console.finish();
  EXPECT_EQ(t.out.bytes, "\x1b[H\x1b[2Ja\r\n");
}

TEST(TerminalOutput, CursorMovesAsTheScreenDoes) {
  struct Case {
    const char* name;
    std::string text;
    std::string bytes;
  };
  const Case cases[] = {
      {"line feed is CR LF", "a\nb", "a\r\nb"},
      {"bell is byte 7", "a\ab", "a\ab"},
      {"cursor up", "a\nb\x1e", "a\r\nb\x1b[A"},
      {"cursor up on the top row sends nothing", "a\x1e", "a"},
      {"column 80 ends the row", std::string(80, 'x') + "y", std::string(80, 'x') + "\r\ny"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalConsole t;
    t.console.write_unfitted(c.text);
    EXPECT_EQ(t.flushed(), c.bytes);
  }
}

TEST(TerminalOutput, EndOfLineAndFittingAreCrLf) {
  TerminalConsole t;
  t.console.write(std::string(78, 'a'));
  t.console.write_line("bcd");
  EXPECT_EQ(t.flushed(), std::string(78, 'a') + "\r\nbcd\r\n");
}

TEST(TerminalOutput, DataNeverBecomesAControlSequence) {
  TerminalConsole t;
  t.console.write("\x1b[31m\r\b\x7f");
  t.console.write(std::string_view("\0", 1));
  EXPECT_EQ(t.flushed(), "←[31m♪◘⌂ ");
}

TEST(TerminalOutput, FinishResetsAttributesOnlyAfterColourWasSent) {
  TerminalConsole coloured;
  coloured.console.set_colour(14, 0);
  coloured.console.write("a");
  coloured.console.finish();
  coloured.console.finish();
  EXPECT_EQ(coloured.out.bytes, "\x1b[93;40ma\x1b[0m");

  TerminalConsole plain_colours;
  plain_colours.console.set_colour(14, 0);
  plain_colours.console.finish();
  EXPECT_EQ(plain_colours.out.bytes, "");
}

TEST(TerminalOutput, RawCodePageBytesInACp437Locale) {
  TerminalConsole t(TerminalSettings{.colour = true, .raw_cp437 = true});
  t.console.write("\xFE\xC4\xDF\x1b");
  EXPECT_EQ(t.flushed(), "\xFE\xC4\xDF?");
}

TEST(TerminalOutput, BytesWaitForFlushUnlessTheBufferGrowsLarge) {
  TerminalConsole t;
  t.console.write("abc");
  EXPECT_EQ(t.out.writes, 0);
  t.console.flush();
  t.console.flush();
  EXPECT_EQ(t.out.writes, 1);

  // Twice the buffer's size in lines of 60 characters, each with its CR LF.
  const std::size_t lines = 2 * OutputBuffer::kFlushSize / 62;
  TerminalConsole large;
  for (std::size_t i = 0; i < lines; ++i) {
    large.console.write_line(std::string(60, 'x'));
  }
  EXPECT_GE(large.out.writes, 1);
  EXPECT_EQ(large.flushed().size(), lines * 62u);
}

// While device writes are deferred, the bytes wait for the flush however many
// there are, and the console says when they are due; undeferred, the same bytes
// go out by themselves. A console with no output is never due.
TEST(DeferredDeviceWrites, WaitForTheFlushInEitherMode) {
  const std::string line(79, 'x');
  // Enough lines for more than a buffer's worth in either mode.
  const std::size_t lines = OutputBuffer::kFlushSize / line.size() + 100;
  TerminalConsole terminal;
  PlainConsole plain;
  const std::pair<Console*, Captured*> consoles[] = {{&terminal.console, &terminal.out},
                                                     {&plain.console, &plain.out}};
  for (const auto& [console, out] : consoles) {
    console->defer_device_writes(true);
    for (std::size_t i = 0; i < lines; ++i) {
      console->write_line(line);
    }
    EXPECT_EQ(out->writes, 0);
    EXPECT_TRUE(console->device_write_due());
    console->flush();
    EXPECT_EQ(out->writes, 1);
    EXPECT_FALSE(console->device_write_due());

    console->defer_device_writes(false);
    for (std::size_t i = 0; i < lines; ++i) {
      console->write_line(line);
    }
    EXPECT_EQ(out->writes, 2) << "a full buffer is written without a flush";
  }
  Console without_output;
  without_output.defer_device_writes(true);
  without_output.write_line(line);
  EXPECT_FALSE(without_output.device_write_due());
}

TEST(OutputMode, TerminalModeForATerminalOrForcedColour) {
  struct Case {
    const char* name;
    OutputEnvironment environment;
    bool terminal_mode;
  };
  const Case cases[] = {
      {"terminal, TERM unset", {.is_terminal = true}, true},
      {"terminal, TERM xterm", {.is_terminal = true, .term = "xterm"}, true},
      {"terminal, TERM dumb", {.is_terminal = true, .term = "dumb"}, false},
      {"pipe", {.term = "xterm"}, false},
      {"pipe, FORCE_COLOR 1", {.force_color = "1"}, true},
      {"dumb terminal, FORCE_COLOR 1",
       {.is_terminal = true, .term = "dumb", .force_color = "1"},
       true},
      {"pipe, FORCE_COLOR 0", {.force_color = "0"}, false},
      {"pipe, FORCE_COLOR empty", {.force_color = ""}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(uses_terminal_mode(c.environment), c.terminal_mode) << c.name;
  }
}

TEST(PlainOutput, RowsScrollingOffAppearOnceAndInOrder) {
  PlainConsole p;
  std::string expected;
  for (int line = 1; line <= 30; ++line) {
    p.console.write_line("line " + std::to_string(line));
    expected += "line " + std::to_string(line) + "\n";
  }
  p.console.flush();
  EXPECT_EQ(p.out.bytes, "line 1\nline 2\nline 3\nline 4\nline 5\nline 6\n");
  EXPECT_EQ(p.finished(), expected);
}

TEST(PlainOutput, FinishWritesDownToCursorOrLowestText) {
  struct Case {
    const char* name;
    std::string text;
    std::string rows;
  };
  const Case cases[] = {
      {"nothing written", "", ""},
      {"text on the cursor's row", "x", "x\n"},
      {"blank rows above the cursor", "a\n\n", "a\n\n"},
      {"text below the cursor", "a\n\nb\x1e\x1e", "a\n\nb\n"},
      {"blanks only on the cursor's row", "a\n   ", "a\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlainConsole p;
    p.console.write_unfitted(c.text);
    EXPECT_EQ(p.finished(), c.rows);
  }
}

TEST(PlainOutput, ClearScreenDiscardsRowsNotYetWritten) {
  PlainConsole p;
  for (int line = 1; line <= 26; ++line) {
    p.console.write_line("old " + std::to_string(line));
  }
  p.console.clear_screen();
  p.console.write_line("kept");
  EXPECT_EQ(p.finished(), "old 1\nold 2\nkept\n");
}

TEST(PlainOutput, OverwrittenRowIsWrittenOnceWithFinalContent) {
  PlainConsole p;
  p.console.write_line("  1. FILE.ZIP    1234 cps");
  p.console.write_line("  2. MORE.ARJ     987 cps");
  p.console.write("\x1e\x1e");
  p.console.set_colour(8, 0);
  p.console.write_line("  1. FILE.ZIP    1234");
  p.console.write_line("  2. MORE.ARJ     987 cps  new");
  EXPECT_EQ(p.finished(), "  1. FILE.ZIP    1234 cps\n  2. MORE.ARJ     987 cps  new\n");
}

TEST(PlainOutput, NoEscapeSequenceOrBell) {
  PlainConsole p;
  p.console.set_colour(14, 1);
  p.console.clear_screen();
  p.console.write("a\a\x1b");
  EXPECT_EQ(p.finished(), "a←\n");
}

std::string repeated(std::string_view text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) {
    all += text;
  }
  return all;
}

TEST(PlainOutput, GlyphsAsUtf8OrRawAndTrailingBlanksCut) {
  struct Case {
    const char* name;
    bool raw_cp437;
    std::string text;
    std::string rows;
  };
  const Case cases[] = {
      {"box and block glyphs", false, "\xFE \xC4\xC4\xDF", "■ ──▀\n"},
      {"code 0 is a blank", false, std::string("a\0b\0 ", 5), "a b\n"},
      {"raw in a cp437 locale", true, "\xFE\xC4\xDF  ", "\xFE\xC4\xDF\n"},
      {"a shown control code among text", false,
       "a\x01"
       "b",
       "a☺b\n"},
      {"code 127 among text", false,
       "a\x7f"
       "b",
       "a⌂b\n"},
      {"a glyph put over plain text", false, "plain\n\x1e\xC4", "─lain\n"},
      {"a glyph on a row that scrolled round", false, repeated("x\n", 26) + "y\xFE",
       repeated("x\n", 26) + "y■\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlainConsole p(c.raw_cp437);
    p.console.write(c.text);
    EXPECT_EQ(p.finished(), c.rows);
  }
}

TEST(Cp437Glyphs, MatchThePcCharacterSet) {
  struct Case {
    unsigned char code;
    std::string_view glyph;
  };
  const Case cases[] = {
      {0, " "},   {1, "☺"},   {27, "←"},  {31, "▼"},  {65, "A"},
      {127, "⌂"}, {128, "Ç"}, {176, "░"}, {196, "─"}, {223, "▀"},
      {224, "α"}, {249, "∙"}, {250, "·"}, {254, "■"}, {255, "\u00A0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp437_glyph(c.code), c.glyph) << int(c.code);
  }
}

}  // namespace
}  // namespace fm
