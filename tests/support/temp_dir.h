#pragma once

// A fresh directory for one test, removed with everything in it afterwards.

#include <filesystem>
#include <string>
#include <string_view>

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
  std::string file(std::string_view name) const { return (path_ / name).string(); }

  void write(std::string_view name, std::string_view bytes) const;
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const;
  // Readable and searchable by everyone, writable by no one but root.
  void make_read_only() const;
  void set_mode(std::string_view name, std::filesystem::perms mode) const;

 private:
  std::filesystem::path path_;
};

}  // namespace fm::testing
