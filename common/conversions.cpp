#include "conversions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "text_ops.h"

namespace fm {

namespace {

// ---- Leading value --------------------------------------------------------------

constexpr std::size_t kMaxSignificantDigits = 18;
constexpr int kMaxExponent = 32767;
constexpr std::uint32_t kWordMask = 0xFFFF;
constexpr std::uint32_t kFirstNegativeWord = 0x8000;
constexpr double kWordRange = 65536.0;

bool is_decimal_digit(char c) {
  return c >= '0' && c <= '9';
}

// Value of c as a digit of any base up to 16; 16 for anything else.
std::uint32_t digit_value(char c) {
  if (is_decimal_digit(c)) {
    return static_cast<std::uint32_t>(c - '0');
  }
  if (c >= 'a' && c <= 'f') {
    return static_cast<std::uint32_t>(c - 'a' + 10);
  }
  if (c >= 'A' && c <= 'F') {
    return static_cast<std::uint32_t>(c - 'A' + 10);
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
  std::string digits;  // no leading zeros; empty when the value is 0
  std::int64_t power = 0;
};

void add_mantissa_digit(Mantissa& m, char digit, bool after_point) {
  if (m.digits.empty() && digit == '0') {
    m.power -= after_point ? 1 : 0;
  } else if (m.digits.size() < kMaxSignificantDigits) {
    m.digits += digit;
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
    } else if (is_decimal_digit(c)) {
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
  for (cursor.skip_inner_space(); is_decimal_digit(cursor.peek()); cursor.skip_inner_space()) {
    magnitude = std::min(magnitude * 10 + (cursor.peek() - '0'), kMaxExponent);
    cursor.advance();
  }
  return negative ? -magnitude : magnitude;
}

// Up to 15 digits and a power of ten up to 22 are both exact doubles, so one
// multiplication or division rounds exactly as strtod does (Clinger's fast path).
constexpr std::size_t kExactDigits = 15;
constexpr std::int64_t kExactPowers = 22;
constexpr std::array<double, kExactPowers + 1> kPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

std::optional<double> exact_magnitude(const Mantissa& m, std::int64_t power) {
  if (m.digits.size() > kExactDigits || power < -kExactPowers || power > kExactPowers) {
    return std::nullopt;
  }
  std::int64_t whole = 0;
  for (char digit : m.digits) {
    whole = whole * 10 + (digit - '0');
  }
  const double scale = kPowersOfTen[static_cast<std::size_t>(power < 0 ? -power : power)];
  return power < 0 ? static_cast<double>(whole) / scale : static_cast<double>(whole) * scale;
}

// strtod rounds the normalised digit string correctly. Underflow gives 0; overflow
// gives the largest double, which stays finite in the arithmetic that follows.
double decimal_magnitude(const Mantissa& m, int exponent) {
  if (m.digits.empty()) {
    return 0.0;
  }
  if (std::optional<double> exact = exact_magnitude(m, m.power + exponent)) {
    return *exact;
  }
  const std::string text = m.digits + 'e' + std::to_string(m.power + exponent);
  const double magnitude = std::strtod(text.c_str(), nullptr);
  if (magnitude > DBL_MAX) {
    return DBL_MAX;
  }
  return magnitude < DBL_MIN ? 0.0 : magnitude;
}

bool is_leading_space(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

bool is_inner_space(char c) {
  return is_leading_space(c) || c == '\r';
}

bool continues_whole_number(char c) {
  return is_decimal_digit(c) || c == '.' || c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

// The common case read directly: blanks, then up to 15 digits that nothing after
// them continues (no further digit, point or exponent letter, blanks skipped). Any
// other text, an "&" form or a sign among them, is left to the general reading.
std::optional<double> plain_whole_number(std::string_view text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at != end && is_leading_space(*at)) {
    ++at;
  }
  if (at == end || *at == '\0') {
    return 0.0;  // NUL continues nothing, as the end of the text does
  }
  const char* const digits_end = at + std::min(end - at, static_cast<std::ptrdiff_t>(kExactDigits));
  const char* const first_digit = at;
  std::int64_t whole = 0;
  for (; at != digits_end && is_decimal_digit(*at); ++at) {
    whole = whole * 10 + (*at - '0');
  }
  if (at == first_digit) {
    return std::nullopt;
  }
  while (at != end && is_inner_space(*at)) {
    ++at;
  }
  if (at != end && continues_whole_number(*at)) {
    return std::nullopt;
  }
  return static_cast<double>(whole);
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
// Enough digits for the exact expansion of every float, the smallest denormal included.
constexpr int kExactFloatPrecision = 120;
constexpr std::size_t kMaxPictureExcess = 4;

// value = d1.d2d3... x 10^lead_power; digits never empty, "0" for zero.
struct Scientific {
  std::string digits;
  int lead_power = 0;
};

// A whole value is exactly its integer digits; only fractions need the long expansion.
constexpr double kTwoToThe64 = 18446744073709551616.0;

std::optional<Scientific> whole_number_scientific(double magnitude) {
  if (!(magnitude < kTwoToThe64) || magnitude != std::floor(magnitude)) {
    return std::nullopt;
  }
  std::array<char, 24> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                 static_cast<std::uint64_t>(magnitude))
                       .ptr;
  Scientific s;
  s.digits.assign(buffer.data(), end);
  s.lead_power = static_cast<int>(s.digits.size()) - 1;
  return s;
}

// glibc prints the exact decimal expansion when asked for enough digits.
Scientific exact_scientific(double magnitude) {
  if (std::optional<Scientific> whole = whole_number_scientific(magnitude)) {
    return *whole;
  }
  std::array<char, kExactFloatPrecision + 16> buffer{};
  static_cast<void>(
      std::snprintf(buffer.data(), buffer.size(), "%.*e", kExactFloatPrecision, magnitude));
  const std::string_view text(buffer.data());
  const std::size_t e_at = text.find('e');
  Scientific s;
  s.digits.assign(1, text[0]).append(text.substr(2, e_at - 2));
  s.lead_power = std::atoi(text.data() + e_at + 1);
  return s;
}

// The digits of a whole double, all of them (the largest double has 309).
Scientific whole_scientific(double whole) {
  if (std::optional<Scientific> s = whole_number_scientific(whole)) {
    return *s;
  }
  std::array<char, DBL_MAX_10_EXP + 8> buffer{};
  static_cast<void>(std::snprintf(buffer.data(), buffer.size(), "%.0f", whole));
  Scientific s;
  s.digits = buffer.data();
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

double nearest_half_even(double x) {
  const double below = std::floor(x);
  const double fraction = x - below;  // exact for every double
  if (fraction != 0.5) {
    return fraction < 0.5 ? below : below + 1.0;
  }
  return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

// The general path, for every number that short_number_text does not take.
std::string long_number_text(float x) {
  if (std::isnan(x)) {
    return " 0";
  }
  if (std::isinf(x)) {
    x = std::copysign(FLT_MAX, x);
  }
  const char sign = x < 0 ? '-' : ' ';
  const Scientific exact = exact_scientific(std::fabs(static_cast<double>(x)));
  return sign + digits_text(rounded_half_up(exact, kShownDigits));
}

// Digits of a number below 10,000,000 counted by comparisons, so no branch depends
// on the count.
std::size_t decimal_digit_count(std::uint32_t magnitude) {
  const auto from = [magnitude](std::uint32_t power) -> std::size_t {
    return magnitude >= power ? 1 : 0;
  };
  return 1 + from(10) + from(100) + from(1000) + from(10000) + from(100000) + from(1000000);
}

// The seven digit characters of a number below 10,000,000, leading zeros included,
// packed with the highest place in the lowest byte. Two groups of places are worked
// out side by side.
std::uint64_t seven_digit_characters(std::uint32_t magnitude) {
  const std::uint32_t high = magnitude / 10000;
  const std::uint32_t low = magnitude % 10000;
  const auto at = [](std::uint32_t digit, int place) {
    return static_cast<std::uint64_t>('0' + digit) << (8 * place);
  };
  return at(high / 100, 0) | at(high / 10 % 10, 1) | at(high % 10, 2) | at(low / 1000, 3) |
         at(low / 100 % 10, 4) | at(low / 10 % 10, 5) | at(low % 10, 6);
}

// Kept out of line, so that the common case pays for no more than it uses.
[[gnu::noinline]] double general_leading_value(std::string_view text) {
  Cursor cursor(text);
  cursor.skip_leading_space();
  if (cursor.peek() == '&') {
    return ampersand_value(cursor);
  }
  return decimal_value(cursor);
}

}  // namespace

double leading_value(std::string_view text) {
  if (const std::optional<double> whole = plain_whole_number(text)) {
    return *whole;
  }
  return general_leading_value(text);
}

// A whole number of at most seven digits is shown as its digits, which is what the
// general path gives it too; speeds and counts take this road.
bool short_number_text(float x, ShortNumberText& text) {
  constexpr float kEightDigits = 1e7F;
  // NaN fails the range test; in range, the cast is exact for a whole value.
  if (!(x > -kEightDigits && x < kEightDigits)) {
    return false;
  }
  const auto whole = static_cast<std::int32_t>(x);
  if (static_cast<float>(whole) != x) {
    return false;
  }
  const auto magnitude = static_cast<std::uint32_t>(whole < 0 ? -whole : whole);
  const std::size_t size = 1 + decimal_digit_count(magnitude);
  const std::uint64_t digits = seven_digit_characters(magnitude) >> (8 * (8 - size));
  const std::uint64_t characters = (digits << 8) | static_cast<unsigned char>(x < 0 ? '-' : ' ');
  // In one store where memory is in that byte order; text is written in place, so
  // reading it back never waits for a copy.
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(text.chars.data(), &characters, sizeof characters);
  } else {
    for (std::size_t at = 0; at < text.chars.size(); ++at) {
      text.chars[at] = static_cast<char>(characters >> (8 * at));
    }
  }
  text.size = size;
  return true;
}

// An infinity is written as the largest float and NaN as 0, so that what the
// system writes always reads back as a finite number.
std::string number_text(float x) {
  if (ShortNumberText whole; short_number_text(x, whole)) {
    return std::string(whole.view());
  }
  return long_number_text(x);
}

void assign_number_text(float x, std::string& text) {
  if (ShortNumberText whole; short_number_text(x, whole)) {
    text.assign(whole.view());
  } else {
    text = long_number_text(x);
  }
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

std::int32_t count_round(double x) {
  if (std::isnan(x)) {
    return 0;
  }
  return static_cast<std::int32_t>(nearest_half_even(std::clamp(x, kCountMin, kCountMax)));
}

}  // namespace fm
