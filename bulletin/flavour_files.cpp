#include "flavour_files.h"

#include <array>

#include "ascii_writer.h"
#include "bbs/file_name.h"
#include "html_writer.h"
#include "json_writer.h"
#include "platform/file.h"
#include "platform/file_replace.h"
#include "terminal_writer.h"

namespace fm {
namespace {

// This order is also the order of the reported failures. A form left out here would never be
// written, even if the options named a file for it.
constexpr std::array<Flavour, kFlavourCount> kFlavours{
    Flavour::kAnsi, Flavour::kUtf8, Flavour::kAscii, Flavour::kHtml, Flavour::kJson};

// Whether the file at path holds exactly bytes. Any doubt (no such file, a read
// that fails) counts as a difference, and the replacement then tells what is wrong.
bool holds_exactly(const std::string& path, std::string_view bytes) {
  Result<File> file = File::open_read(path);
  if (!file) {
    return false;
  }
  Result<std::uint64_t> size = file->size();
  // Comparing sizes first spares reading a file that must differ, and it fixes the length of the
  // read below.
  if (!size || *size != bytes.size()) {
    return false;
  }
  Result<std::string> held = read_span(*file, 0, bytes.size());
  return held && *held == bytes;
}

Status write_flavour(const std::string& name, std::string_view bytes, const WritePermit& permit) {
  const std::string path = TRY(resolve_path(name));
  TRY(permit.allows(path));
  if (holds_exactly(path, bytes)) {
    return ok_status();
  }
  return replace_file(path, bytes);
}

}  // namespace

std::string flavour_text(Flavour flavour, const Listing& listing, const DisplayText& display_text) {
  switch (flavour) {
    case Flavour::kAnsi:
      return ansi_bulletin(display_text);
    case Flavour::kUtf8:
      return utf8_bulletin(display_text);
    case Flavour::kAscii:
      return ascii_bulletin(display_text);
    case Flavour::kHtml:
      return html_bulletin(listing);
    case Flavour::kJson:
      return json_bulletin(listing);
  }
  return {};
}

std::vector<SysError> write_flavour_files(const Options& options, const Listing& listing,
                                          const DisplayText& display_text,
                                          const WritePermit& permit) {
  std::vector<SysError> failures;
  for (const Flavour flavour : kFlavours) {
    if (const std::optional<std::string>& name = options.flavour_file(flavour)) {
      const Status written =
          write_flavour(*name, flavour_text(flavour, listing, display_text), permit);
      if (!written) {
        failures.push_back(written.error());
      }
    }
  }
  return failures;
}

}  // namespace fm
