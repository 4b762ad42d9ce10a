// Fuzzes the reading of FASTMOVE.CFG: the line splitter on arbitrary bytes, fed
// whole and in two pieces, and the options built from the lines it gives.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "bbs/config.h"
#include "text/text_ops.h"

namespace {

std::vector<std::string> split_lines(std::string_view head, std::string_view tail) {
  fm::ConfigLineSplitter splitter;
  std::vector<std::string> lines;
  if (splitter.feed(head, lines)) {
    splitter.feed(tail, lines);
  }
  splitter.finish(lines);
  return lines;
}

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = split_lines(bytes, {});

  // Where the file's chunks happen to end must not change its lines.
  const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
  require(split_lines(bytes.substr(0, cut), bytes.substr(cut)) == lines);

  for (const std::string& line : lines) {
    require(line.size() <= fm::kMaxTextLength);
    require(line.find('\0') == std::string::npos);
    require(line.find('\x1a') == std::string::npos);
  }

  const fm::Options options = fm::options_from_lines(lines);
  fm::OptionsBuilder builder;
  for (const std::string& line : lines) {
    builder.apply(line);
  }
  const fm::Options built = builder.options();
  require(built.display_file == options.display_file);
  require(built.classes == options.classes);
  return 0;
}
