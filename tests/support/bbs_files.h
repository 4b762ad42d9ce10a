#pragma once

// The files of a BBS home directory as the tests build and inspect them: activity
// log lines and call blocks, leaderboard records and the bulletin's shown leaders.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fm::testing {

inline constexpr std::size_t kRecordBytes = 57;
inline constexpr std::size_t kClassBytes = 10 * kRecordBytes;
inline constexpr std::size_t kLeaderboardBytes = 6 * kClassBytes;

// A line of dashes, as the BBS writes one in front of every block of its log.
inline const std::string kSeparator(40, '-');

// The lines as the log has them, oldest first, each ending in CR LF.
std::string log_lines(const std::vector<std::string>& in_file_order);

struct Download {
  std::string protocol;
  std::string rate;  // as the log writes it after "CPS = "
  std::string file = "FILE.ZIP";
  std::string bytes = "100000";
};

// A caller's call block behind its separator line, each line ending in CR LF.
struct CallSpec {
  std::string caller = "JOHN SMITH";  // as the BBS logs it, in capitals
  int node = 1;
  std::string speed = "16800";
  char mnp_flag = 'Y';
  std::vector<Download> downloads;  // oldest first, as the log has them
  std::string time = "12:00";       // of the header and the connect line
};
std::string call_block(const CallSpec& call);
// The block of a call on node 1 with one download.
std::string one_download_block(std::string caller, std::string speed, Download download);

// A 55-character entry: rate 5, MNP flag 1, protocol 12, caller 32, speed 5.
std::string entry_text(std::string_view rate, std::string_view flag, std::string_view protocol,
                       std::string_view caller, std::string_view speed);
std::string blank_leaderboard();
// count blank records, each ending in CR LF.
std::string blank_records(int count);
// The record of one entry: the text filled with blanks to the entry's length.
std::string record_line(std::string_view entry);
// A leaderboard of 60 records, every one holding an entry, for checking what stays unchanged.
std::string filled_leaderboard();

// Record n (1 to 60) of a leaderboard file's bytes, or what of it the file holds.
std::string_view record(std::string_view leaderboard, int number);
// Byte offsets of speed class k (1 to 6): [begin, end).
std::size_t class_begin(int speed_class);
std::size_t class_end(int speed_class);
// The speed classes whose bytes differ between the two leaderboard files.
std::vector<int> changed_classes(std::string_view before, std::string_view after);

// A leader as the bulletin shows it.
struct ShownLeader {
  std::string caller;
  std::string protocol;
  int rate = 0;
  friend bool operator==(const ShownLeader&, const ShownLeader&) = default;
};
// The leaders of each shown class of a display file, by the speed in the class heading.
std::map<int, std::vector<ShownLeader>> shown_leaders(std::string_view display_file);

// What stands in a directory: each entry's type, and the bytes of a regular file
// or the text of a symbolic link, by name.
using DirectoryEntries = std::map<std::string, std::pair<std::filesystem::file_type, std::string>>;
DirectoryEntries entries_of(const std::filesystem::path& directory);

// Reproducible random bytes: the same on every machine for the same seed.
std::string random_bytes(std::uint32_t seed, std::size_t count);

}  // namespace fm::testing
