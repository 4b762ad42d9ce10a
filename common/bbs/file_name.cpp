#include "bbs/file_name.h"

#include <algorithm>

#include "platform/directory.h"
#include "platform/file.h"
#include "text/text_ops.h"

namespace fm {
namespace {

// "A and B both match name", or "A, B and C both match name".
std::string ambiguity(const std::vector<std::string>& matches, std::string_view name) {
  std::string reason;
  for (std::size_t i = 0; i < matches.size(); ++i) {
    if (i > 0) {
      reason += i + 1 == matches.size() ? " and " : ", ";
    }
    reason += matches[i];
  }
  reason += matches.size() == 2 ? " both match " : " all match ";
  reason += name;
  return reason;
}

}  // namespace

bool names_match(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::vector<std::string> matching_names(const std::vector<std::string>& entries,
                                        std::string_view name) {
  std::vector<std::string> matches;
  std::copy_if(entries.begin(), entries.end(), std::back_inserter(matches),
               [name](const std::string& entry) { return names_match(entry, name); });
  std::sort(matches.begin(), matches.end());
  return matches;
}

Result<std::string> resolve_file_name(const std::string& directory, std::string_view name) {
  std::string exact = directory + std::string(name);
  if (entry_exists(exact)) {
    return exact;
  }
  Result<std::vector<std::string>> entries = directory_names(directory);
  if (!entries) {
    return exact;  // opening the exact name tells what is wrong, as it always has
  }
  const std::vector<std::string> matches = matching_names(*entries, name);
  if (matches.empty()) {
    return exact;
  }
  if (matches.size() > 1) {
    return SysError{directory.empty() ? "./" : directory, ambiguity(matches, name)};
  }
  return directory + matches.front();
}

Result<std::string> resolve_path(const std::string& path) {
  const std::size_t start = last_component_start(path);
  return resolve_file_name(path.substr(0, start), std::string_view(path).substr(start));
}

Result<bool> probe_deleting_empty(const std::string& path) {
  std::optional<File> file = TRY(File::open_present(path));
  if (!file) {
    return false;
  }
  const std::uint64_t length = TRY(file->size());
  TRY(file->close());
  if (length > 0) {
    return true;
  }
  TRY(remove_file_if_present(path));
  return false;
}

Outcome<Done> require_present_deleting_empty(const std::string& path, Stop missing) {
  if (!TRY(probe_deleting_empty(path))) {
    return missing;
  }
  return Done{};
}

}  // namespace fm
