// Reading FASTMOVE.CFG: splitting it into lines and applying the keyed lines.

#include "bbs/config.h"

#include <array>

#include "bbs/conversions.h"
#include "bbs/file_name.h"
#include "platform/file.h"
#include "run/run_context.h"
#include "text/text_ops.h"

namespace fm {
namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kDropped = 0;

constexpr float kMnpBase = 1.01f;
// Takes the file piece by piece, never whole, applying each line as it completes.
class ConfigReader {
 public:
  // Whether the file goes on: its end-of-file mark ends it.
  bool feed(std::string_view piece) {
    const bool more = splitter_.feed(piece, lines_);
    apply_lines();
    return more;
  }

  Options finish() {
    splitter_.finish(lines_);
    apply_lines();
    return builder_.options();
  }

 private:
  void apply_lines() {
    for (const std::string& line : lines_) {
      builder_.apply(line);
    }
    lines_.clear();
  }

  ConfigLineSplitter splitter_;
  OptionsBuilder builder_;
  std::vector<std::string> lines_;
};

}  // namespace

std::string config_path(const std::string& home) {
  return home + std::string(kConfigFileName);
}

bool ConfigLineSplitter::feed(std::string_view bytes, std::vector<std::string>& lines) {
  for (const char byte : bytes) {
    if (ended_) {
      break;
    }
    take(byte, lines);
  }
  return !ended_;
}

void ConfigLineSplitter::finish(std::vector<std::string>& lines) {
  if (!ended_ && has_content_) {
    end_line(lines);
  }
  ended_ = true;
}

void ConfigLineSplitter::take(char byte, std::vector<std::string>& lines) {
  if (byte == kDropped) {
    return;
  }
  if (byte == kConfigEndOfFile) {
    finish(lines);
    return;
  }
  if (byte == kCarriageReturn && !after_bare_lf_) {
    end_line(lines);
    after_cr_ = true;
    return;
  }
  if (byte == kLineFeed && after_cr_) {
    after_cr_ = false;
    return;
  }
  keep(byte);
}

void ConfigLineSplitter::keep(char byte) {
  if (current_.size() < kMaxTextLength) {
    current_ += byte;
  }
  has_content_ = true;
  after_cr_ = false;
  after_bare_lf_ = byte == kLineFeed;
}

void ConfigLineSplitter::end_line(std::vector<std::string>& lines) {
  lines.push_back(std::move(current_));
  current_.clear();
  has_content_ = false;
  after_cr_ = false;
  after_bare_lf_ = false;
}

ConfigLine::ConfigLine(std::string_view line)
    : as_written_(trim_left(trim_right(line))), upper_(upper_case(as_written_)) {}

bool ConfigLine::carries(std::string_view key) const {
  return left_part(upper_, key.size()) == key;
}

std::string ConfigLine::value(std::string_view key) const {
  return middle_part(upper_, value_column(key));
}

std::string ConfigLine::value_as_written(std::string_view key) const {
  return middle_part(as_written_, value_column(key));
}

std::vector<SpeedListItem> speed_list_items(std::string_view value, const SpeedClasses& classes) {
  std::vector<SpeedListItem> items;
  std::string_view rest = value;
  while (true) {
    const double speed_number = leading_value(rest);
    if (!(speed_number > 0)) {
      items.push_back(SpeedListItem{rest, speed_number, std::nullopt});
      break;
    }
    items.push_back(SpeedListItem{rest, speed_number, classes.named_by(speed_number)});
    const std::size_t comma = rest.find(',');
    if (comma == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(comma + 1);
  }
  return items;
}

ClassSelection parse_speed_list(std::string_view value, const SpeedClasses& classes) {
  ClassSelection selection = ClassSelection::none();
  for (const SpeedListItem& item : speed_list_items(value, classes)) {
    if (item.named) {
      selection.select(*item.named);
    }
  }
  return selection;
}

// Each key is tested on its own, so one line could in principle set several options.
void OptionsBuilder::apply(std::string_view line) {
  const ConfigLine prepared(line);
  for (const ConfigKeyRow& row : kConfigKeys) {
    if (prepared.carries(row.name)) {
      set(row.key, prepared);
    }
  }
}

void OptionsBuilder::set(ConfigKey key, const ConfigLine& line) {
  const std::string_view name = key_name(key);
  switch (key) {
    case ConfigKey::kMnpExtra:
      mnp_extra_part_ = to_stored(leading_value(line.value(name)) / 100);
      return;
    case ConfigKey::kShowTop:
      options_.slot_limit = to_stored(leading_value(line.value(name)));
      return;
    case ConfigKey::kOutput:
      options_.display_file = line.value_as_written(name);
      return;
    case ConfigKey::kShowBaud:
      // Read once every line is in, in the classes then in force.
      show_baud_ = line.value(name);
      return;
    case ConfigKey::kClasses: {
      const std::optional<SpeedClasses> listed = SpeedClasses::from_list(line.value(name));
      options_.speed_classes = listed.value_or(SpeedClasses());
      classes_rejected_ = !listed;
      return;
    }
    case ConfigKey::kAnsiFile:
    case ConfigKey::kUtf8File:
    case ConfigKey::kAsciiFile:
    case ConfigKey::kHtmlFile:
    case ConfigKey::kJsonFile:
      options_.form_files[static_cast<std::size_t>(*form_of(key))] = line.value_as_written(name);
      return;
    case ConfigKey::kBbsName:
      options_.bbs_name = line.value_as_written(name);
      return;
  }
}

std::string key_list() {
  std::string list;
  for (std::size_t index = 0; index < kConfigKeyCount; ++index) {
    if (index + 1 == kConfigKeyCount) {
      list += " and ";
    } else if (index > 0) {
      list += ", ";
    }
    list += kConfigKeys[index].name;
  }
  return list;
}

Options OptionsBuilder::options() const {
  Options completed = options_;
  completed.mnp_factor = to_stored(double{mnp_extra_part_} + double{kMnpBase});
  if (show_baud_) {
    completed.classes = parse_speed_list(*show_baud_, completed.speed_classes);
  }
  return completed;
}

Options options_from_lines(const std::vector<std::string>& lines) {
  OptionsBuilder builder;
  for (const std::string& line : lines) {
    builder.apply(line);
  }
  return builder.options();
}

Result<Options> read_config(const std::string& path) {
  ConfigReader reader;
  TRY(read_pieces(
      path, [&reader](std::string_view piece) -> Result<bool> { return reader.feed(piece); }));
  return reader.finish();
}

Outcome<Options> read_config_deleting_empty(const std::string& home, Stop missing) {
  const std::string path = TRY(resolve_path(config_path(home)));
  TRY(require_present_deleting_empty(path, std::move(missing)));
  return TRY(read_config(path));
}

}  // namespace fm
