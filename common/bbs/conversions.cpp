#include "bbs/conversions.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

#include "text/text_ops.h"

namespace fm {

namespace {

// ---- Leading value --------------------------------------------------------------

constexpr std::size_t kMaxSignificantDigits = 18;
constexpr int kMaxExponent = 32767;
constexpr std::uint32_t kWordMask = 0xFFFF;
constexpr std::uint32_t kFirstNegativeWord = 0x8000;
constexpr double kWordRange = 65536.0;

// Value of c as a digit of any base up to 16; 16 for anything else.
std::uint32_t digit_value(char c) {
  if (is_ascii_digit(c)) {
    return static_cast<std::uint32_t>(c - '0');
  }
  const char lower = ascii_lower(c);
  if (lower >= 'a' && lower <= 'f') {
    return static_cast<std::uint32_t>(lower - 'a' + 10);
  }
  return 16;
}

// Walks a text from left to right; past the end it sees NUL, which continues nothing.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void advance() { ++pos_; }

  bool take_either(char a, char b) {
    const char c = peek();
    if (c == a || c == b) {
      advance();
      return true;
    }
    return false;
  }

  // Before the number only blanks, tabs and line feeds are skipped.
  void skip_leading_space() {
    while (peek() == ' ' || peek() == '\t' || peek() == '\n') {
      advance();
    }
  }

