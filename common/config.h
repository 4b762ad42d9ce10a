#pragma once

// FASTMOVE.CFG: one option per line, chosen by a key at the line's start.

#include <string>
#include <string_view>
#include <vector>

#include "result.h"
#include "speed_class.h"

namespace fm {

struct Options {
  float mnp_factor = 0;  // MNPEXTRA / 100 + 1.01, as a 32-bit float
  float slot_limit = 10;
  std::string display_file = "FASTMOVE.BBS";
  ClassSelection classes = ClassSelection::all();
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

// The class selection of a SHOWBAUD value: a "," separated list of speed numbers,
// ended by the first item without a positive number.
ClassSelection parse_speed_list(std::string_view value);

// Takes configuration lines one at a time, so that a file of any size is read in
// bounded memory. The last line for a key decides.
class OptionsBuilder {
 public:
  void apply(std::string_view line);
  // The options with the MNP factor completed.
  Options options() const;

 private:
  float mnp_extra_part_ = 0.3f;  // the default allowance of 30 percent
  Options options_;
};

// Applies the lines in order (the last line for a key decides) and derives the MNP
// factor. The recorder reads only the MNP factor from the result.
Options options_from_lines(const std::vector<std::string>& lines);

// Reads the whole file at path; the caller has probed it first.
Result<Options> read_config(const std::string& path);
// The options of home's configuration file, probed first; the given stop when it
// is missing.
Step<Options> configured_options(const std::string& home, Stop missing);

}  // namespace fm
