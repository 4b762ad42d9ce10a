#pragma once

// FASTMOVE.CFG: one option per line, chosen by a key at the line's start.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbs/speed_class.h"
#include "run/result.h"

namespace fm {

// The further forms of the bulletin that TopBoard writes beside the display file,
// each only when its key names a file.
enum class Flavour { kAnsi, kUtf8, kAscii, kHtml, kJson };
inline constexpr std::size_t kFlavourCount = 5;

struct Options {
  float mnp_factor = 0;  // MNPEXTRA / 100 + 1.01, as a 32-bit float
  float slot_limit = 10;
  std::string display_file = "FASTMOVE.BBS";
  ClassSelection classes = ClassSelection::all();
  // What files calls into the classes and names them: CLASSES, or the leaderboard's own.
  SpeedClasses speed_classes;
  // Indexed by Flavour; a file name kept in its case as written, like the display file's.
  std::array<std::optional<std::string>, kFlavourCount> flavour_files{};

  const std::optional<std::string>& flavour_file(Flavour flavour) const {
    return flavour_files[static_cast<std::size_t>(flavour)];
  }
};

std::string config_path(const std::string& home);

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

// The keys, in the order each line is tested against them.
inline constexpr std::string_view kMnpExtraKey = "MNPEXTRA";
inline constexpr std::string_view kShowTopKey = "SHOWTOP";
inline constexpr std::string_view kOutputKey = "OUTPUT";
inline constexpr std::string_view kShowBaudKey = "SHOWBAUD";
inline constexpr std::string_view kClassesKey = "CLASSES";
// A CLASSES list for the speeds that emulated modems and telnet bridges report.
inline constexpr std::string_view kExampleClassesList = "115200,57600,38400,19200,9600";
inline constexpr std::array<std::string_view, 5> kConfigKeys{kMnpExtraKey, kShowTopKey, kOutputKey,
                                                             kShowBaudKey, kClassesKey};

// The keys of the bulletin's further forms, indexed by Flavour. None begins with
// another key, so no line that set something before sets anything else now.
inline constexpr std::array<std::string_view, kFlavourCount> kFlavourKeys{
    "ANSIFILE", "UTF8FILE", "ASCIIFILE", "HTMLFILE", "JSONFILE"};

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
  float mnp_extra_part_ = 0.3f;  // the default allowance of 30 percent
  std::optional<std::string> show_baud_;
  bool classes_rejected_ = false;
  Options options_;
};

// Applies the lines in order (the last line for a key decides) and derives the MNP
// factor. The recorder reads only the MNP factor from the result.
Options options_from_lines(const std::vector<std::string>& lines);

// Reads the whole file at path; the caller has probed it first.
Result<Options> read_config(const std::string& path);
// The options of home's configuration file, probed first; the given stop when it
// is missing.
Outcome<Options> configured_options(const std::string& home, Stop missing);

}  // namespace fm
