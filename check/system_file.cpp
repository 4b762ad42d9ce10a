#include "system_file.h"

#include "bbs/file_name.h"
#include "platform/directory.h"
#include "platform/path_trust.h"

namespace fm {

std::optional<SystemFile> look_up(const std::string& path, std::string label, CheckReport& report) {
  // A link on the way that the programs may not follow fails every open of the file.
  if (Result<std::string> location = resolved_location(path); !location) {
    report.problem(
        label, shown(path) + ": " + shown(location.error().reason) + ": the programs fail on it");
    return std::nullopt;
  }
  Result<std::string> resolved = resolve_path(path);
  if (!resolved) {
    report.problem(label, shown(resolved.error().file) + ": " + shown(resolved.error().reason) +
                              ": the programs fail on this; rename or remove all but one");
    return std::nullopt;
  }
  Result<EntryStatus> status = entry_status(*resolved);
  if (!status) {
    report.problem(label, shown(*resolved) + " cannot be looked at: " + status.error().reason);
    return std::nullopt;
  }
  return SystemFile{std::move(label), path, std::move(*resolved), *status};
}

std::string where_found(const SystemFile& file) {
  if (file.resolved == file.path) {
    return shown(file.path);
  }
  return shown(file.resolved) + " (another case of " +
         shown(file.path.substr(last_component_start(file.path))) + ")";
}

std::string entry_type_name(EntryType type) {
  switch (type) {
    case EntryType::kMissing:
      return "nothing";
    case EntryType::kRegular:
      return "a regular file";
    case EntryType::kDirectory:
      return "a directory";
    case EntryType::kFifo:
      return "a FIFO";
    case EntryType::kDevice:
      return "a device";
    case EntryType::kSocket:
      return "a socket";
  }
  // Reached only by a value outside the enumerators, since each case returns.
  return "an entry of unknown kind";
}

}  // namespace fm
