#include "caller_name.h"

#include <algorithm>

#include "text_ops.h"

namespace fm {
namespace {

constexpr std::size_t kNameColumn = 7;

// ASCII letters only, as upper_case and lower_case change them.
char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::optional<std::string_view> logged_caller_name(std::string_view header_line) {
  // The min keeps substr from throwing on a line shorter than 6 characters.
  const std::string_view from_name_column =
      header_line.substr(std::min(header_line.size(), kNameColumn - 1));
  const std::size_t end = search_position(from_name_column, " [");
  if (end == 0) {
    return std::nullopt;
  }
  // end counts from 1: in 'JOHN DOE [' it is 9, so 8 characters are kept.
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

// Cased in place: the caller's string keeps its storage from call to call.
void name_casing(std::string_view name, std::string& cased) {
  cased.assign(name);
  if (cased.empty()) {
    return;
  }
  // The first character stays as the log has it.
  std::transform(cased.begin() + 1, cased.end(), cased.begin() + 1, lower);
  // Names are short: a plain loop finds the blank sooner than a library search.
  const auto blank_at = std::find(cased.begin(), cased.end(), ' ');
  const std::size_t blank = blank_at == cased.end()
                                ? std::string::npos
                                : static_cast<std::size_t>(blank_at - cased.begin());
  if (blank == std::string::npos) {
    cased.front() = upper(cased.front());
  } else if (blank + 1 < cased.size()) {
    cased[blank + 1] = upper(cased[blank + 1]);
  }
}

}  // namespace fm
