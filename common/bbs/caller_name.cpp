#include "bbs/caller_name.h"

#include <algorithm>

#include "text/text_ops.h"

namespace fm {
namespace {

constexpr std::size_t kNameColumn = 7;

}  // namespace

std::optional<std::string_view> logged_caller_name(std::string_view header_line) {
  const std::string_view from_name_column =
      header_line.substr(std::min(header_line.size(), kNameColumn - 1));
  const std::size_t end = search_position(from_name_column, " [");
  if (end == 0) {
    return std::nullopt;
  }
  return from_name_column.substr(0, end - 1);
}

std::optional<std::string> caller_name(std::string_view header_line) {
  const std::optional<std::string_view> name = logged_caller_name(header_line);
  if (!name) {
    return std::nullopt;
  }
  return name_casing(*name);
}

std::string name_casing(std::string_view name) {
  std::string cased;
  name_casing(name, cased);
  return cased;
}

// Cased in place: the caller's string keeps its storage from call to call, and no
// other string is made.
void name_casing(std::string_view name, std::string& cased) {
  cased.assign(name);
  if (cased.empty()) {
    return;
  }
  // The first character stays as the log has it.
  std::transform(cased.begin() + 1, cased.end(), cased.begin() + 1, ascii_lower);
  const std::size_t blank = cased.find(' ');
  const std::size_t capital = blank == std::string::npos ? 0 : blank + 1;
  if (capital < cased.size()) {
    cased[capital] = ascii_upper(cased[capital]);
  }
}

}  // namespace fm
