#include "bulletin_writer.h"

#include <optional>

#include "bbs/file_name.h"
#include "form_files.h"
#include "listing_writer.h"
#include "platform/file_replace.h"

namespace fm {

DisplayText render_display(const Listing& listing, Console& console) {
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

std::string render_listing(const Listing& listing, Console& console) {
  return render_display(listing, console).bytes();
}

std::string render_listing(const AllEntries& entries, const Options& options, Console& console) {
  return render_listing(build_listing(entries, options), console);
}

Result<BulletinWritten> write_bulletin(const AllEntries& entries, const Options& options,
                                       const WritePermit& permit, Console& console) {
  BulletinWritten written{TRY(resolve_path(options.display_file)), true, {}};
  // The display file's own default name is the program's choice, not the
  // configuration's.
  const Status allowed =
      options.names_display_file() ? permit.allows(written.display_path) : ok_status();
  std::optional<FileReplacement> bulletin;
  if (allowed) {
    bulletin.emplace(TRY(FileReplacement::begin(written.display_path)));
  } else {
    written.display_written = false;
    written.failures.push_back(allowed.error());
  }
  const Listing listing = build_listing(entries, options);
  const DisplayText text = render_display(listing, console);
  if (bulletin) {
    TRY(bulletin->write_at(0, text.bytes()));
    TRY(bulletin->commit());
  }
  std::vector<SysError> failed = write_form_files(options, listing, text, permit);
  written.failures.insert(written.failures.end(), failed.begin(), failed.end());
  return written;
}

}  // namespace fm
