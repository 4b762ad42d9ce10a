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
// for screen readers, so that colour is never the only sign.
//
// No word is ever broken inside: every cell but the caller's keeps its text on
// one line, and a caller's name wraps only at its blanks (a word too long for
// the whole line is the one exception). The table needs about 52em for the
// widest content a class can have (a 32-letter name, a 12-letter protocol, the
// headers); below 55em each leader becomes a compact card instead: rank and
// caller on the first line (a name whose longest word does not fit beside the
// rank takes a line of its own), the figures after them as whole pieces that
// wrap as the width allows, the bar last. The columns but the caller's are as
// wide as their widest content can be, so that the tables of all classes line up.
constexpr std::string_view kStyle = R"(<style>
body { margin: 0; background: #000000; color: #AAAAAA; font-family: "Courier New", Courier, monospace; line-height: 1.4; }
main { max-width: 72em; margin: 0 auto; padding: 1em; }
h1 { color: #FFFFFF; font-size: 1.3em; font-weight: normal; overflow-wrap: break-word; }
table { width: 100%; border-collapse: collapse; margin: 0 0 2em; }
caption { color: #FFFFFF; font-size: 1.15em; text-align: left; padding: 0.3em 0; border-bottom: 2px solid #AAAAAA; white-space: nowrap; }
th, td { text-align: left; padding: 0.2em 0.8em 0.2em 0; vertical-align: top; white-space: nowrap; }
thead th { color: #FFFFFF; border-bottom: 1px solid #AAAAAA; }
thead th:nth-child(1) { width: 4ch; }
thead th:nth-child(3) { width: 12ch; }
thead th:nth-child(4) { width: 3ch; }
thead th:nth-child(5) { width: 10ch; }
thead th:nth-child(6) { width: 9ch; }
tbody th { color: #AAAAAA; font-weight: normal; white-space: normal; overflow-wrap: break-word; }
.num { text-align: right; }
td.bar { width: 30%; min-width: 6em; padding-right: 0; }
.bar div { display: flex; height: 0.9em; margin-top: 0.25em; overflow: hidden; }
.bar div span { display: block; flex: none; overflow: hidden; line-height: 0.9em; }
.nominal { background: #FFFF55; }
.excess { background: repeating-linear-gradient(135deg, #FF5555 0, #FF5555 3px, #000000 3px, #000000 5px); }
.key { display: inline-block; width: 2em; height: 0.8em; }
.sr { position: absolute; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0); white-space: nowrap; }
@media (max-width: 55em) {
  main { padding: 0.5em; }
  h1 { font-size: 1.15em; }
  table, caption, tbody, th, td { display: block; }
  thead { position: absolute; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0); }
  tbody tr { display: flex; flex-wrap: wrap; align-items: baseline; column-gap: 1em; border-bottom: 1px solid #AAAAAA; padding: 0.3em 0; }
  tbody th, td { padding: 0; }
  td.rank { flex: 0 0 2.5em; }
  td.rank::before { content: "#"; }
  tbody th { flex: 1 1 calc(100% - 3.5em); color: #FFFFFF; }
  td.labelled::before { content: attr(data-label) " "; color: #FFFFFF; }
  .num { text-align: left; }
  td.bar { flex: 1 0 100%; width: auto; min-width: 0; }
}
</style>
)";

constexpr std::string_view kTitle = "The fastest movers to date";

// The coloured samples are hidden from screen readers, so the sentence has to make sense without
// them.
constexpr std::string_view kLegend =
    "<p><span class=\"key nominal\" aria-hidden=\"true\">&nbsp;</span> up to the nominal rate "
    "of the class's speed; <span class=\"key excess\" aria-hidden=\"true\">&nbsp;</span> above "
    "it (striped).</p>\n";

// On narrow screens the style sheet hides this header and puts each cell's data-label before it
// instead. The labels in leader_row and bar_cell must therefore change together with these
// headings.
constexpr std::string_view kColumns =
    "<thead><tr><th scope=\"col\">Rank</th><th scope=\"col\">Caller</th>"
    "<th scope=\"col\">Protocol</th><th scope=\"col\">MNP</th>"
    "<th scope=\"col\" class=\"num\">Efficiency</th><th scope=\"col\" class=\"num\">Rate</th>"
    "<th scope=\"col\">Rate bar</th></tr></thead>\n";

// Works byte by byte on UTF-8, because the bytes of a multi-byte character are all 128 or above
// and never match a case here. One pass over the input means that an added "&" is not escaped
// again: "<&" becomes "&lt;&amp;". Quotes are replaced too, so the result also fits inside an
// attribute value.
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
  // The 100.0 makes this a floating-point division; in integers the fraction would be lost. A
  // length of 53 against a widest of 80 gives "66.250%".
  const double percent = 100.0 * length / widest;
  const int written = std::snprintf(text.data(), text.size(), "%.3f%%", percent);
  // A negative count from snprintf means failure and becomes an empty string, where the bare cast
  // would ask for an enormous length. The longest text an int length can give is well under 32
  // characters.
  return std::string(text.data(), static_cast<std::size_t>(std::max(written, 0)));
}

std::string bar_cell(const LeaderFigures& figures, int widest) {
  const int nominal = figures.nominal_part_length();
  const int excess = figures.excess_part_length();
  std::string cell = "<td class=\"bar\">";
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

// On a card the protocol and the rate say what they are; the MNP flag and the
// efficiency take their column's name before them.
std::string leader_row(const ListedLeader& listed, int widest) {
  const Leader& leader = listed.leader;
  return "<tr><td class=\"rank\">" + std::to_string(listed.rank) + "</td><th scope=\"row\">" +
         escaped(leaderboard_utf8(leader.caller)) + "</th><td>" +
         escaped(leaderboard_utf8(leader.protocol)) +
         "</td><td class=\"labelled\" data-label=\"MNP\">" + (leader.with_mnp ? "yes" : "no") +
         "</td><td class=\"num labelled\" data-label=\"Efficiency\">" +
         figure_text(listed.figures.efficiency) + "%</td><td class=\"num\">" +
         figure_text(leader.rate) + " cps</td>" + bar_cell(listed.figures, widest) + "</tr>\n";
}

std::string class_table(const ListedClass& listed, int widest) {
  // The columns are repeated in each table, since each class is a table of its own with its speed
  // as the caption.
  std::string table = "<table>\n<caption>at " + figure_text(listed.scale.heading_speed) +
                      " baud</caption>\n" + std::string(kColumns) + "<tbody>\n";
  for (const ListedLeader& leader : listed.leaders) {
    table += leader_row(leader, widest);
  }
  return table + "</tbody>\n</table>\n";
}

int widest_bar(const Listing& listing) {
  // Starting from the full-scale bar keeps a page of slow callers from being stretched to full
  // width. A longer bar takes over as 100% and shrinks the others. The search covers the whole
  // listing, so bars in different tables can be compared.
  int widest = kFullScaleBar;
  for (const ListedClass& listed : listing.classes) {
    for (const ListedLeader& leader : listed.leaders) {
      widest = std::max(widest, leader.figures.bar_length);
    }
  }
  return widest;
}

// The page's title and heading: the BBS's name before them where one is configured.
std::string page_title(const Listing& listing) {
  if (listing.bbs_name.empty()) {
    return std::string(kTitle);
  }
  return escaped(configured_utf8(listing.bbs_name)) + ": the fastest movers to date";
}

std::string page_head(const Listing& listing) {
  const std::string title = page_title(listing);
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         title + "</title>\n" + std::string(kStyle) + "</head>\n<body>\n<main>\n<h1>" + title +
         "</h1>\n";
}

}  // namespace

std::string html_bulletin(const Listing& listing) {
  std::string page = page_head(listing);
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
