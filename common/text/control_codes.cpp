#include "text/control_codes.h"

namespace fm {

std::string controls_shown_as_question_marks(std::string_view text) {
  std::string shown(text);
  for (char& byte : shown) {
    if (is_control_code(static_cast<unsigned char>(byte))) {
      byte = '?';
    }
  }
  return shown;
}

}  // namespace fm
