#include "bbs_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <utility>

namespace fm::testing {
namespace {

constexpr std::string_view kCrLf = "\r\n";
// The parsers match these texts literally; shown_leaders() skips a line that does not fit them
// without reporting it.
constexpr std::string_view kHeadingStart = "@0F@at ";
constexpr std::string_view kLeaderIndent = "          ";
constexpr std::string_view kUsing = " using ";
constexpr std::string_view kRateLineStart = "@07@";

// Cuts a longer text as well as padding a shorter one, so no value can shift the fields behind it.
std::string column(std::string_view text, std::size_t width) {
  std::string fitted(text.substr(0, width));
  fitted.resize(width, ' ');
  return fitted;
}

// The views point into text, which must outlive them. A final CR LF adds no empty line, and a last
// line without one is still returned.
std::vector<std::string_view> file_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(kCrLf, start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    lines.push_back(text.substr(start, end - start));
    start = end + kCrLf.size();
  }
  return lines;
}

std::string trim_left(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

// '          John Smith using Zmodem with MNP (114% Efficient)': caller and protocol.
ShownLeader leader_from_line(std::string_view line) {
  // The caller must have checked that the line holds " using " behind the indent.
  const std::size_t using_at = line.find(kUsing);
  ShownLeader leader;
  leader.caller = std::string(line.substr(kLeaderIndent.size(), using_at - kLeaderIndent.size()));
  std::string_view rest = line.substr(using_at + kUsing.size());
  // find() gives npos, the largest value, for a missing text, so min() picks whichever ending
  // comes first. "Zmodem with MNP (114% Efficient)" is cut at 6, not at 15; without MNP the " ("
  // ends the name.
  rest = rest.substr(0, std::min(rest.find(" with MNP"), rest.find(" (")));
  leader.protocol = std::string(rest);
  return leader;
}

// '@07@1650 cps @0E@...': the rate of the label in front of " cps ".
int rate_from_line(std::string_view line) {
  const std::string label(line.substr(kRateLineStart.size(), line.find(" cps ")));
  // stoi reads the leading digits and ignores what follows them; it throws if there are none.
  return std::stoi(trim_left(label));
}

}  // namespace

std::string log_lines(const std::vector<std::string>& in_file_order) {
  std::string bytes;
  for (const std::string& line : in_file_order) {
    bytes += line;
    bytes += kCrLf;
  }
  return bytes;
}

std::string call_block(const CallSpec& call) {
  const std::string node = std::to_string(call.node);
  std::string block = std::string(79, '-') + std::string(kCrLf);
  block +=
      call.time + " " + call.caller + " [Node " + node + "] at " + call.speed + std::string(kCrLf);
  block += call.time + " Connect " + call.speed + "/ARQ MNP:" + call.mnp_flag + std::string(kCrLf);
  // Download lines and the logoff carry fixed times, whatever call.time says.
  for (const Download& download : call.downloads) {
    block += "12:01:00    [DL] " + download.file + " (" + download.bytes + " bytes) via " +
             download.protocol + " (CPS = " + download.rate + ")" + std::string(kCrLf);
  }
  block += "12:05 Logoff after 5 minutes online" + std::string(kCrLf);
  return block;
}

std::string one_download_block(std::string caller, std::string speed, Download download) {
  CallSpec call;
  call.caller = std::move(caller);
  call.speed = std::move(speed);
  call.downloads = {std::move(download)};
  return call_block(call);
}

std::string entry_text(std::string_view rate, std::string_view flag, std::string_view protocol,
                       std::string_view caller, std::string_view speed) {
  // 5 + 1 + 12 + 32 + 5 = 55 characters, which with CR LF make one record.
  return column(rate, 5) + column(flag, 1) + column(protocol, 12) + column(caller, 32) +
         column(speed, 5);
}

std::string blank_leaderboard() {
  return blank_records(60);
}

std::string blank_records(int count) {
  std::string bytes;
  for (int number = 1; number <= count; ++number) {
    bytes += record_line("");
  }
  return bytes;
}

std::string record_line(std::string_view entry) {
  std::string line(entry);
  // Also cuts an entry longer than 55 characters, so the record length holds for any input.
  line.resize(kRecordBytes - kCrLf.size(), ' ');
  return line + std::string(kCrLf);
}

std::string filled_leaderboard() {
  static constexpr const char* kSpeeds[] = {"16800", "14400", "9600", "2400", "1200", "300"};
  std::string bytes;
  for (int speed_class = 1; speed_class <= 6; ++speed_class) {
    for (int slot = 1; slot <= 10; ++slot) {
      // Rates fall by 10 from slot to slot and differ by 1 between classes, so all 60 are
      // distinct: class 1 runs from 191 down to 101, class 6 from 196 down to 106.
      const std::string rate = std::to_string(200 - 10 * slot + speed_class);
      const std::string protocol = "Proto" + std::to_string(slot);
      bytes += entry_text(rate, "Y", protocol, "Old Caller", kSpeeds[speed_class - 1]);
      bytes += kCrLf;
    }
  }
  return bytes;
}

std::string_view record(std::string_view leaderboard, int number) {
  const std::size_t begin = kRecordBytes * static_cast<std::size_t>(number - 1);
  // substr() throws when it starts past the end, hence the check; a record cut short by the end of
  // the file comes back as its remaining bytes.
  return begin < leaderboard.size() ? leaderboard.substr(begin, kRecordBytes) : std::string_view();
}

std::size_t class_begin(int speed_class) {
  // Class 2 begins at 570, right where class 1 ends.
  return kClassBytes * static_cast<std::size_t>(speed_class - 1);
}

std::size_t class_end(int speed_class) {
  return class_begin(speed_class) + kClassBytes;
}

std::vector<int> changed_classes(std::string_view before, std::string_view after) {
  std::vector<int> changed;
  for (int speed_class = 1; speed_class <= 6; ++speed_class) {
    const auto part = [speed_class](std::string_view bytes) {
      // Clamped so that a class beyond the end of a short file compares as empty instead of
      // throwing. A class present in only one of the files thus counts as changed.
      const std::size_t begin = std::min(class_begin(speed_class), bytes.size());
      return bytes.substr(begin, kClassBytes);
    };
    if (part(before) != part(after)) {
      changed.push_back(speed_class);
    }
  }
  return changed;
}

std::map<int, std::vector<ShownLeader>> shown_leaders(std::string_view display_file) {
  std::map<int, std::vector<ShownLeader>> classes;
  // Stays valid while later headings add classes, since inserting into a std::map does not move
  // its elements.
  std::vector<ShownLeader>* current = nullptr;
  const std::vector<std::string_view> lines = file_lines(display_file);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string heading = trim_left(lines[i]);
    if (heading.starts_with(kHeadingStart)) {
      // The lookup creates the class, so a heading without leaders still appears, with an empty
      // list.
      current = &classes[std::stoi(heading.substr(kHeadingStart.size()))];
    } else if (current != nullptr && lines[i].starts_with(kLeaderIndent) &&
               lines[i].find(kUsing) != std::string_view::npos && i + 1 < lines.size()) {
      ShownLeader leader = leader_from_line(lines[i]);
      // A leader takes two lines; the increment consumes the rate line, and the check of i + 1
      // above guarantees that it exists.
      leader.rate = rate_from_line(lines[++i]);
      current->push_back(leader);
    }
  }
  return classes;
}

DirectoryEntries entries_of(const std::filesystem::path& directory) {
  DirectoryEntries entries;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    // The status of the link itself, not of its target; otherwise a link to a file would be
    // recorded as a regular file. Directories keep an empty content and are not descended into.
    const std::filesystem::file_type type = entry.symlink_status().type();
    std::string content;
    if (type == std::filesystem::file_type::regular) {
      std::ifstream in(entry.path(), std::ios::binary);
      content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else if (type == std::filesystem::file_type::symlink) {
      content = std::filesystem::read_symlink(entry.path()).string();
    }
    entries[entry.path().filename().string()] = {type, std::move(content)};
  }
  return entries;
}

std::string random_bytes(std::uint32_t seed, std::size_t count) {
  std::mt19937 generator(seed);
  std::string bytes(count, '\0');
  for (char& byte : bytes) {
    // Takes the generator's output directly: the standard fixes the sequence of mt19937, but not
    // the results of its distributions.
    byte = static_cast<char>(generator() & 0xFF);
  }
  return bytes;
}

}  // namespace fm::testing
