#pragma once

// Number conversions. Their exact rules decide every byte the programs write:
// values are kept as 32-bit floats, arithmetic runs in double, and each stored
// result is rounded to the nearest float (ties to even).

#include <cstdint>
#include <string>
#include <string_view>

namespace fm {

// The number a text begins with (blanks skipped, "&H"/"&O" forms, exponents with E
// or D, blanks inside the number skipped). Never fails: no digits gives 0. A value
// too small for a double gives 0, one too large the largest double of its sign; an
// "&" form keeps the low 16 bits of its digits.
double leading_value(std::string_view text);

// Rounds a double result to the 32-bit float in which it is stored (nearest, ties
// to even; beyond the float range an infinity, which number_text still writes).
inline float to_stored(double x) {
  return static_cast<float>(x);
}

// Sign position (blank or "-") followed by the value to 7 significant digits,
// rounded half up on the exact value of the float: ' 2400', ' .5', ' 1E+07'.
// An infinity is written as the largest float of its sign, NaN as ' 0'.
std::string number_text(float x);

// number_text followed by one blank: ' 2400 '.
std::string printed_number(float x);

// Formats v into a picture holding one run of '#' digit positions; the other
// characters are copied. Halves round away from zero; a value one to four digits
// too wide is written after a "%", a wider one after "%" in the exponent form of
// number_text ('%1.234568E+07'). Only the first run of '#' is a field; a picture
// without one is copied as it is.
std::string picture_format(std::string_view picture, double v);

// Largest whole number not above x, saturated to the 32-bit range (NaN gives 0).
std::int32_t floor_whole(double x);

// Nearest whole number, halves to even, saturated to the 16-bit range (NaN gives 0).
// Used wherever a number serves as a count, a position or an index.
std::int32_t count_round(double x);

}  // namespace fm
