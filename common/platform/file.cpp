// The readers built on File::read_at, the same on every system.

#include <vector>

#include "platform/file.h"

namespace fm {

Status read_pieces(const File& file, const PieceSink& sink) {
  std::vector<char> piece(kReadPiece);
  std::uint64_t offset = 0;
  while (true) {
    const std::size_t count = TRY(file.read_at(offset, piece));
    if (count == 0 || !TRY(sink(std::string_view(piece.data(), count)))) {
      return ok_status();
    }
    offset += count;
  }
}

Status read_pieces(const std::string& path, const PieceSink& sink) {
  File file = TRY(File::open_read(path));
  TRY(read_pieces(file, sink));
  return file.close();
}

Result<std::size_t> read_filled_at(const File& file, std::uint64_t offset, std::span<char> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const std::size_t count = TRY(file.read_at(offset + filled, buffer.subspan(filled)));
    if (count == 0) {
      break;
    }
    filled += count;
  }
  return filled;
}

Result<std::string> read_span(const File& file, std::uint64_t offset, std::size_t length) {
  std::string bytes(length, '\0');
  bytes.resize(TRY(read_filled_at(file, offset, bytes)));
  return bytes;
}

Result<bool> holds_at(const File& file, std::uint64_t offset, std::string_view bytes) {
  const std::string present = TRY(read_span(file, offset, bytes.size()));
  return present == bytes;
}

Result<std::string> read_head(const std::string& path, std::size_t length) {
  File file = TRY(File::open_read(path));
  std::string bytes = TRY(read_span(file, 0, length));
  TRY(file.close());
  return bytes;
}

}  // namespace fm