  // Inside the number carriage returns are skipped as well.
  void skip_inner_space() {
    while (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r') {
      advance();
    }
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// "&H" hexadecimal, "&O" or a bare "&" octal; a 16-bit word, so the upper half reads
// as negative. Longer digit runs keep their low 16 bits.
double ampersand_value(Cursor& cursor) {
  cursor.advance();
  std::uint32_t base = 8;
  if (cursor.take_either('H', 'h')) {
    base = 16;
  } else {
    cursor.take_either('O', 'o');
  }
  std::uint32_t word = 0;
  for (std::uint32_t d = digit_value(cursor.peek()); d < base; d = digit_value(cursor.peek())) {
    word = (word * base + d) & kWordMask;
    cursor.advance();
  }
  return word >= kFirstNegativeWord ? word - kWordRange : word;
}

// The significant digits of a decimal mantissa: value = digits x 10^power.
struct Mantissa {
  // The digits, no leading zeros, none when the value is 0; written where the
  // library reads them from, with room for the exponent put after them.
  std::array<char, kMaxSignificantDigits + 24> text;
  std::size_t digit_count = 0;
  std::int64_t power = 0;
};

void add_mantissa_digit(Mantissa& m, char digit, bool after_point) {
  if (m.digit_count == 0 && digit == '0') {
    m.power -= after_point ? 1 : 0;
  } else if (m.digit_count < kMaxSignificantDigits) {
    m.text[m.digit_count++] = digit;
    m.power -= after_point ? 1 : 0;
  } else if (!after_point) {
    ++m.power;
  }
}

// Digits with at most one point; returns whether any digit was read.
bool read_mantissa(Cursor& cursor, Mantissa& m) {
  bool after_point = false;
  bool any_digit = false;
  for (;;) {
    cursor.skip_inner_space();
    const char c = cursor.peek();
    if (c == '.' && !after_point) {
      after_point = true;
    } else if (is_ascii_digit(c)) {
      add_mantissa_digit(m, c, after_point);
      any_digit = true;
    } else {
      return any_digit;
    }
    cursor.advance();
  }
}

// E or D after the mantissa always opens an exponent, digits or not.
int read_exponent(Cursor& cursor) {
  cursor.skip_inner_space();
  if (!cursor.take_either('E', 'e') && !cursor.take_either('D', 'd')) {
    return 0;
  }
  cursor.skip_inner_space();
  const bool negative = cursor.peek() == '-';
  cursor.take_either('+', '-');
  int magnitude = 0;
  for (cursor.skip_inner_space(); is_ascii_digit(cursor.peek()); cursor.skip_inner_space()) {
    magnitude = std::min(magnitude * 10 + (cursor.peek() - '0'), kMaxExponent);
    cursor.advance();
  }
  return negative ? -magnitude : magnitude;
}

// The library reads the normalised digit string in place, correctly rounded. Underflow gives
// 0; overflow gives the largest double, which stays finite in the arithmetic that
// follows. The place of the leading digit tells which of the two a value out of
// range is.
double decimal_magnitude(Mantissa& m, int exponent) {
  if (m.digit_count == 0) {
    return 0.0;
  }
  const std::int64_t power = m.power + exponent;
  std::array<char, kMaxSignificantDigits + 24>& text = m.text;
  char* const digits_end = text.data() + m.digit_count;
  *digits_end = 'e';
  const char* const end = std::to_chars(digits_end + 1, text.data() + text.size(), power).ptr;
  double magnitude = 0.0;
  if (std::from_chars(text.data(), end, magnitude).ec == std::errc::result_out_of_range) {
    const auto lead_power = power + static_cast<std::int64_t>(m.digit_count) - 1;
    return lead_power > 0 ? DBL_MAX : 0.0;
  }
  return magnitude < DBL_MIN ? 0.0 : magnitude;
}

// A "%", "&", "!" or "#" after the number simply ends it, whatever the number was.
double decimal_value(Cursor& cursor) {
  cursor.skip_inner_space();
  const bool negative = cursor.peek() == '-';
  cursor.take_either('+', '-');
  Mantissa mantissa;
  if (!read_mantissa(cursor, mantissa)) {
    return 0.0;
  }
  const double magnitude = decimal_magnitude(mantissa, read_exponent(cursor));
  return negative && magnitude != 0.0 ? -magnitude : magnitude;
}

// ---- Number to text -------------------------------------------------------------

constexpr std::size_t kShownDigits = 7;
// Enough digits for the exact expansion of every float, the smallest denormal included:
// the digits the library writes beyond it are all zeros.
constexpr int kExactFloatPrecision = 120;
constexpr std::size_t kMaxPictureExcess = 4;

// value = d1.d2d3... x 10^lead_power; digits never empty, "0" for zero.
struct Scientific {
  std::string digits;
  int lead_power = 0;
};

// The exact decimal expansion of a float's value, from the library's scientific form
// 'd.ddd...e+XX'.
Scientific exact_scientific(double magnitude) {
  std::array<char, kExactFloatPrecision + 16> buffer{};
  const char* const end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                        std::chars_format::scientific, kExactFloatPrecision)
                              .ptr;
  const std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
  const std::size_t e_at = text.find('e');
  Scientific s;
  s.digits.assign(1, text[0]).append(text.substr(2, e_at - 2));
  // The library reads a "-" but no "+" before a whole number.
  const char* const power = text.data() + e_at + 1;
  std::from_chars(*power == '+' ? power + 1 : power, end, s.lead_power);
  return s;
}

// The digits of a whole, non-negative double, all of them (the largest double has 309).
Scientific whole_scientific(double whole) {
  std::array<char, DBL_MAX_10_EXP + 8> buffer{};
  const std::to_chars_result written = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                                     whole, std::chars_format::fixed, 0);
  Scientific s;
  s.digits.assign(buffer.data(), written.ptr);
  s.lead_power = static_cast<int>(s.digits.size()) - 1;
  return s;
}

void drop_trailing_zeros(std::string& digits) {
  const std::size_t last = digits.find_last_not_of('0');
  digits.erase(last == std::string::npos ? 1 : last + 1);
}

// Rounds half up on the digits themselves, so no library rounding mode is involved.
Scientific rounded_half_up(Scientific s, std::size_t significant) {
  if (s.digits.size() > significant) {
    const bool round_up = s.digits[significant] >= '5';
    s.digits.resize(significant);
    std::size_t i = significant;
    for (; round_up && i > 0 && s.digits[i - 1] == '9'; --i) {
      s.digits[i - 1] = '0';
    }
    if (round_up && i == 0) {
      s.digits = "1";  // All dropped digits were nines: the zeros that follow go anyway.
      ++s.lead_power;
    } else if (round_up) {
      ++s.digits[i - 1];
    }
  }
  drop_trailing_zeros(s.digits);
  return s;
}

std::string exponent_form(const Scientific& s) {
  std::string out(1, s.digits[0]);
  if (s.digits.size() > 1) {
    out += '.';
    out += s.digits.substr(1);
  }
  out += s.lead_power < 0 ? "E-" : "E+";
  const std::string power = std::to_string(std::abs(s.lead_power));
  return out + (power.size() < 2 ? "0" : "") + power;
}

// Plain digits while the value has at most seven places around the point.
std::string digits_text(const Scientific& s) {
  const int n = static_cast<int>(s.digits.size());
  const int e = s.lead_power - (n - 1);
  if (e < -7 || e > 7 || n + e > 7) {
    return exponent_form(s);
  }
  if (n + e <= 0) {
    return '.' + std::string(static_cast<std::size_t>(-(n + e)), '0') + s.digits;
  }
  if (e >= 0) {
    return s.digits + std::string(static_cast<std::size_t>(e), '0');
  }
  const int whole_digits = n + e;
  const auto whole_count = static_cast<std::size_t>(whole_digits);
  return s.digits.substr(0, whole_count) + '.' + s.digits.substr(whole_count);
}

// The digit field of a picture, k positions wide.
std::string picture_field(double v, std::size_t k) {
  if (std::isnan(v)) {
    v = 0.0;
  } else if (std::isinf(v)) {
    v = std::copysign(DBL_MAX, v);
  }
  const std::string sign = v < 0 ? "-" : "";
  const Scientific whole = whole_scientific(std::round(std::fabs(v)));
  const std::size_t width = sign.size() + whole.digits.size();
  if (width <= k) {
    return blanks(k - width) + sign + whole.digits;
  }
  if (width - k <= kMaxPictureExcess) {
    return '%' + sign + whole.digits;
  }
  return '%' + sign + exponent_form(rounded_half_up(whole, kShownDigits));
}

// ---- Whole numbers --------------------------------------------------------------

constexpr double kCountMin = -32768.0;
constexpr double kCountMax = 32767.0;

}  // namespace

