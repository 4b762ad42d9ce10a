#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fm {

// A count with its noun in the number it needs: "1 byte", "2 bytes", "0 bytes".
std::string counted(std::uint64_t count, std::string_view one, std::string_view many);

}  // namespace fm
