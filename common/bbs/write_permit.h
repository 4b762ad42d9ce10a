#pragma once

// Which of the files that the configuration names a run may write. A
// configuration that another user could have written (a member of the home's
// group renames a file of their own over it) names files inside the home
// directory only: that user could write those anyway, while a file outside it, a
// file only root may write, is refused. So nobody steers a run of root's or of the
// sysop's into another file by writing the configuration.

#include <optional>
#include <string>

#include "platform/path_trust.h"
#include "run/result.h"

namespace fm {

class WritePermit {
 public:
  // Judges the configuration at config_path, of the home directory home, for a
  // run by this process's user or by root.
  static Result<WritePermit> judge(const std::string& config_path, const std::string& home,
                                   RunBy by = RunBy::kThisUser);

  // Why another user could have written the configuration; none when only root,
  // the running user or the home's owner could.
  const std::optional<ForeignWriter>& foreign_writer() const { return writer_; }

  // Whether a file that the configuration names is refused: it lies outside the
  // home and another user could have written the configuration. A path that
  // cannot be followed fails as writing it would.
  Result<bool> refuses(const std::string& path) const;
  // The same as a status: the refusal names the file, and the configuration in
  // its reason.
  Status allows(const std::string& path) const;

 private:
  WritePermit(std::string config_path, std::string home_location,
              std::optional<ForeignWriter> writer)
      : config_path_(std::move(config_path)),
        home_location_(std::move(home_location)),
        writer_(std::move(writer)) {}

  std::string config_path_;
  std::string home_location_;  // resolved, when the configuration is not trusted
  std::optional<ForeignWriter> writer_;
};

}  // namespace fm
