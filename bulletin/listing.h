#pragma once

// The bulletin's content, made once from the leaderboard and the options: the
// shown classes in order, each with its measures and its shown leaders with their
// figures. Every form of the bulletin is written from it.

#include <string>
#include <vector>

#include "bbs/config.h"
#include "bbs/leaderboard_file.h"
#include "bbs/speed_class.h"
#include "leader_figures.h"

namespace fm {

struct ListedLeader {
  int rank = 0;  // 1 for the first shown leader of its class
  Leader leader;
  LeaderFigures figures;
};

struct ListedClass {
  SpeedClass speed_class;
  ClassScale scale;
  std::vector<ListedLeader> leaders;  // never empty: a class without one is not listed
};

struct Listing {
  float mnp_factor = 0;
  float slot_limit = 0;
  ClassSelection selection = ClassSelection::none();
  SpeedClasses speed_classes;
  std::vector<ListedClass> classes;
  std::string bbs_name;  // as configured; empty names none
};

// How many slots of each class are examined: those from 1 up to the slot limit,
// and never more than the ten a class has (a limit of 2.5 examines slots 1 and 2).
int examined_slots(float slot_limit);

Listing build_listing(const AllEntries& entries, const Options& options);

}  // namespace fm
