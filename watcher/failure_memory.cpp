/*
 * Stores the file and reason last told for each subject and calls a failure news when that text is
 * new or different.
 */
#include "failure_memory.h"

namespace fm {

bool FailureMemory::is_news(const std::string& subject, const SysError& failure) {
  const std::string told = failure.file + ": " + failure.reason;
  auto [known, inserted] = failures_.try_emplace(subject, told);
  if (inserted) {
    return true;
  }
  if (known->second == told) {
    return false;
  }
  known->second = told;
  return true;
}

}  // namespace fm
