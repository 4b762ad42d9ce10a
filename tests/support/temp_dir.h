#pragma once

// A fresh directory for one test, removed with everything in it afterwards.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fm::testing {

class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::filesystem::path& path() const { return path_; }
  // The directory as a home directory prefix: its path with a trailing "/".
  std::string home() const { return path_.string() + "/"; }
  // A file in it, named as the home directory prefix names it: home() + name.
  std::string file(std::string_view name) const { return home() + std::string(name); }

  void write(std::string_view name, std::string_view bytes) const;
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const;
  // The names of its entries, sorted.
  std::vector<std::string> names() const;
  // Readable and searchable by everyone, writable by no one but root.
  void make_read_only() const;
  void set_mode(std::string_view name, std::filesystem::perms mode) const;
  // Whether the file system it lies on takes a name in another case for the same
  // file, as Windows' file systems do.
  bool ignores_case() const;

 private:
  std::filesystem::path path_;
};

}  // namespace fm::testing
