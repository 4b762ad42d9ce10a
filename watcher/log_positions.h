#pragma once

// How far the watch has taken each activity log, kept across restarts in
// FMWATCH.POS in the home directory, so that the calls a BBS logs while the watch
// is down are taken when it starts again. Only FMWATCH reads the file; it is
// replaced whole, like the leaderboard.
//
// A position is the byte offset up to which the log's call blocks were taken, and
// a digest of the bytes just before it (up to 4096 of them, 64-bit FNV-1a). The log
// is still the one taken when it is at least that long and those bytes are
// unchanged; a log rotated, replaced, or truncated and written anew fails the test
// and is taken from its start.
//
// The file is text, one line each:
//   FMWATCH.POS 1
//   <offset> <digest, 16 hex digits> <the log's name as on disk>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "run/result.h"

namespace fm {

struct LogPosition {
  std::uint64_t offset = 0;
  std::uint64_t digest = 0;
  friend bool operator==(const LogPosition&, const LogPosition&) = default;
};

// By the log's name as it stands on disk.
using LogPositions = std::map<std::string, LogPosition>;

// How many bytes before a position its digest covers.
inline constexpr std::uint64_t kDigestSpan = 4096;

inline constexpr std::string_view kPositionFileName = "FMWATCH.POS";
std::string position_file_path(const std::string& home);

// The file's text; a name that a line could not hold (a line end in it) is left out,
// and that log is taken from its start after a restart.
std::string positions_text(const LogPositions& positions);
// nullopt for a text that is not such a file.
std::optional<LogPositions> parse_positions(std::string_view text);

// The position offset in the log at path, its digest read from the log.
Result<LogPosition> position_in(const std::string& path, std::uint64_t offset);
// Whether the log at path, size bytes long, still holds the bytes seen before position.
Result<bool> still_holds(const std::string& path, std::uint64_t size, const LogPosition& position);
// Whether the log's bytes can be read up to size, as its stamp gave it: a network
// client may report a size that its reads do not reach yet, while its cache lags
// the server. Such a log waits for a later poll, so that a position never stands
// past what was read.
Result<bool> readable_to(const std::string& path, std::uint64_t size);

// The file's text; nullopt when there is none.
Result<std::optional<std::string>> read_position_file(const std::string& path);

}  // namespace fm
