/*
 * Cuts display file text into runs of plain text and single codes, in one pass from left to right.
 * The pieces are views into the caller's text and join up to exactly that text, so it must outlive
 * them.
 */
#include "display_codes.h"

#include <array>
#include <utility>

namespace fm {
namespace {

// Matching is exact, capitals included. No code is the beginning of another, so their order does
// not matter.
constexpr std::array<std::pair<std::string_view, DisplayCode>, 5> kCodes{{
    {"@07@", DisplayCode::kLightGrey},
    {"@0F@", DisplayCode::kWhite},
    {"@0E@", DisplayCode::kYellow},
    {"@0C@", DisplayCode::kLightRed},
    {"@CLS@", DisplayCode::kClearScreen},
}};

// The code that begins at the start of text, with its length.
std::optional<std::pair<std::size_t, DisplayCode>> code_at(std::string_view text) {
  for (const auto& [shown, code] : kCodes) {
    if (text.starts_with(shown)) {
      return std::pair{shown.size(), code};
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<DisplayPiece> display_pieces(std::string_view text) {
  std::vector<DisplayPiece> pieces;
  std::size_t run_start = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    // An "@" that begins no known code stays in the run, as in a mail address.
    const auto code = text[at] == '@' ? code_at(text.substr(at)) : std::nullopt;
    if (!code) {
      ++at;
      continue;
    }
    if (at > run_start) {
      pieces.push_back(DisplayPiece{text.substr(run_start, at - run_start), std::nullopt});
    }
    pieces.push_back(DisplayPiece{text.substr(at, code->first), code->second});
    at += code->first;
    run_start = at;
  }
  if (at > run_start) {
    pieces.push_back(DisplayPiece{text.substr(run_start), std::nullopt});
  }
  return pieces;
}

}  // namespace fm
