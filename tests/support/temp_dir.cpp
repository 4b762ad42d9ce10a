#include "temp_dir.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <stdlib.h>

namespace fm::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "fastmove-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}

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

bool TempDir::exists(std::string_view name) const {
  return std::filesystem::exists(path_ / name);
}

}  // namespace fm::testing
