// Each configuration line is applied as the programs apply it, and then described:
// what it set, and, when the line looks meant otherwise, what it probably meant.

#include "config_check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>

#include "bbs/conversions.h"
#include "text/text_ops.h"

namespace fm {
namespace {

// A word shorter than this is taken for no key, however close.
constexpr std::size_t kShortestKeyLike = 4;

// The first text is compared with the start of a line, the second is put into the message for the
// sysop.
struct ByteOrderMark {
  std::string_view bytes;
  std::string_view shown;
};
constexpr std::array<ByteOrderMark, 3> kByteOrderMarks{{
    {"\xEF\xBB\xBF", "EF BB BF"},
    {"\xFF\xFE", "FF FE"},
    {"\xFE\xFF", "FE FF"},
}};

// A speed number in whole digits, as the sysop wrote it, where number_text would
// take eight digits to the exponent form.
std::string shown_speed(double speed_number) {
  // Below this bound the number is exact in a double and fits the 64-bit integer it is cast to.
  // With it 96002400 is shown in full; a fraction or a larger number takes the single-precision
  // form of shown_number.
  constexpr double kWholeDigitsBelow = 1e15;
  if (speed_number == std::floor(speed_number) && speed_number < kWholeDigitsBelow) {
    return std::to_string(static_cast<std::int64_t>(speed_number));
  }
  return shown_number(to_stored(speed_number));
}

// The characters a sysop puts between a key and its value.
bool is_separator(char c) {
  return c == '=' || c == ':';
}

std::string_view skip_blanks(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

// The value a sysop meant after a key: the blanks and separators before it skipped.
std::string_view meant_value(std::string_view rest) {
  const std::size_t start = rest.find_first_not_of(" =:");
  return start == std::string_view::npos ? std::string_view() : rest.substr(start);
}

// Whether the leading value of the text reads any digit, rather than giving 0 for
// a text without a number.
bool begins_with_number(std::string_view text) {
  std::size_t at = text.find_first_not_of(" \t\n");
  if (at == std::string_view::npos) {
    return false;
  }
  // An ampersand counts as a number whatever follows it, so such a value is not reported as
  // holding none.
  if (text[at] == '&') {
    return true;
  }
  if (text[at] == '+' || text[at] == '-') {
    ++at;
  }
  // Blanks and line ends are stepped over even after a sign or a point, so "- 5" and ". 5" count
  // as numbers. The first digit settles it: "4O" passes, while "ABC" fails at its A and "..5" at
  // its second point.
  bool point = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (is_ascii_digit(c)) {
      return true;
    }
    if (c == '.' && !point) {
      point = true;
    } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
      return false;
    }
  }
  return false;
}

// The key that the text carries, as the programs test it.
std::optional<ConfigKey> carried_key(std::string_view text) {
  const ConfigLine line(text);
  for (const ConfigKeyRow& row : kConfigKeys) {
    if (line.carries(row.name)) {
      return row.key;
    }
  }
  return std::nullopt;
}

std::string write_fix(std::string_view key, std::string_view value) {
  return "write " + std::string(key) + "=" + shown(value);
}

// A key that runs on into letters or digits, or a value that begins with a
// separator of its own: the line sets its key, but not to what it says.
std::optional<std::string> separator_fault(const ConfigLine& line, std::string_view key) {
  // Positions found in the upper-case text are used to cut the text as written, which keeps the
  // sysop's own letter case in the suggested line. That holds as long as both have the same length
  // and begin with the key.
  const std::string& upper = line.upper();
  const std::string& written = line.as_written();
  // The key stands alone, so there is no separator to judge; value_faults deals with the missing
  // value.
  if (upper.size() <= key.size()) {
    return std::nullopt;
  }
  const char separator = upper[key.size()];
  // The cut for the suggestion starts at the digit itself, because that digit belongs to the
  // value: "MNPEXTRA40" leads to "write MNPEXTRA=40", although the line as it stands sets 0.
  if (is_ascii_digit(separator)) {
    return "no separator follows " + std::string(key) + ", so its digit \"" +
           std::string(1, separator) + "\" is skipped as one; " +
           write_fix(key, std::string_view(written).substr(key.size()));
  }
  if (is_ascii_upper(separator) || separator == '_') {
    // The whole rest of the word is passed over, not just its first letter. In "SHOWTOPS=2" the
    // word ends after the S, and the "=2" left over gives "write SHOWTOP=2".
    std::size_t word_end = key.size();
    while (word_end < upper.size() && (is_ascii_upper(upper[word_end]) ||
                                       is_ascii_digit(upper[word_end]) || upper[word_end] == '_')) {
      ++word_end;
    }
    return "the key is " + std::string(key) + ", and the \"" + std::string(1, separator) +
           "\" after it is taken as the separator, so the value is " +
           in_quotes(line.value_as_written(key)) + "; " +
           write_fix(key, meant_value(std::string_view(written).substr(word_end)));
  }
  // One character after the key is the separator, here a blank in "SHOWTOP = 5", so the value is
  // "= 5" and begins with a separator of its own. Further blanks alone are no fault here: "OUTPUT
  // top.bbs" passes, and value_faults reports the blank in the name.
  const std::string_view value = skip_blanks(std::string_view(written).substr(key.size() + 1));
  if (!value.empty() && is_separator(value.front())) {
    return "the value starts after one separator character; " + write_fix(key, meant_value(value));
  }
  return std::nullopt;
}

// The SHOWBAUD speed numbers that name classes, "16800, 14400, 9600, 2400, 1200 and 300".
std::string class_names(const SpeedClasses& classes) {
  std::vector<std::string> names;
  for (int number = 1; number <= kSpeedClassCount; ++number) {
    if (const std::optional<double> speed = classes.speed_number(SpeedClass(number))) {
      names.push_back(shown_speed(*speed));
    }
  }
  std::string text;
  for (std::size_t index = 0; index < names.size(); ++index) {
    text += (index == 0 ? "" : index + 1 == names.size() ? " and " : ", ") + names[index];
  }
  return text;
}

// The speeds a CLASSES list gives classes 1 to 5, "115200, 57600".
std::string configured_speeds(const SpeedClasses& classes) {
  std::string text;
  for (const float speed : classes.speeds()) {
    text += (text.empty() ? "" : ", ") + shown_speed(speed);
  }
  return text;
}

// The faults of a SHOWBAUD list: items that name no class, the item that ends the
// list early, and a list that selects nothing.
std::vector<std::string> speed_list_faults(std::string_view value, const Options& options) {
  std::vector<std::string> faults;
  for (const SpeedListItem& item : speed_list_items(value, options.speed_classes)) {
    const std::size_t comma = item.rest.find(',');
    const std::string_view text = item.rest.substr(0, comma);
    const std::string_view after =
        comma == std::string_view::npos ? std::string_view() : item.rest.substr(comma + 1);
    if (item.speed_number > 0 && !item.named) {
      std::string fault = shown_speed(item.speed_number) + " names no class (the classes are " +
                          class_names(options.speed_classes) + ")";
      if (trim_right(skip_blanks(text)).find(' ') != std::string::npos) {
        fault += "; the blanks join the speeds into one number: separate them with \",\"";
      }
      faults.push_back(std::move(fault));
    } else if (!(item.speed_number > 0)) {
      const bool more = !trim_left(after).empty();
      if (!trim_left(text).empty()) {
        faults.push_back(in_quotes(text) + " is no speed, so the list ends there" +
                         (more ? "; " + in_quotes(after) + " after it is not read" : ""));
      } else if (more) {
        faults.push_back("the list ends at an empty item; " + in_quotes(after) +
                         " after it is not read");
      }
    }
  }
  if (options.classes == ClassSelection::none()) {
    faults.emplace_back("no class is selected, so the bulletin shows no leader");
  }
  return faults;
}

// What is wrong with the value a line gives its key, past a separator fault.
std::vector<std::string> value_faults(ConfigKey config_key, const ConfigLine& line,
                                      const Options& options) {
  const std::string_view key = key_name(config_key);
  const std::string value = line.value(key);
  std::vector<std::string> faults;
  switch (config_key) {
    case ConfigKey::kMnpExtra:
    case ConfigKey::kShowTop:
      if (!begins_with_number(value)) {
        faults.push_back("the value holds no number, so it counts as 0; write a number after " +
                         std::string(key) + "=");
      } else if (config_key == ConfigKey::kShowTop && !(options.slot_limit > 0)) {
        faults.emplace_back("the bulletin shows no leader then");
      }
      break;
    case ConfigKey::kOutput:
      if (options.display_file.empty()) {
        faults.push_back("TopBoard cannot write a display file without a name; " +
                         write_fix(key, Options{}.display_file));
      } else if (options.display_file.front() == ' ') {
        faults.push_back("the name begins with a blank, which stays in it; " +
                         write_fix(key, skip_blanks(options.display_file)));
      }
      break;
    case ConfigKey::kShowBaud:
      faults = speed_list_faults(value, options);
      break;
    case ConfigKey::kClasses:
      if (!SpeedClasses::from_list(value)) {
        faults.push_back(
            "the value is no list of one to five different whole speeds above 0, "
            "so the leaderboard's own classes apply; write " +
            std::string(key_name(ConfigKey::kClasses)) + "=" + std::string(kExampleClassesList) +
            ", with the speeds your callers connect at");
      }
      break;
    case ConfigKey::kBbsName:
      // Any text names the BBS, and an empty one names none, as without the line.
      break;
    case ConfigKey::kAnsiFile:
    case ConfigKey::kUtf8File:
    case ConfigKey::kAsciiFile:
    case ConfigKey::kHtmlFile:
    case ConfigKey::kJsonFile: {
      const std::string name = line.value_as_written(key);
      if (name.empty()) {
        faults.push_back(
            "TopBoard cannot write a file without a name and says so at every run; "
            "write " +
            std::string(key) + "=NAME, or remove the line");
      } else if (name.front() == ' ') {
        faults.push_back("the name begins with a blank, which stays in it; " +
                         write_fix(key, skip_blanks(name)));
      }
      break;
    }
  }
  return faults;
}

// The leading run of a line that may be a misspelt key: letters and the marks
// sysops put inside keys ("SHOW_TOP", "MNP EXTRA").
std::size_t key_like_length(std::string_view upper) {
  std::size_t length = 0;
  // A digit between letters belongs to the word too, as in UTF8FILE.
  const auto inner_digit = [upper](std::size_t at) {
    // Both neighbours must be letters. The 8 of "UTF8FIL" is therefore part of the word, while the
    // 3 in "SHOWTP3" ends it and is left for the value.
    return at > 0 && at + 1 < upper.size() && is_ascii_digit(upper[at]) &&
           is_ascii_upper(upper[at - 1]) && is_ascii_upper(upper[at + 1]);
  };
  while (length < upper.size() &&
         (is_ascii_upper(upper[length]) || upper[length] == '_' || upper[length] == '-' ||
          upper[length] == '.' || upper[length] == ' ' || inner_digit(length))) {
    ++length;
  }
  return length;
}

// Without the marks "SHOW_TOP" and "MNP EXTRA" equal their keys, so a mark does not use up any of
// the letters a word may be off.
std::string without_marks(std::string_view word) {
  std::string letters;
  std::copy_if(word.begin(), word.end(), std::back_inserter(letters),
               [](char c) { return is_ascii_upper(c) || is_ascii_digit(c); });
  return letters;
}

// The key a word is a slip of the pen for: the same letters, or one or two letters
// off (one for the shorter keys).
std::optional<ConfigKey> meant_key(std::string_view word) {
  const std::string letters = without_marks(word);
  if (letters.size() < kShortestKeyLike) {
    return std::nullopt;
  }
  std::optional<ConfigKey> best;
  std::size_t best_distance = 0;
  for (const ConfigKeyRow& row : kConfigKeys) {
    const std::string_view key = row.name;
    const std::size_t allowed = key.size() >= 7 ? 2 : 1;
    const std::size_t distance = edit_distance(letters, key);
    if (distance <= allowed && (!best || distance < best_distance)) {
      best = row.key;
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace

// The report is held by reference, so it must outlive the check. Findings are added to it while
// bytes are fed, not just at the end.
ConfigCheck::ConfigCheck(std::string label, CheckReport& report)
    : label_(std::move(label)), report_(report) {}

void ConfigCheck::feed(std::string_view bytes) {
  if (ended_) {
    note_text_after_end(bytes);
    return;
  }
  const bool more = splitter_.feed(bytes, lines_);
  take_lines();
  if (!more) {
    ended_ = true;
    end_line_ = next_line_ - 1;
    note_text_after_end(bytes.substr(bytes.find(kConfigEndOfFile) + 1));
  }
}

void ConfigCheck::finish() {
  if (!ended_) {
    splitter_.finish(lines_);
    take_lines();
  }
  if (text_after_end_) {
    report_.problem(label_ + ":" + std::to_string(end_line_),
                    "the end-of-file character (code 26) after this line ends the file, and "
                    "the programs read nothing after it; remove it");
  }
  // CLASSES is named only where a line sets it, like the further forms' keys.
  std::string text = "in force:";
  // The four options always; CLASSES, the forms' files and the BBS's name only
  // where a line sets them.
  for (const ConfigKeyRow& row : kConfigKeys) {
    const std::size_t set_on = set_on_[key_index(row.key)];
    if (key_index(row.key) < key_index(ConfigKey::kClasses)) {
      text += std::string(row.key == kConfigKeys.front().key ? " " : "; ") + std::string(row.name) +
              " " + setting(row.key, set_on == 0 ? " by default" : "", options());
    } else if (set_on != 0) {
      text += "; " + std::string(row.name) + " " + setting(row.key, "", options());
    }
  }
  const std::string fastmove_reads = std::string(key_name(ConfigKey::kMnpExtra)) +
                                     (set_on_[key_index(ConfigKey::kClasses)] == 0
                                          ? std::string()
                                          : " and " + std::string(key_name(ConfigKey::kClasses)));
  report_.note(label_, text + "; FASTMOVE reads " + fastmove_reads + " alone");
}

void ConfigCheck::note_text_after_end(std::string_view bytes) {
  // What an editor may leave after the end-of-file character without meaning text.
  constexpr std::array<char, 5> kBlankAfterEnd{kConfigEndOfFile, '\r', '\n', ' ', '\0'};
  if (bytes.find_first_not_of(std::string_view(kBlankAfterEnd.data(), kBlankAfterEnd.size())) !=
      std::string_view::npos) {
    text_after_end_ = true;
  }
}

void ConfigCheck::take_lines() {
  for (const std::string& raw : lines_) {
    line(raw);
  }
  // Emptied so that a line already applied and reported is not taken again with the next bytes.
  lines_.clear();
}

void ConfigCheck::line(const std::string& raw) {
  const std::size_t number = next_line_;
  next_line_ += 1 + static_cast<std::size_t>(std::count(raw.begin(), raw.end(), '\n'));
  const std::string where = label_ + ":" + std::to_string(number);
  builder_.apply(raw);
  const ConfigLine line(raw);
  bool keyed = false;
  for (const ConfigKeyRow& row : kConfigKeys) {
    if (line.carries(row.name)) {
      keyed = true;
      keyed_line(where, number, raw, line, row.key);
    }
  }
  if (!keyed) {
    unkeyed_line(where, raw, line);
  }
  if (raw.find('\n') != std::string::npos) {
    bare_line_feeds(where, number, raw);
  }
}

void ConfigCheck::keyed_line(const std::string& where, std::size_t number, const std::string& raw,
                             const ConfigLine& line, ConfigKey config_key) {
  const std::string_view key = key_name(config_key);
  if (config_key == ConfigKey::kMnpExtra) {
    mnp_extra_ = to_stored(leading_value(line.value(key)));
  }
  const Options judged = judged_options(config_key, line);
  std::string text =
      in_quotes(raw) + " sets " + std::string(key) + " to " + setting(config_key, "", judged);
  std::vector<std::string> faults;
  if (std::optional<std::string> fault = separator_fault(line, key)) {
    faults.push_back(std::move(*fault));
  } else {
    faults = value_faults(config_key, line, judged);
  }
  for (const std::string& fault : faults) {
    text += "; " + fault;
  }
  std::size_t& set_on = set_on_[key_index(config_key)];
  if (set_on != 0) {
    text += "; this replaces line " + std::to_string(set_on);
  }
  set_on = number;
  if (faults.empty()) {
    report_.note(where, text);
  } else {
    report_.problem(where, text);
  }
}

void ConfigCheck::unkeyed_line(const std::string& where, const std::string& raw,
                               const ConfigLine& line) {
  const std::string& upper = line.upper();
  for (const ByteOrderMark& mark : kByteOrderMarks) {
    if (upper.starts_with(mark.bytes)) {
      if (const std::optional<ConfigKey> key = carried_key(upper.substr(mark.bytes.size()))) {
        report_.problem(where, in_quotes(raw) + " sets nothing: a byte-order mark (" +
                                   std::string(mark.shown) + ") stands before " +
                                   std::string(key_name(*key)) +
                                   ", and the programs see it as part of the key; save the file "
                                   "as plain text, without the mark");
      }
      return;
    }
  }
  const std::size_t text_start = upper.find_first_not_of(" \t\v\f");
  if (text_start != 0 && text_start != std::string::npos) {
    if (const std::optional<ConfigKey> key = carried_key(upper.substr(text_start))) {
      report_.problem(where, in_quotes(raw) + " sets nothing: only blanks may stand before " +
                                 std::string(key_name(*key)) + ", and a " +
                                 (upper[0] == '\t' ? std::string("tab") : "control character") +
                                 " does; remove it");
    }
    return;
  }
  const std::size_t word_length = key_like_length(upper);
  const std::string word = trim_right(upper.substr(0, word_length));
  if (const std::optional<ConfigKey> key = meant_key(word)) {
    report_.problem(
        where, in_quotes(raw) + " sets nothing: " + shown(word) + " is no key; " +
                   write_fix(key_name(*key),
                             meant_value(std::string_view(line.as_written()).substr(word.size()))));
    return;
  }
  const std::string_view after_word = skip_blanks(std::string_view(upper).substr(word.size()));
  if (!word.empty() && word.find(' ') == std::string_view::npos && !after_word.empty() &&
      after_word.front() == '=') {
    report_.note(where, in_quotes(raw) + " sets nothing: " + shown(word) +
                            " is no key (the keys are " + key_list() + ")");
  }
}

void ConfigCheck::bare_line_feeds(const std::string& where, std::size_t number,
                                  const std::string& raw) {
  std::vector<std::string_view> pieces;
  std::string_view rest = raw;
  for (std::size_t feed = rest.find('\n'); feed != std::string_view::npos; feed = rest.find('\n')) {
    pieces.push_back(rest.substr(0, feed));
    rest.remove_prefix(feed + 1);
  }
  pieces.push_back(rest);
  const std::size_t last = number + pieces.size() - (rest.empty() ? 2 : 1);
  if (last == number) {
    report_.problem(where,
                    "the line ends in LF alone, and the programs end a line only at a CR: the LF "
                    "is part of the line's value; save the file with CR LF line ends");
    return;
  }
  report_.problem(where, "lines " + std::to_string(number) + " to " + std::to_string(last) +
                             " end in LF alone, and the programs end a line only at a CR: they "
                             "read them as one line, of which only the start can set anything; "
                             "save the file with CR LF line ends");
  for (std::size_t index = 1; index < pieces.size(); ++index) {
    if (const std::optional<ConfigKey> key = carried_key(pieces[index])) {
      report_.note(
          label_ + ":" + std::to_string(number + index),
          in_quotes(pieces[index]) + " sets nothing: it is part of line " + std::to_string(number));
    }
  }
}

// A SHOWBAUD line selects by the classes of the whole file, wherever its CLASSES
// line stands, and is judged so.
Options ConfigCheck::judged_options(ConfigKey key, const ConfigLine& line) const {
  Options judged = options();
  if (key == ConfigKey::kShowBaud && file_classes_) {
    judged.speed_classes = *file_classes_;
    judged.classes = parse_speed_list(line.value(key_name(key)), *file_classes_);
  }
  return judged;
}

std::string ConfigCheck::setting(ConfigKey key, std::string_view how,
                                 const Options& current) const {
  switch (key) {
    case ConfigKey::kMnpExtra:
      return shown_number(mnp_extra_) + std::string(how) + " (MNP factor " +
             shown_number(current.mnp_factor) + ")";
    case ConfigKey::kShowTop:
      return shown_number(current.slot_limit) + std::string(how);
    case ConfigKey::kOutput:
      return in_quotes(current.display_file) + std::string(how);
    case ConfigKey::kShowBaud:
      return class_list(current.classes, current.speed_classes) + std::string(how);
    case ConfigKey::kClasses:
      return (current.speed_classes.configured()
                  ? configured_speeds(current.speed_classes) + " for classes 1 to " +
                        std::to_string(current.speed_classes.speeds().size()) +
                        ", every other speed in class 6"
                  : std::string("the leaderboard's own classes")) +
             std::string(how);
    case ConfigKey::kBbsName:
      return in_quotes(current.bbs_name) + std::string(how);
    case ConfigKey::kAnsiFile:
    case ConfigKey::kUtf8File:
    case ConfigKey::kAsciiFile:
    case ConfigKey::kHtmlFile:
    case ConfigKey::kJsonFile:
      break;
  }
  const std::optional<std::string>& name = current.form_file(*form_of(key));
  return name ? in_quotes(*name) + std::string(how) : "";
}

std::string class_list(const ClassSelection& classes, const SpeedClasses& speed_classes) {
  std::string list;
  for (int number = 1; number <= kSpeedClassCount; ++number) {
    const SpeedClass speed_class(number);
    if (classes.contains(speed_class)) {
      const std::optional<double> speed = speed_classes.speed_number(speed_class);
      list += (list.empty() ? "" : ", ") +
              (speed ? shown_number(to_stored(*speed)) : "class " + std::to_string(number));
    }
  }
  return list.empty() ? "no class" : list;
}

std::size_t edit_distance(std::string_view a, std::string_view b) {
  // Three rows of the table suffice: the current one and the two before it.
  std::vector<std::size_t> before_last(b.size() + 1);
  std::vector<std::size_t> last(b.size() + 1);
  std::vector<std::size_t> current(b.size() + 1);
  // The first row is the cost of building each start of b from nothing. If a is empty the loop
  // does not run and this row gives the answer, 6 for "OUTPUT".
  std::iota(last.begin(), last.end(), std::size_t{0});
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      current[j] = std::min({last[j] + 1, current[j - 1] + 1, last[j - 1] + cost});
      // Two swapped neighbours cost one step on top of the row two back. For "SHOWOTP" and
      // "SHOWTOP" that is the 0 of "SHOW" against "SHOW" plus 1; substitutions alone would make it
      // 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        current[j] = std::min(current[j], before_last[j - 2] + 1);
      }
    }
    // The order of the swaps matters: the last row becomes the one before it, then the new row
    // becomes the last. The oldest row ends up in current and is overwritten, and the result
    // stands in last after the loop.
    before_last.swap(last);
    last.swap(current);
  }
  return last[b.size()];
}

}  // namespace fm
