#pragma once

// The leaderboard explained from the logs: the newest calls of each activity log,
// read and filed as the recorder reads and files them, and what they tell about the
// classes in force: which connect speeds callers have and the class each lands in,
// speeds that share the class of all other speeds, speeds longer than the record
// keeps, downloads that the cap drops, and a CLASSES line that would suit them.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bbs/call_block.h"
#include "bbs/config.h"
#include "bbs/logged_call.h"
#include "check_report.h"
#include "run/result.h"

namespace fm {

// How much of a log's end is read: enough for the calls of some weeks, little
// enough that a log of gigabytes is answered at once.
inline constexpr std::uint64_t kSurveyedLogBytes = std::uint64_t{4} << 20;

class CallSurvey {
 public:
  // mnp_extra: the MNPEXTRA allowance in percent that gives the options' factor.
  CallSurvey(const Options& options, float mnp_extra) : options_(options), mnp_extra_(mnp_extra) {}

  // A call block read from a log; a block that is no caller's is passed over.
  void take(CallBlock& block);
  // A log read only in part, its older calls left out.
  void note_partly_read() { partly_read_ = true; }

  // The findings, labelled with label.
  void describe(const std::string& label, CheckReport& report) const;

 private:
  struct SpeedSeen {
    std::uint64_t calls = 0;
    SpeedClass speed_class = SpeedClass(kSpeedClassCount);
    std::string speed_text;  // as the record's speed field is filled from
  };
  // Downloads above the cap of their call, which enter no class.
  struct Dropped {
    std::uint64_t count = 0;
    float highest_rate = 0;
    float speed_of_highest = 0;
    std::optional<int> admitting_extra;  // the whole MNPEXTRA that admits them all
    bool beyond_any_extra = false;       // a rate no sensible MNPEXTRA admits
  };

  void take_downloads(const Call& call);
  void describe_speeds(const std::string& label, CheckReport& report) const;
  void describe_shared_class(const std::string& label, CheckReport& report) const;
  void describe_long_speeds(const std::string& label, CheckReport& report) const;
  void describe_dropped(const std::string& label, CheckReport& report) const;
  void suggest_classes(const std::string& label, CheckReport& report) const;
  // The speeds of callers that share the class of all other speeds.
  std::vector<float> speeds_sharing_last_class() const;
  bool long_speed_without_class() const;

  Options options_;
  float mnp_extra_;
  Call call_;
  NumberTexts number_texts_;
  std::uint64_t calls_ = 0;
  bool partly_read_ = false;
  std::map<float, SpeedSeen> speeds_;  // by the connect speed as logged
  Dropped dropped_;
  std::uint64_t local_downloads_ = 0;
};

// Reads the newest call blocks of the log at path into survey, from its end back to
// kSurveyedLogBytes before it: the block that reaches past that, and every older
// one, is left out. The reading ends at the first fetch past it, so at most one
// more fetch is read.
Status survey_log(const std::string& path, CallSurvey& survey);

// The smallest whole MNPEXTRA whose cap at the connect speed admits the rate; none
// for a speed of 0, whose cap stays 0.
std::optional<int> admitting_mnp_extra(float connect_speed, float rate);

}  // namespace fm
