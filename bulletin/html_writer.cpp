#include "html_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "leader_figures.h"
#include "web_text.h"

namespace fm {
namespace {

// Black ground; light grey (#AAAAAA, 9.0:1 on black), white (21:1), yellow
// (#FFFF55, 19.6:1) and light red (#FF5555, 6.9:1) as in the display file. The
// excess part of a bar is striped as well as red, and each bar is told in words
// for screen readers, so that colour is never the only sign. Below 40em the rows
// become stacked cards, each cell with its header before it.
constexpr std::string_view kHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>The fastest movers to date</title>
<style>
body { margin: 0; background: #000000; color: #AAAAAA; font-family: "Courier New", Courier, monospace; line-height: 1.4; }
main { max-width: 64em; margin: 0 auto; padding: 1em; }
h1 { color: #FFFFFF; font-size: 1.3em; font-weight: normal; }
table { width: 100%; border-collapse: collapse; margin: 0 0 2em; }
caption { color: #FFFFFF; font-size: 1.15em; text-align: left; padding: 0.3em 0; border-bottom: 2px solid #AAAAAA; }
th, td { text-align: left; padding: 0.2em 0.5em 0.2em 0; vertical-align: top; overflow-wrap: anywhere; }
thead th { color: #FFFFFF; border-bottom: 1px solid #AAAAAA; }
tbody th { color: #AAAAAA; font-weight: normal; }
.num { text-align: right; }
td.bar { width: 35%; }
.bar div { display: flex; height: 0.9em; margin-top: 0.25em; overflow: hidden; }
.bar div span { display: block; flex: none; overflow: hidden; line-height: 0.9em; }
.nominal { background: #FFFF55; }
.excess { background: repeating-linear-gradient(135deg, #FF5555 0, #FF5555 3px, #000000 3px, #000000 5px); }
.key { display: inline-block; width: 2em; height: 0.8em; }
.sr { position: absolute; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0); white-space: nowrap; }
@media (max-width: 40em) {
  table, tbody, tr, th, td { display: block; }
  thead { position: absolute; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0); }
  tbody tr { border-bottom: 1px solid #AAAAAA; padding: 0.4em 0; }
  tbody th, td { padding: 0.1em 0; }
  .num { text-align: left; }
  td.bar { width: auto; }
  tbody th::before, td::before { content: attr(data-label) ": "; color: #FFFFFF; }
}
</style>
</head>
<body>
<main>
<h1>The fastest movers to date</h1>
)";

constexpr std::string_view kLegend =
    "<p><span class=\"key nominal\" aria-hidden=\"true\">&nbsp;</span> up to the nominal rate "
    "of the class's speed; <span class=\"key excess\" aria-hidden=\"true\">&nbsp;</span> above "
    "it (striped).</p>\n";

constexpr std::string_view kColumns =
    "<thead><tr><th scope=\"col\">Rank</th><th scope=\"col\">Caller</th>"
    "<th scope=\"col\">Protocol</th><th scope=\"col\">MNP</th>"
    "<th scope=\"col\" class=\"num\">Efficiency</th><th scope=\"col\" class=\"num\">Rate</th>"
    "<th scope=\"col\">Rate bar</th></tr></thead>\n";

std::string escaped(std::string_view utf8) {
  std::string text;
  for (const char c : utf8) {
    switch (c) {
      case '&':
        text += "&amp;";
        break;
      case '<':
        text += "&lt;";
        break;
      case '>':
        text += "&gt;";
        break;
      case '"':
        text += "&quot;";
        break;
      case '\'':
        text += "&#39;";
        break;
      default:
        text += c;
    }
  }
  return text;
}

// A share of the widest bar of the page, which is at least a full-scale one.
std::string width_percent(int length, int widest) {
  std::array<char, 32> text{};
  const double percent = 100.0 * length / widest;
  const int written = std::snprintf(text.data(), text.size(), "%.3f%%", percent);
  return std::string(text.data(), static_cast<std::size_t>(std::max(written, 0)));
}

std::string bar_cell(const LeaderFigures& figures, int widest) {
  const int nominal = figures.nominal_part_length();
  const int excess = figures.excess_part_length();
  std::string cell = "<td class=\"bar\" data-label=\"Rate bar\">";
  // A part holds a no-break space only so that it is not an empty element.
  if (nominal > 0 || excess > 0) {
    cell += "<div aria-hidden=\"true\">";
    if (nominal > 0) {
      cell += "<span class=\"nominal\" style=\"width:" + width_percent(nominal, widest) +
              "\">&nbsp;</span>";
    }
    if (excess > 0) {
      cell += "<span class=\"excess\" style=\"width:" + width_percent(excess, widest) +
              "\">&nbsp;</span>";
    }
    cell += "</div>";
  }
  return cell + "<span class=\"sr\">" + std::to_string(nominal) + " up to the nominal rate, " +
         std::to_string(excess) + " above it</span></td>";
}

std::string leader_row(const ListedLeader& listed, int widest) {
  const Leader& leader = listed.leader;
  return "<tr><td data-label=\"Rank\">" + std::to_string(listed.rank) +
         "</td><th scope=\"row\" data-label=\"Caller\">" +
         escaped(leaderboard_utf8(leader.caller)) + "</th><td data-label=\"Protocol\">" +
         escaped(leaderboard_utf8(leader.protocol)) + "</td><td data-label=\"MNP\">" +
         (leader.with_mnp ? "yes" : "no") + "</td><td class=\"num\" data-label=\"Efficiency\">" +
         figure_text(listed.figures.efficiency) + "%</td><td class=\"num\" data-label=\"Rate\">" +
         figure_text(leader.rate) + " cps</td>" + bar_cell(listed.figures, widest) + "</tr>\n";
}

std::string class_table(const ListedClass& listed, int widest) {
  std::string table = "<table>\n<caption>at " + figure_text(listed.scale.heading_speed) +
                      " baud</caption>\n" + std::string(kColumns) + "<tbody>\n";
  for (const ListedLeader& leader : listed.leaders) {
    table += leader_row(leader, widest);
  }
  return table + "</tbody>\n</table>\n";
}

int widest_bar(const Listing& listing) {
  int widest = kFullScaleBar;
  for (const ListedClass& listed : listing.classes) {
    for (const ListedLeader& leader : listed.leaders) {
      widest = std::max(widest, leader.figures.bar_length);
    }
  }
  return widest;
}

}  // namespace

std::string html_bulletin(const Listing& listing) {
  std::string page(kHead);
  if (listing.classes.empty()) {
    page += "<p>No caller is on the board yet.</p>\n";
  } else {
    const int widest = widest_bar(listing);
    for (const ListedClass& listed : listing.classes) {
      page += class_table(listed, widest);
    }
    page += kLegend;
  }
  return page + "</main>\n</body>\n</html>\n";
}

}  // namespace fm
