#pragma once

// What the lines of a configuration file set, as both programs take them, and the
// lines that look meant to set something but set nothing or something else: a
// key with blanks before its separator, a misspelt key, a byte-order mark, line
// ends the programs do not see. The programs themselves never say a word about
// such lines; this is where the sysop can ask.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbs/config.h"
#include "check_report.h"

namespace fm {

class ConfigCheck {
 public:
  // label names the file in the findings, "FASTMOVE.CFG:12".
  ConfigCheck(std::string label, CheckReport& report);

  // The next bytes of the file, read as the programs read them.
  void feed(std::string_view bytes);
  // The end of the file: its last line, and a note of the settings in force.
  void finish();

  // The classes the whole file gives (read beforehand), by which SHOWBAUD lines are
  // judged wherever the CLASSES line stands; without it, those of the lines so far.
  void judge_show_baud_by(const SpeedClasses& file_classes) { file_classes_ = file_classes; }

  // The options as the programs hold them after the lines fed so far.
  Options options() const { return builder_.options(); }
  // The MNPEXTRA allowance in percent in force.
  float mnp_extra() const { return mnp_extra_; }

 private:
  void take_lines();
  void line(const std::string& raw);
  void keyed_line(const std::string& where, std::size_t number, const std::string& raw,
                  const ConfigLine& line, ConfigKey config_key);
  void unkeyed_line(const std::string& where, const std::string& raw, const ConfigLine& line);
  void bare_line_feeds(const std::string& where, std::size_t number, const std::string& raw);
  // The value in force for a key, with how it came about ("by default") put in.
  std::string setting(ConfigKey key, std::string_view how, const Options& current) const;
  // The options a line is described and judged by.
  Options judged_options(ConfigKey key, const ConfigLine& line) const;
  void note_text_after_end(std::string_view bytes);

  std::string label_;
  CheckReport& report_;
  ConfigLineSplitter splitter_;
  OptionsBuilder builder_;
  std::vector<std::string> lines_;
  std::size_t next_line_ = 1;
  // The line that last set each key of kConfigKeys; 0 when none did.
  std::array<std::size_t, kConfigKeyCount> set_on_{};
  float mnp_extra_ = kDefaultMnpExtra;
  std::optional<SpeedClasses> file_classes_;
  bool ended_ = false;  // code 26 has ended the file
  bool text_after_end_ = false;
  std::size_t end_line_ = 0;  // the last line before code 26
};

// The speeds a class selection names in the classes given, "16800, 2400", or "no class".
std::string class_list(const ClassSelection& classes, const SpeedClasses& speed_classes);

// Damerau-Levenshtein distance of two short texts (adjacent transpositions count one).
std::size_t edit_distance(std::string_view a, std::string_view b);

}  // namespace fm
