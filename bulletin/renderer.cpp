#include "renderer.h"

#include "bbs/file_name.h"
#include "flavour_files.h"
#include "listing_writer.h"
#include "platform/file_replace.h"

namespace fm {

std::string render_listing(const Listing& listing, Console& console) {
  // Five-digit rates are shown whole only where the configuration names classes
  // fast enough to carry them; the leaderboard's own classes keep their labels.
  ListingWriter writer(console, listing.speed_classes.configured() ? RateLabelFit::kFiveDigits
                                                                   : RateLabelFit::kLastFourDigits);
  writer.opening();
  for (const ListedClass& listed : listing.classes) {
    writer.class_heading(listed.scale);
    for (const ListedLeader& leader : listed.leaders) {
      writer.leader(leader.leader, leader.figures);
    }
    writer.class_end();
  }
  return writer.file_text();
}

std::string render_listing(const AllEntries& entries, const Options& options, Console& console) {
  return render_listing(build_listing(entries, options), console);
}

Result<BulletinWritten> write_bulletin(const AllEntries& entries, const Options& options,
                                       Console& console) {
  std::string path = TRY(resolve_path(options.display_file));
  // Begun before rendering: a failure here returns while the console is still untouched.
  FileReplacement bulletin = TRY(FileReplacement::begin(path));
  const Listing listing = build_listing(entries, options);
  const std::string text = render_listing(listing, console);
  TRY(bulletin.write_at(0, text));
  TRY(bulletin.commit());
  // Reached only after the commit, so failures of further forms are reported beside a display file
  // already in place.
  return BulletinWritten{std::move(path), write_flavour_files(options, listing, text)};
}

}  // namespace fm
