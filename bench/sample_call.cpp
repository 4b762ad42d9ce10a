/*
 * Builds the lines of one fixed call block in reverse log order, from Logoff up to the separator,
 * with as many download lines as asked for.
 */
#include "sample_call.h"

#include <array>
#include <string_view>

namespace fm::bench {
namespace {

constexpr std::array<std::string_view, 4> kProtocols = {"Zmodem", "Ymodem-G", "Xmodem-1K",
                                                        "Kermit"};

std::string download_line(std::size_t i) {
  // Download 1 gets 1037 and, by 1 % 4, Ymodem-G.
  const std::string rate = std::to_string(1000 + (37 * i) % 800);
  return "18:28:10    [DL] FILE" + std::to_string(i) + ".ZIP (102400 bytes) via " +
         std::string(kProtocols[i % kProtocols.size()]) + " (CPS = " + rate + ")";
}

}  // namespace

std::vector<std::string> sample_call_lines(std::size_t downloads) {
  std::vector<std::string> lines = {"18:31 Logoff"};
  // Counts down to 1, so the unsigned index never passes below 0, and 0 downloads add no line.
  for (std::size_t i = downloads; i >= 1; --i) {
    lines.push_back(download_line(i));
  }
  lines.push_back("18:26 Read 23 messages in Conference 0: Main Board");
  lines.push_back("18:26 Connect 14400/ARQ/V32bis MNP:Y");
  lines.push_back("18:26 MARY VAN DER BERG [Node 1] at 14400");
  lines.push_back(std::string(79, '-'));
  return lines;
}

}  // namespace fm::bench
