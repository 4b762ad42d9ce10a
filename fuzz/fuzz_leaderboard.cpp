// Fuzzes the bulletin maker's side of FASTMOVE.DAT: arbitrary file bytes (short,
// long, any content) loaded whole and rendered into the display file's text,
// under options taken from the first bytes of the input.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bbs/config.h"
#include "bbs/leaderboard_file.h"
#include "bulletin_writer.h"
#include "console/console.h"
#include "display_codes.h"
#include "form_files.h"
#include "leader_figures.h"
#include "scratch_file.h"

namespace {

using fm::fuzzing::require;

constexpr std::size_t kOptionBytes = 3;
constexpr std::size_t kClassLength = std::size_t{fm::kRecordLength} * fm::kClassSlots;

// MNP factors around the edges the renderer must survive: 0, negative, tiny, huge.
float mnp_factor_from(std::uint8_t byte) {
  return static_cast<float>(static_cast<std::int8_t>(byte)) / 50.0f + 1.31f;
}

fm::Options options_from(const std::uint8_t* bytes) {
  fm::Options options;
  options.mnp_factor = mnp_factor_from(bytes[0]);
  options.slot_limit = static_cast<float>(static_cast<std::int8_t>(bytes[1])) / 4.0f;
  options.classes = fm::ClassSelection::none();
  for (int number = 1; number <= fm::kSpeedClassCount; ++number) {
    if ((bytes[2] >> (number - 1)) & 1) {
      options.classes.select(fm::SpeedClass(number));
    }
  }
  return options;
}

fm::AllEntries load_through_file(std::string_view bytes) {
  const fm::fuzzing::ScratchFile file(bytes);
  fm::Result<fm::LeaderboardFile> leaderboard = fm::LeaderboardFile::open_read(file.path());
  require(leaderboard.ok());
  fm::Result<fm::AllEntries> entries = leaderboard->load_all();
  require(entries.ok());
  require(leaderboard->close().ok());
  return std::move(entries).value();
}

// Every line of the display file ends with CR LF, and none outgrows a rate bar.
void check_display_text(std::string_view text) {
  require(text.size() >= 2 && text.substr(text.size() - 2) == "\r\n");
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    require(end != std::string_view::npos);
    require(end - start <= fm::kMaxBarLength + 64);
    start = end + 2;
  }
}

// Every code the BBS would act on in the display file is one the listing placed:
// no entry's text carries one in.
void check_display_codes(const fm::DisplayText& display) {
  std::size_t placed = 0;
  for (const fm::DisplayText::Piece& piece : display.pieces()) {
    placed += piece.code ? 1 : 0;
  }
  const std::string_view bytes = display.bytes();
  std::size_t found = 0;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    found += fm::begins_display_code(bytes.substr(at)) ? 1 : 0;
  }
  require(found == placed);
}

// The terminal forms carry no control byte but the escape of their own sequences
// and the line ends; the plain form is 7-bit; the web forms hold no raw control
// byte and no unescaped markup from an entry.
void check_further_forms(const fm::Listing& listing, const fm::DisplayText& display) {
  const auto controls_only = [](std::string_view text, std::string_view allowed) {
    for (const char c : text) {
      const auto code = static_cast<unsigned char>(c);
      require(code >= 32 || allowed.find(c) != std::string_view::npos);
    }
  };
  controls_only(fm::form_text(fm::Form::kAnsi, listing, display), "\x1b\r\n");
  controls_only(fm::form_text(fm::Form::kUtf8, listing, display), "\x1b\r\n");
  const std::string plain = fm::form_text(fm::Form::kAscii, listing, display);
  controls_only(plain, "\r\n");
  for (const char c : plain) {
    require(static_cast<unsigned char>(c) < 128);
  }
  controls_only(fm::form_text(fm::Form::kHtml, listing, display), "\n");
  controls_only(fm::form_text(fm::Form::kJson, listing, display), "\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kOptionBytes) {
    return 0;
  }
  const fm::Options options = options_from(data);
  const std::string_view file_bytes(reinterpret_cast<const char*>(data) + kOptionBytes,
                                    size - kOptionBytes);

  const fm::AllEntries entries = load_through_file(file_bytes);
  for (std::size_t index = 0; index < entries.size(); ++index) {
    const std::string_view slice = index * kClassLength < file_bytes.size()
                                       ? file_bytes.substr(index * kClassLength)
                                       : std::string_view();
    require(entries[index] == fm::entries_from_bytes(slice));
    for (const fm::Entry& entry : entries[index]) {
      require(entry.text.size() == fm::kEntryLength);
    }
  }

  fm::Console console;
  const fm::Listing listing = fm::build_listing(entries, options);
  const fm::DisplayText display = fm::render_display(listing, console);
  check_display_text(display.bytes());
  check_display_codes(display);
  check_further_forms(listing, display);
  return 0;
}
