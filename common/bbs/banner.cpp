// The stop messages and the banners of both programs.

#include <string>

#include "bbs/banner.h"

namespace fm {
namespace {

constexpr char kLineFeed[] = "\n";
constexpr char kBell[] = "\a";
constexpr char kBlockCharacter[] = "\xFE";  // code 254, a small square in code page 437

struct ProgramIdentity {
  std::string_view name_text;
  std::string_view version;
  std::string_view release_date;
};

constexpr ProgramIdentity kRecorder{" FASTMOVE Version ", kRecorderBannerVersion, "11th May 1993"};
constexpr ProgramIdentity kBulletinMaker{" TopBoard Version ", kBulletinBannerVersion,
                                         "25th March 1993"};

// From the block character on; each piece is fitted to the line on its own.
void show_banner(Console& console, const ProgramIdentity& program) {
  console.write(kBlockCharacter);
  console.write(program.name_text);
  console.write(program.version);
  console.write(" - ");
  console.write(program.release_date);
  console.write(kLineFeed);
  console.end_line();
}

std::string framed(std::string_view opening, std::string_view inserted, std::string_view closing) {
  std::string message(opening);
  message += inserted;
  message += closing;
  return message;
}

}  // namespace

Stop node_not_set_stop() {
  return Stop{"*** 'WCNODEID' is not set! ***", true};
}

Stop recorder_config_missing_stop(std::string_view home) {
  return Stop{framed("*** FASTMOVE.CFG File Missing from ", home, " ***")};
}

Stop bulletin_config_missing_stop(std::string_view home) {
  return Stop{framed("*** FASTMOVE.CFG file is missing from ", home, " ***")};
}

Stop activity_log_missing_stop(std::string_view node) {
  return Stop{framed("*** Activity Log NOT found for Node ", node, "! ***")};
}

Stop leaderboard_missing_stop(std::string_view home) {
  return Stop{framed("*** The FASTMOVE.DAT File is Missing from ", home, " ***")};
}

void show_stop(Console& console, const Stop& stop) {
  console.write(kLineFeed);
  console.write(stop.message);
  if (stop.bell) {
    console.write(kBell);
  }
  console.write(kLineFeed);
  console.end_line();
}

void show_recorder_closing_banner(Console& console) {
  console.set_colour(palette::kWhite, palette::kBlack);
  console.write(kLineFeed);
  console.write(" ");
  show_banner(console, kRecorder);
}

void show_bulletin_opening_banner(Console& console) {
  console.set_colour(palette::kLightGrey, palette::kBlack);
  console.clear_screen();
  show_banner(console, kBulletinMaker);
}

}  // namespace fm
