// One row of the screen: codes and colours kept apart, packed a cell at a time.

#include <algorithm>

#include "console/screen_row.h"

namespace fm {
namespace {

constexpr unsigned kBackgroundShift = 4;
constexpr std::uint8_t kLowNibble = 0x0F;

std::uint8_t packed(Colour colour) {
  return static_cast<std::uint8_t>((colour.foreground & kLowNibble) |
                                   ((colour.background & kLowNibble) << kBackgroundShift));
}

Colour unpacked(std::uint8_t colour) {
  return Colour{static_cast<std::uint8_t>(colour & kLowNibble),
                static_cast<std::uint8_t>(colour >> kBackgroundShift)};
}

}  // namespace

ScreenRow::ScreenRow(Colour colour) {
  blank(colour);
}

Cell ScreenRow::operator[](std::size_t index) const {
  return Cell{static_cast<unsigned char>(codes_[index]), unpacked(colours_[index])};
}

std::string_view ScreenRow::shown_codes() const {
  const auto end = std::find_if_not(codes_.rbegin(), codes_.rend(), [](char c) {
                     return shows_blank(c);
                   }).base();
  return std::string_view(codes_.data(), static_cast<std::size_t>(end - codes_.begin()));
}

void ScreenRow::put(std::size_t index, std::string_view codes, Colour colour,
                    bool printable_ascii) {
  std::copy(codes.begin(), codes.end(), codes_.begin() + static_cast<std::ptrdiff_t>(index));
  std::fill_n(colours_.begin() + static_cast<std::ptrdiff_t>(index), codes.size(), packed(colour));
  only_printable_ascii_ = only_printable_ascii_ && printable_ascii;
}

void ScreenRow::blank(Colour colour) {
  codes_.fill(' ');
  colours_.fill(packed(colour));
  only_printable_ascii_ = true;
}

}  // namespace fm
