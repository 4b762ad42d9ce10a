#pragma once

// Plain mode: the screen written as text lines, each row once it can no longer change.

#include <memory>

#include "console/console_output.h"

namespace fm {

std::unique_ptr<ConsoleOutput> make_plain_output(bool raw_cp437, ByteSink sink);

}  // namespace fm
