// What a whole-file replacement does the same way on every system; how the
// temporary file is made and put in place is in the platform's file.

#include <utility>

#include "file_replace.h"

namespace fm {

FileReplacement::FileReplacement(std::string path, std::string target, std::string temporary,
                                 File file)
    : path_(std::move(path)),
      target_(std::move(target)),
      temporary_(std::move(temporary)),
      file_(std::move(file)) {}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, std::string())),
      file_(std::move(other.file_)) {}

Status FileReplacement::write_at(std::uint64_t offset, std::string_view data) {
  if (Status written = file_.write_at(offset, data); !written) {
    // The reason is kept, but the name in the error is replaced by the path the caller gave.
    return named(written.error());
  }
  return ok_status();
}

Status replace_file(const std::string& path, std::string_view bytes) {
  // Leftovers are judged by the default limit of one hour. If a later step fails, the replacement
  // is destroyed uncommitted and the old file stays. Empty bytes write nothing, which leaves the
  // new file empty as it began.
  FileReplacement replacement = TRY(FileReplacement::begin(path));
  TRY(replacement.write_at(0, bytes));
  return replacement.commit();
}

}  // namespace fm
