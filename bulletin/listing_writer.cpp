#include "listing_writer.h"

#include "bbs/conversions.h"
#include "text/control_codes.h"
#include "text/text_ops.h"

namespace fm {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kTitle = "The fastest movers to date are;";
constexpr std::string_view kEfficiencyPicture = " (###% Efficient)";

// Where the heading and the leader line start on the console; the display file
// puts as many blanks before them, so there they start one column further right.
constexpr int kHeadingColumn = 28;
constexpr int kLeaderColumn = 10;

constexpr unsigned char kHorizontalLine = 196;
constexpr unsigned char kUpperHalfBlock = 223;

// "at", the printed number and "baud" take the number text's length plus 7.
constexpr std::size_t kHeadingFrame = 7;

std::string bar(int length) {
  return repeat_character(static_cast<std::size_t>(length), kUpperHalfBlock);
}

// Leaderboard text as the display file carries it. A caller's name is the
// caller's own bytes: a control code in it would reach other callers' screens as a
// terminal sequence, a line break or an end-of-file mark, and an "@" that begins
// what the BBS reads as a code would recolour or clear their screens; each is
// shown as "?". Every other byte, "@" included, is written as typed.
std::string file_text_of(std::string_view text) {
  std::string shown(text);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const auto code = static_cast<unsigned char>(shown[i]);
    if (is_control_code(code) || begins_display_code(text.substr(i))) {
      shown[i] = '?';
    }
  }
  return shown;
}

}  // namespace

void ListingWriter::opening() {
  text_.add_code(DisplayCode::kLightGrey);
  text_.add_code(DisplayCode::kClearScreen);
  text_.add_text(kTitle);
  end_file_line();
  end_file_line();
  console_.set_colour(palette::kLightGrey, palette::kBlack);
  console_.write_line(std::string(kTitle) + '\n');
}

void ListingWriter::class_heading(const ClassScale& scale) {
  const std::string speed = printed_number(scale.heading_speed);
  const std::size_t width = number_text(scale.heading_speed).size() + kHeadingFrame;
  const std::string underline = repeat_character(width, kHorizontalLine);
  console_.set_colour(palette::kWhite, palette::kBlack);

  text_.add_text(blanks(kHeadingColumn));
  text_.add_code(DisplayCode::kWhite);
  text_.add_text("at" + speed + "baud");
  end_file_line();
  console_.advance_to(kHeadingColumn);
  console_.write("at");
  console_.write(speed);
  console_.write_line("baud");

  text_.add_text(blanks(kHeadingColumn) + underline);
  text_.add_code(DisplayCode::kLightGrey);
  end_file_line();
  console_.advance_to(kHeadingColumn);
  console_.write_line(underline);
}

void ListingWriter::leader(const Leader& leader, const LeaderFigures& figures) {
  leader_line(leader, figures);
  rate_line(leader, figures);
}

void ListingWriter::class_end() {
  end_file_line();
  console_.end_line();
}

void ListingWriter::leader_line(const Leader& leader, const LeaderFigures& figures) {
  console_.set_colour(palette::kLightGrey, palette::kBlack);
  text_.add_text(blanks(kLeaderColumn) + file_text_of(leader.caller) + " using " +
                 file_text_of(leader.protocol));
  console_.advance_to(kLeaderColumn);
  console_.write(leader.caller);
  console_.write(" using ");
  console_.write(leader.protocol);
  if (leader.with_mnp) {
    text_.add_text(" with MNP");
    console_.write(" with MNP");
  }
  // The picture is written character by character, not fitted to the row.
  const std::string efficiency = picture_format(kEfficiencyPicture, figures.efficiency);
  text_.add_text(efficiency);
  end_file_line();
  console_.write_unfitted(efficiency);
  console_.end_line();
}

void ListingWriter::rate_line(const Leader& leader, const LeaderFigures& figures) {
  const std::string label = rate_label(leader.rate, label_fit_);
  const std::string nominal_part = bar(figures.nominal_part_length());
  const std::string excess_part = bar(figures.excess_part_length());

  text_.add_code(DisplayCode::kLightGrey);
  text_.add_text(label);
  text_.add_code(DisplayCode::kYellow);
  text_.add_text(nominal_part);
  text_.add_code(DisplayCode::kLightRed);
  text_.add_text(excess_part);
  text_.add_code(DisplayCode::kLightGrey);
  end_file_line();

  console_.set_colour(palette::kLightGrey, palette::kBlack);
  console_.write(label);
  console_.set_colour(palette::kYellow, palette::kBlack);
  console_.write(nominal_part);
  console_.set_colour(palette::kLightRed, palette::kBlack);
  console_.write_line(excess_part);
  console_.set_colour(palette::kLightGrey, palette::kBlack);
}

void ListingWriter::end_file_line() {
  text_.add_text(kLineEnd);
}

}  // namespace fm
