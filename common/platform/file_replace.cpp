// What a whole-file replacement does the same way on every system; how the
// temporary file is made and put in place is in the platform's file.

#include <algorithm>
#include <random>
#include <utility>

#include "platform/directory.h"
#include "platform/file_replace.h"

namespace fm {
namespace {

constexpr std::string_view kTemporaryMark = ".new-";
constexpr int kRandomDigits = 16;

bool is_name_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-';
}

// The age of a file from its modification time; a time in the future is age 0.
std::chrono::seconds age_of(const FileStamp& stamp) {
  const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  const std::chrono::nanoseconds modified(stamp.modified_ns);
  return std::chrono::duration_cast<std::chrono::seconds>(
      std::max(now - modified, std::chrono::nanoseconds(0)));
}

}  // namespace

std::string temporary_name(const std::string& target) {
  // The system's own source of randomness: a name that nobody can foresee.
  std::random_device source;
  std::uniform_int_distribution<int> digit(0, kRandomDigits - 1);
  std::string name = target + std::string(kTemporaryMark);
  for (int i = 0; i < kRandomDigits; ++i) {
    name += "0123456789abcdef"[digit(source)];
  }
  return name;
}

bool is_temporary_name(std::string_view entry, std::string_view target_name) {
  if (entry.size() <= target_name.size() + kTemporaryMark.size() ||
      entry.substr(0, target_name.size()) != target_name ||
      entry.substr(target_name.size(), kTemporaryMark.size()) != kTemporaryMark) {
    return false;
  }
  const std::string_view rest = entry.substr(target_name.size() + kTemporaryMark.size());
  return std::all_of(rest.begin(), rest.end(), is_name_digit);
}

Result<std::vector<Leftover>> temporary_files(const std::string& target) {
  const std::size_t name_start = last_component_start(target);
  const std::string directory = target.substr(0, name_start);
  const std::string_view name = std::string_view(target).substr(name_start);
  std::vector<Leftover> found;
  for (const std::string& entry : TRY(directory_names(directory))) {
    if (!is_temporary_name(entry, name)) {
      continue;
    }
    const std::string path = directory + entry;
    // One that is gone by now was a live writer's, renamed meanwhile.
    if (const std::optional<FileStamp> stamp = TRY(file_stamp(path))) {
      found.push_back(Leftover{path, age_of(*stamp)});
    }
  }
  return found;
}

Status remove_stale_temporaries(const std::string& target, std::chrono::seconds stale_after) {
  for (const Leftover& leftover : TRY(temporary_files(target))) {
    if (leftover.age >= stale_after) {
      TRY(remove_file_if_present(leftover.path));
    }
  }
  return ok_status();
}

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
      file_(std::move(other.file_)),
      flushed_(other.flushed_) {}

Status FileReplacement::write_at(std::uint64_t offset, std::string_view data) {
  if (Status written = file_.write_at(offset, data); !written) {
    return named(written.error());
  }
  return ok_status();
}

Status FileReplacement::flush() {
  if (flushed_) {
    return ok_status();
  }
  if (Status synced = file_.sync(); !synced) {
    return named(synced.error());
  }
  if (Status closed = file_.close(); !closed) {
    return named(closed.error());
  }
  flushed_ = true;
  return ok_status();
}

Status replace_file(const std::string& path, std::string_view bytes) {
  FileReplacement replacement = TRY(FileReplacement::begin(path));
  TRY(replacement.write_at(0, bytes));
  return replacement.commit();
}

}  // namespace fm