double leading_value(std::string_view text) {
  Cursor cursor(text);
  cursor.skip_leading_space();
  if (cursor.peek() == '&') {
    return ampersand_value(cursor);
  }
  return decimal_value(cursor);
}

// An infinity is written as the largest float and NaN as 0, so that what the
// system writes always reads back as a finite number.
std::string number_text(float x) {
  if (std::isnan(x)) {
    return " 0";
  }
  if (std::isinf(x)) {
    x = std::copysign(FLT_MAX, x);
  }
  const char sign = x < 0 ? '-' : ' ';
  // A whole value's digits are all before the point: the fixed form gives them
  // without the 120 places of the exact expansion, which most values would not need.
  const double magnitude = std::fabs(static_cast<double>(x));
  const Scientific exact = std::trunc(magnitude) == magnitude ? whole_scientific(magnitude)
                                                              : exact_scientific(magnitude);
  return sign + digits_text(rounded_half_up(exact, kShownDigits));
}

std::string printed_number(float x) {
  return number_text(x) + ' ';
}

std::string picture_format(std::string_view picture, double v) {
  const std::size_t first = picture.find('#');
  if (first == std::string_view::npos) {
    return std::string(picture);
  }
  const std::size_t end = std::min(picture.find_first_not_of('#', first), picture.size());
  return std::string(picture.substr(0, first)) + picture_field(v, end - first) +
         std::string(picture.substr(end));
}

std::int32_t floor_whole(double x) {
  if (std::isnan(x)) {
    return 0;
  }
  const double below = std::floor(x);
  if (below <= std::numeric_limits<std::int32_t>::min()) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (below >= std::numeric_limits<std::int32_t>::max()) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(below);
}

// The programs never change the rounding mode, so the library's nearest whole number
// takes halves to the even one.
std::int32_t count_round(double x) {
  if (std::isnan(x)) {
    return 0;
  }
  return static_cast<std::int32_t>(std::nearbyint(std::clamp(x, kCountMin, kCountMax)));
}

}  // namespace fm
