#pragma once

// A system file as a look at the home directory finds it: the name the programs
// look for, the entry of its directory they take for it (another case on disk may
// stand for it), and what stands there. Nothing is opened.

#include <optional>
#include <string>

#include "check_report.h"
#include "platform/file_status.h"

namespace fm {

struct SystemFile {
  std::string label;     // how the findings name it: "FASTMOVE.CFG"
  std::string path;      // what the programs look for: home directory + name
  std::string resolved;  // the entry they use
  EntryStatus status;
};

// The file at path, with label; nullopt, and the problem in report, when its
// name matches several entries or its entry cannot be looked at.
std::optional<SystemFile> look_up(const std::string& path, std::string label, CheckReport& report);

// "/srv/bbs/fastmove.cfg (another case of FASTMOVE.CFG)", or the path alone.
std::string where_found(const SystemFile& file);

// "a directory", "a FIFO": what stands where a regular file should.
std::string entry_type_name(EntryType type);

}  // namespace fm
