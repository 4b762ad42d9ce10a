#include "display_codes.h"

#include <cctype>

namespace fm {

std::string_view code_bytes(DisplayCode code) {
  switch (code) {
    case DisplayCode::kLightGrey:
      return "@07@";
    case DisplayCode::kWhite:
      return "@0F@";
    case DisplayCode::kYellow:
      return "@0E@";
    case DisplayCode::kLightRed:
      return "@0C@";
    case DisplayCode::kClearScreen:
      return "@CLS@";
  }
  return "";
}

bool begins_display_code(std::string_view text) {
  const auto is_hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  const auto upper = [](char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  };
  constexpr std::size_t kColourLength = 4;  // "@" + two digits + "@"
  constexpr std::string_view kClear = "@CLS@";
  if (text.empty() || text.front() != '@') {
    return false;
  }
  if (text.size() >= kColourLength && is_hex(text[1]) && is_hex(text[2]) && text[3] == '@') {
    return true;
  }
  if (text.size() < kClear.size()) {
    return false;
  }
  for (std::size_t i = 1; i < kClear.size(); ++i) {
    if (upper(text[i]) != kClear[i]) {
      return false;
    }
  }
  return true;
}

void DisplayText::add_code(DisplayCode code) {
  codes_.push_back(PlacedCode{bytes_.size(), code});
  bytes_ += code_bytes(code);
}

std::vector<DisplayText::Piece> DisplayText::pieces() const {
  const std::string_view all(bytes_);
  std::vector<Piece> pieces;
  std::size_t run_start = 0;
  for (const PlacedCode& placed : codes_) {
    if (placed.offset > run_start) {
      pieces.push_back(Piece{all.substr(run_start, placed.offset - run_start), std::nullopt});
    }
    const std::size_t length = code_bytes(placed.code).size();
    pieces.push_back(Piece{all.substr(placed.offset, length), placed.code});
    run_start = placed.offset + length;
  }
  if (all.size() > run_start) {
    pieces.push_back(Piece{all.substr(run_start), std::nullopt});
  }
  return pieces;
}

}  // namespace fm
