// Byte searches sixteen bytes at a time with SSE2, which every x86-64 processor has.

#include <emmintrin.h>

#include <bit>
#include <cstdint>

#include "byte_search.h"
#include "byte_search_bytewise.h"

namespace fm {
namespace {

using bytewise::find_control_code_bytewise;
using bytewise::length_bytewise;
using bytewise::scan_bytewise;

constexpr std::size_t kChunk = 16;
constexpr char kLastControlCode = 31;
constexpr char kDelete = 127;

__m128i load_chunk(const char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// One bit a byte of the chunk, the first byte lowest.
unsigned byte_bits(__m128i flags) {
  return static_cast<unsigned>(_mm_movemask_epi8(flags));
}

// The bytes below 32: those that the unsigned minimum with 31 leaves alone.
unsigned control_codes(__m128i chunk) {
  return byte_bits(_mm_cmpeq_epi8(_mm_min_epu8(chunk, _mm_set1_epi8(kLastControlCode)), chunk));
}

// The bytes of 127 and above.
unsigned beyond_ascii(__m128i chunk) {
  return byte_bits(_mm_cmpeq_epi8(_mm_max_epu8(chunk, _mm_set1_epi8(kDelete)), chunk));
}

// The bytes that show something: neither blank nor 0.
unsigned shown(__m128i chunk) {
  const __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(' ')),
                                     _mm_cmpeq_epi8(chunk, _mm_setzero_si128()));
  return ~byte_bits(blank) & 0xFFFFU;
}

}  // namespace

// The last chunk may overlap the one before; its bytes were found to hold no
// control code already, and are judged again, which changes nothing.
std::size_t find_control_code(std::string_view text) {
  if (text.size() < kChunk) {
    return find_control_code_bytewise(text, 0);
  }
  for (std::size_t begin = 0;; begin += kChunk) {
    const bool last = begin + kChunk >= text.size();
    begin = last ? text.size() - kChunk : begin;
    if (const unsigned found = control_codes(load_chunk(text.data() + begin)); found != 0) {
      return begin + static_cast<std::size_t>(std::countr_zero(found));
    }
    if (last) {
      return text.size();
    }
  }
}

ControlCodeScan scan_to_control_code(std::string_view text) {
  if (text.size() < kChunk) {
    return scan_bytewise(text);
  }
  unsigned non_ascii = 0;
  for (std::size_t begin = 0;; begin += kChunk) {
    const bool last = begin + kChunk >= text.size();
    begin = last ? text.size() - kChunk : begin;
    const __m128i chunk = load_chunk(text.data() + begin);
    if (const unsigned found = control_codes(chunk); found != 0) {
      const auto at = static_cast<unsigned>(std::countr_zero(found));
      non_ascii |= beyond_ascii(chunk) & ((1U << at) - 1);
      return ControlCodeScan{begin + at, non_ascii == 0};
    }
    non_ascii |= beyond_ascii(chunk);
    if (last) {
      return ControlCodeScan{text.size(), non_ascii == 0};
    }
  }
}

std::size_t length_without_trailing_blanks(std::string_view text) {
  std::size_t end = text.size();
  for (; end >= kChunk; end -= kChunk) {
    if (const unsigned found = shown(load_chunk(text.data() + end - kChunk)); found != 0) {
      return end - kChunk + static_cast<std::size_t>(std::bit_width(found));
    }
  }
  return length_bytewise(text, end);
}

}  // namespace fm
