#pragma once

// The display file as the BBS reads it: text between the colour codes and the
// clear-screen code, which take no room on the caller's screen. The listing writer
// places every code and so knows where each one stands; the forms of the bulletin
// for other terminals are written from that, never from reading the bytes again,
// so that no caller's text is ever taken for a code.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fm {

enum class DisplayCode { kLightGrey, kWhite, kYellow, kLightRed, kClearScreen };

// The code's bytes in the display file: "@07@", "@CLS@", ...
std::string_view code_bytes(DisplayCode code);

// Whether text begins with what the BBS would act on as a code: "@", two
// hexadecimal digits and "@" (any colour), or "@CLS@" in any case.
bool begins_display_code(std::string_view text);

// The display file's bytes and the codes placed in them, in order.
class DisplayText {
 public:
  void add_code(DisplayCode code);
  void add_text(std::string_view text) { bytes_ += text; }

  const std::string& bytes() const { return bytes_; }

  // A run of text, or one code.
  struct Piece {
    std::string_view text;
    std::optional<DisplayCode> code;
  };
  // The bytes cut at the codes placed, left to right; the pieces view the bytes.
  std::vector<Piece> pieces() const;

 private:
  struct PlacedCode {
    std::size_t offset;
    DisplayCode code;
  };
  std::string bytes_;
  std::vector<PlacedCode> codes_;
};

}  // namespace fm
