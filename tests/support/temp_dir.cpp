#include "temp_dir.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fm::testing {
namespace {

constexpr int kNameAttempts = 100;
constexpr std::string_view kNameLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
// Six letters, as mkdtemp gives: a test's paths stay short enough to fit a screen line.
constexpr int kNameLength = 6;

std::string random_suffix(std::mt19937_64& numbers) {
  // Both bounds are included, hence the - 1: with 36 letters the indexes run from 0 to 35.
  std::uniform_int_distribution<std::size_t> pick(0, kNameLetters.size() - 1);
  std::string suffix;
  for (int i = 0; i < kNameLength; ++i) {
    suffix.push_back(kNameLetters[pick(numbers)]);
  }
  return suffix;
}

}  // namespace

// A name no other test holds: create_directory fails on one that exists.
TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 numbers(seed());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::filesystem::path candidate = base / ("fm-" + random_suffix(numbers));
    if (std::filesystem::create_directory(candidate)) {
      path_ = std::move(candidate);
      return;
    }
  }
  throw std::runtime_error("no fresh temporary directory");
}

// The owner's permissions come back first, since entries cannot be removed from a directory that
// make_read_only has closed to writing. Errors go to ignored because a destructor must not throw.
TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::read(std::string_view name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void TempDir::make_read_only() const {
  using std::filesystem::perms;
  std::filesystem::permissions(path_, perms::owner_read | perms::owner_exec | perms::group_read |
                                          perms::group_exec | perms::others_read |
                                          perms::others_exec);
}

void TempDir::set_mode(std::string_view name, std::filesystem::perms mode) const {
  std::filesystem::permissions(path_ / name, mode);
}

// Writes a probe in lower case and looks for it in upper case. The directory must be writable, and
// a file already named case-probe would be lost.
bool TempDir::ignores_case() const {
  write("case-probe", "");
  const bool same = exists("CASE-PROBE");
  std::filesystem::remove(path_ / "case-probe");
  return same;
}

bool TempDir::exists(std::string_view name) const {
  return std::filesystem::exists(path_ / name);
}

std::vector<std::string> TempDir::names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace fm::testing
