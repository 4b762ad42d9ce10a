#pragma once

// The pieces of the bulletin listing, each written to the display file's text
// (with the BBS colour codes) and shown on the console (in console colours).

#include <string>

#include "console/console.h"
#include "display_codes.h"
#include "leader_figures.h"

namespace fm {

class ListingWriter {
 public:
  ListingWriter(Console& console, RateLabelFit label_fit)
      : console_(console), label_fit_(label_fit) {}

  // The title line and one empty line.
  void opening();
  // The speed heading and its underline, before the first leader of a class.
  void class_heading(const ClassScale& scale);
  // Caller, protocol, MNP use and efficiency; then the rate label and bar.
  void leader(const Leader& leader, const LeaderFigures& figures);
  // The empty line that closes a class with leaders.
  void class_end();

  // The display file written so far, its codes placed; every line ends with CR LF.
  const DisplayText& file_text() const { return text_; }

 private:
  void leader_line(const Leader& leader, const LeaderFigures& figures);
  void rate_line(const Leader& leader, const LeaderFigures& figures);
  void end_file_line();

  Console& console_;
  RateLabelFit label_fit_;
  DisplayText text_;
};

}  // namespace fm
