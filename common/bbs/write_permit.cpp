#include "bbs/write_permit.h"

namespace fm {

Result<WritePermit> WritePermit::judge(const std::string& config_path, const std::string& home,
                                       RunBy by) {
  std::optional<ForeignWriter> writer = TRY(fm::foreign_writer(config_path, home, by));
  std::string home_location;
  if (writer) {
    home_location = TRY(resolved_location(home.empty() ? "." : home));
  }
  return WritePermit(config_path, std::move(home_location), std::move(writer));
}

Result<bool> WritePermit::refuses(const std::string& path) const {
  return writer_ && !lies_inside(TRY(resolved_location(path)), home_location_);
}

Status WritePermit::allows(const std::string& path) const {
  if (!TRY(refuses(path))) {
    return ok_status();
  }
  return SysError{path, "Outside the home directory, and named by " + config_path_ +
                            ", which another user may write"};
}

}  // namespace fm
