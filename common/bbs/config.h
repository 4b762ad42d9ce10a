#pragma once

// FASTMOVE.CFG: one option per line, chosen by a key at the line's start.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbs/speed_class.h"
#include "run/result.h"

namespace fm {

// The further forms of the bulletin that TopBoard writes beside the display file,
// each only when its key names a file.
enum class Form { kAnsi, kUtf8, kAscii, kHtml, kJson };
inline constexpr std::size_t kFormCount = 5;

struct Options {
  float mnp_factor = 0;  // MNPEXTRA / 100 + 1.01, as a 32-bit float
  float slot_limit = 10;
  std::string display_file = "FASTMOVE.BBS";
  ClassSelection classes = ClassSelection::all();
  // What files calls into the classes and names them: CLASSES, or the leaderboard's own.
  SpeedClasses speed_classes;
  // Indexed by Form; a file name kept in its case as written, like the display file's.
  std::array<std::optional<std::string>, kFormCount> form_files{};
  // The BBS's name as written, for the web page's title and heading and the JSON
  // document; empty names none. The display file and the console never show it.
  std::string bbs_name;

  // Whether OUTPUT names another display file than the one a run makes without it.
  bool names_display_file() const { return display_file != Options{}.display_file; }

  const std::optional<std::string>& form_file(Form form) const {
    return form_files[static_cast<std::size_t>(form)];
  }
};

inline constexpr std::string_view kConfigFileName = "FASTMOVE.CFG";
std::string config_path(const std::string& home);

// Code 26 ends the file, as it ends a text file under DOS.
inline constexpr char kConfigEndOfFile = 26;

// The MNP allowance in percent when no MNPEXTRA line sets one.
inline constexpr float kDefaultMnpExtra = 30;

// Splits the file's bytes into lines: CR ends a line and a LF right after it is
// skipped; a bare LF stays in the line, and so does a CR right after such a LF;
// code 0 is dropped; code 26 ends the file. Each line keeps at most its first
// 32767 characters.
class ConfigLineSplitter {
 public:
  // Feeds the next bytes of the file; complete lines are appended to lines.
  // Returns false once code 26 has ended the file.
  bool feed(std::string_view bytes, std::vector<std::string>& lines);
  // The end of the file ends the last line.
  void finish(std::vector<std::string>& lines);

 private:
  void take(char byte, std::vector<std::string>& lines);
  void keep(char byte);
  void end_line(std::vector<std::string>& lines);

  std::string current_;
  bool after_cr_ = false;       // the last byte was a CR that ended a line
  bool after_bare_lf_ = false;  // the last byte was a LF kept in the line
  bool ended_ = false;
  bool has_content_ = false;
};

// Every key of the configuration, in the order each line is tested against them:
// the options, then the files of the bulletin's further forms in Form's order, then
// the BBS's name for the web forms. One more key is one more row here (and its
// setting in OptionsBuilder::set). None begins with another key, so no line that set
// something before sets anything else now.
enum class ConfigKey : std::uint8_t {
  kMnpExtra,
  kShowTop,
  kOutput,
  kShowBaud,
  kClasses,
  kAnsiFile,
  kUtf8File,
  kAsciiFile,
  kHtmlFile,
  kJsonFile,
  kBbsName,
};
struct ConfigKeyRow {
  ConfigKey key;
  std::string_view name;
};
inline constexpr std::array<ConfigKeyRow, 11> kConfigKeys{{
    {ConfigKey::kMnpExtra, "MNPEXTRA"},
    {ConfigKey::kShowTop, "SHOWTOP"},
    {ConfigKey::kOutput, "OUTPUT"},
    {ConfigKey::kShowBaud, "SHOWBAUD"},
    {ConfigKey::kClasses, "CLASSES"},
    {ConfigKey::kAnsiFile, "ANSIFILE"},
    {ConfigKey::kUtf8File, "UTF8FILE"},
    {ConfigKey::kAsciiFile, "ASCIIFILE"},
    {ConfigKey::kHtmlFile, "HTMLFILE"},
    {ConfigKey::kJsonFile, "JSONFILE"},
    {ConfigKey::kBbsName, "BBSNAME"},
}};
inline constexpr std::size_t kConfigKeyCount = kConfigKeys.size();
// A CLASSES list for the speeds that emulated modems and telnet bridges report.
inline constexpr std::string_view kExampleClassesList = "115200,57600,38400,19200,9600";

constexpr std::size_t key_index(ConfigKey key) {
  return static_cast<std::size_t>(key);
}
constexpr std::string_view key_name(ConfigKey key) {
  return kConfigKeys[key_index(key)].name;
}
// The key that names a further form's file.
constexpr ConfigKey form_key(Form form) {
  return static_cast<ConfigKey>(key_index(ConfigKey::kAnsiFile) + static_cast<std::size_t>(form));
}
// The form whose file a key names, if it names one.
constexpr std::optional<Form> form_of(ConfigKey key) {
  if (key_index(key) < key_index(ConfigKey::kAnsiFile) ||
      key_index(key) > key_index(ConfigKey::kJsonFile)) {
    return std::nullopt;
  }
  return static_cast<Form>(key_index(key) - key_index(ConfigKey::kAnsiFile));
}

constexpr bool keys_in_their_order() {
  for (std::size_t index = 0; index < kConfigKeyCount; ++index) {
    if (key_index(kConfigKeys[index].key) != index) {
      return false;
    }
  }
  return key_index(form_key(Form::kJson)) + 1 == key_index(ConfigKey::kBbsName);
}
static_assert(keys_in_their_order(), "a key's row is its place in ConfigKey");

// The keys as a sentence: "MNPEXTRA, SHOWTOP, ... and JSONFILE".
std::string key_list();

// A configuration line: blanks trimmed at both ends; upper-cased for the key tests,
// as written for values whose case matters (a file name on a case-sensitive system).
class ConfigLine {
 public:
  explicit ConfigLine(std::string_view line);

