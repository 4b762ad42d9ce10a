#pragma once

// Failures that come again at every poll while their cause stands (a log that
// cannot be read, a bulletin that cannot be written) are told once: again only
// when the reason changes, or after the cause was gone for a while.

#include <map>
#include <string>

#include "run/result.h"

namespace fm {

class FailureMemory {
 public:
  // Whether failure is news for subject: not the one told last for it. It is
  // remembered either way.
  bool is_news(const std::string& subject, const SysError& failure);
  // Forgets subject's failure; true when there was one (the cause is gone).
  bool recovered(const std::string& subject) { return failures_.erase(subject) > 0; }

 private:
  std::map<std::string, std::string> failures_;  // subject -> the reason told
};

}  // namespace fm
