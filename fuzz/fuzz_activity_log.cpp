// Fuzzes the recorder's reading of an activity log: arbitrary bytes read backwards
// line by line (checked against a plain model of the reader), then walked call
// block by call block as a whole-log run does, each caller's block reported and
// merged into its speed class.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbs/call_block.h"
#include "bbs/leaderboard_file.h"
#include "bbs/reverse_line_reader.h"
#include "bbs/speed_class.h"
#include "call.h"
#include "console/console.h"
#include "leaderboard_merge.h"
#include "scratch_file.h"
#include "text/text_ops.h"

namespace {

using fm::fuzzing::require;

constexpr float kDefaultMnpFactor = 1.31f;

// The lines of the log from its end: a CR ends a line and belongs to none, the
// byte after it is dropped, and the first line of the log is taken whole.
std::vector<std::string> lines_from_end(std::string_view log) {
  std::vector<std::string> lines;
  std::size_t position = log.size();
  while (position > 0) {
    const std::size_t cr = log.substr(0, position).rfind('\r');
    std::string_view line;
    if (cr == std::string_view::npos) {
      line = log.substr(0, position);
      position = 0;
    } else {
      line = log.substr(cr + 1, position - cr - 1);
      position = cr;
      if (!line.empty()) {
        line.remove_prefix(1);
      }
    }
    lines.emplace_back(line.substr(0, fm::kMaxTextLength));
  }
  return lines;
}

void check_reverse_reading(const std::string& path, std::string_view log) {
  fm::Result<fm::ReverseLineReader> reader = fm::ReverseLineReader::open(path);
  require(reader.ok());
  std::vector<std::string> lines;
  while (reader->read_position() > 0) {
    fm::Result<std::string_view> line = reader->read_previous_line();
    require(line.ok());
    lines.emplace_back(*line);
  }
  require(reader->close().ok());
  require(lines == lines_from_end(log));
}

void merge_block(fm::Console& console, std::vector<fm::WorkTable>& leaderboard, fm::CallBlock block,
                 const fm::SpeedClasses& classes) {
  require(block.downloads.size() <= fm::kMaxDownloads);
  std::optional<fm::Call> call = fm::parse_call(std::move(block), classes);
  if (!call) {
    return;
  }
  fm::NumberTexts number_texts;
  fm::print_call_report(console, *call, fm::RecorderMode::kWholeLog, number_texts);
  const fm::SpeedClass speed_class = call->speed_class;
  fm::WorkTable& table = leaderboard[static_cast<std::size_t>(speed_class.number() - 1)];
  fm::merge_call(console, table, *call, kDefaultMnpFactor);
  const fm::ClassEntries entries = table.class_entries();
  for (const fm::Entry& entry : entries) {
    require(entry.text.size() == fm::kEntryLength);
  }
  require(fm::class_bytes(entries).size() == std::size_t{fm::kRecordLength} * fm::kClassSlots);
  // Order is not checked: on bad input an entry's value (its whole text read as a
  // number, '&' octal included) can differ from the rate it was placed by.
}

void check_whole_log_walk(const std::string& path, const fm::SpeedClasses& classes) {
  fm::Result<fm::ReverseLineReader> reader = fm::ReverseLineReader::open(path);
  require(reader.ok());
  fm::Console console;
  fm::ClassEntries blank_class;
  blank_class.fill(fm::Entry::blank());
  std::vector<fm::WorkTable> leaderboard(fm::kSpeedClassCount, fm::WorkTable(blank_class));
  while (reader->read_position() > 0) {
    fm::Result<fm::CallBlock> block = fm::read_call_block(*reader);
    require(block.ok());
    merge_block(console, leaderboard, std::move(block).value(), classes);
  }
  require(reader->close().ok());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The recorder opens a log only when the probe found it non-empty.
  if (size == 0) {
    return 0;
  }
  const std::string_view log(reinterpret_cast<const char*>(data), size);
  const fm::fuzzing::ScratchFile file(log);
  check_reverse_reading(file.path(), log);
  // The leaderboard's own classes, and those of today's callers.
  check_whole_log_walk(file.path(), fm::SpeedClasses());
  check_whole_log_walk(file.path(), *fm::SpeedClasses::from_list("115200,57600,38400,19200,9600"));
  return 0;
}