  // Whether the line begins with the key, whatever follows it.
  bool carries(std::string_view key) const;
  // The one character after the key is a separator of any kind and is skipped
  // unread: the value starts at the key's length + 2.
  static std::size_t value_column(std::string_view key) { return key.size() + 2; }
  std::string value(std::string_view key) const;
  std::string value_as_written(std::string_view key) const;
  const std::string& upper() const { return upper_; }
  const std::string& as_written() const { return as_written_; }

 private:
  std::string as_written_;
  std::string upper_;
};

// One item of a SHOWBAUD list: the rest of the list from the item on, its leading
// value and the class that value names, if any.
struct SpeedListItem {
  std::string_view rest;
  double speed_number = 0;
  std::optional<SpeedClass> named;
};

// The items of a SHOWBAUD value, "," separated, as far as they are read: the list
// ends after its last item or at the first item without a positive number, which
// is the last one given. Each names a class by its speed number in those classes.
std::vector<SpeedListItem> speed_list_items(std::string_view value, const SpeedClasses& classes);

// The class selection of a SHOWBAUD value: the classes its items name.
ClassSelection parse_speed_list(std::string_view value, const SpeedClasses& classes);

// Takes configuration lines one at a time, so that a file of any size is read in
// bounded memory. The last line for a key decides.
class OptionsBuilder {
 public:
  void apply(std::string_view line);
  // The options with the MNP factor completed and SHOWBAUD read in the classes in
  // force, whichever of SHOWBAUD and CLASSES came first.
  Options options() const;
  // Whether the CLASSES line in force holds no list of classes, so that the
  // leaderboard's own classes apply.
  bool classes_rejected() const { return classes_rejected_; }

 private:
  void set(ConfigKey key, const ConfigLine& line);

  float mnp_extra_part_ = static_cast<float>(double{kDefaultMnpExtra} / 100);
  std::optional<std::string> show_baud_;
  bool classes_rejected_ = false;
  Options options_;
};

// Applies the lines in order (the last line for a key decides) and derives the MNP
// factor. The recorder reads only the MNP factor from the result.
Options options_from_lines(const std::vector<std::string>& lines);

// Reads the whole file at path; the caller has probed it first.
Result<Options> read_config(const std::string& path);
// The options of home's configuration file. It is probed first, so an empty file
// is deleted and counts as missing; the given stop when it is missing.
Outcome<Options> read_config_deleting_empty(const std::string& home, Stop missing);

}  // namespace fm
