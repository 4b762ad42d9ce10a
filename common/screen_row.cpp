#include <algorithm>

#include "screen.h"

namespace fm {

ScreenRow::ScreenRow(Colour colour) {
  blank(colour);
}

Cell ScreenRow::operator[](std::size_t index) const {
  return Cell{static_cast<unsigned char>(codes_[index]),
              {foregrounds_[index], backgrounds_[index]}};
}

void ScreenRow::put(std::size_t index, std::string_view codes, Colour colour) {
  std::copy(codes.begin(), codes.end(), codes_.begin() + static_cast<std::ptrdiff_t>(index));
  std::fill_n(foregrounds_.begin() + static_cast<std::ptrdiff_t>(index), codes.size(),
              colour.foreground);
  std::fill_n(backgrounds_.begin() + static_cast<std::ptrdiff_t>(index), codes.size(),
              colour.background);
}

void ScreenRow::blank(Colour colour) {
  codes_.fill(' ');
  foregrounds_.fill(colour.foreground);
  backgrounds_.fill(colour.background);
}

}  // namespace fm
