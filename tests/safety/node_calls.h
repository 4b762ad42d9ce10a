#pragma once

// The calls that the concurrency tests put into the nodes' activity logs: five
// nodes share the fastest class, three more the next one, every node's rates its
// own, so that no node's entry may push out another's.

#include <string>

#include "bbs_files.h"

namespace fm::testing {

// Five nodes share the fastest class with two protocols each, ten keys in all,
// so that every node's entries fit; three more nodes share the next class.
struct NodeGroup {
  int first_node;
  int last_node;
  const char* speed;
  int base_rate;  // the top rate stays below the class's plausibility cap
};
inline constexpr NodeGroup kGroups[] = {{1, 5, "16800", 1000}, {6, 8, "14400", 800}};
inline constexpr int kNodeCount = 8;

// Rates rise with every round, and differ between nodes.
inline int rate_of(const NodeGroup& group, int node, int round) {
  return group.base_rate + 20 * round + 2 * node;
}

inline std::string protocol_of(int node, char which) {
  return "N" + std::to_string(node) + which;
}

inline std::string caller_in_log(int node) {
  return "NODE" + std::to_string(node) + " CALLER";
}

inline std::string caller_shown(int node) {
  return "Node" + std::to_string(node) + " Caller";
}

inline std::string log_name(int node) {
  return "Activity.00" + std::to_string(node);
}

// Both downloads of a call carry the same rate: in one class write-back they rise
// together, so a bulletin that shows them apart read a class half written.
inline std::string call_of(const NodeGroup& group, int node, int round) {
  CallSpec call;
  call.caller = caller_in_log(node);
  call.node = node;
  call.speed = group.speed;
  const std::string rate = std::to_string(rate_of(group, node, round));
  call.downloads = {{protocol_of(node, 'A'), rate}, {protocol_of(node, 'B'), rate}};
  return call_block(call);
}

// What the leaderboard must hold after a round: each node's pair at its rate,
// fastest node first, the newer download (B) above the older one of equal rate.
inline std::string expected_class(const NodeGroup& group, int round) {
  std::string bytes;
  int entries = 0;
  for (int node = group.last_node; node >= group.first_node; --node) {
    const std::string rate = std::to_string(rate_of(group, node, round));
    for (const char which : {'B', 'A'}) {
      bytes += entry_text(rate, "Y", protocol_of(node, which), caller_shown(node), group.speed);
      bytes += "\r\n";
      ++entries;
    }
  }
  for (; entries < 10; ++entries) {
    bytes += std::string(55, ' ') + "\r\n";
  }
  return bytes;
}

inline std::string expected_leaderboard(int round) {
  std::string bytes;
  for (const NodeGroup& group : kGroups) {
    bytes += expected_class(group, round);
  }
  return bytes + blank_leaderboard().substr(bytes.size());
}

}  // namespace fm::testing
