#include "form_files.h"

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

constexpr std::array<Form, kFormCount> kForms{Form::kAnsi, Form::kUtf8, Form::kAscii, Form::kHtml,
                                              Form::kJson};

// Whether the file at path holds exactly bytes. Any doubt (no such file, a read
// that fails) counts as a difference, and the replacement then tells what is wrong.
bool holds_exactly(const std::string& path, std::string_view bytes) {
  Result<File> file = File::open_read(path);
  if (!file) {
    return false;
  }
  Result<std::uint64_t> size = file->size();
  if (!size || *size != bytes.size()) {
    return false;
  }
  Result<bool> held = holds_at(*file, 0, bytes);
  return held && *held;
}

Status write_form(const std::string& name, std::string_view bytes, const WritePermit& permit) {
  const std::string path = TRY(resolve_path(name));
  TRY(permit.allows(path));
  if (holds_exactly(path, bytes)) {
    return ok_status();
  }
  return replace_file(path, bytes);
}

}  // namespace

std::string form_text(Form form, const Listing& listing, const DisplayText& display_text) {
  switch (form) {
    case Form::kAnsi:
      return ansi_bulletin(display_text);
    case Form::kUtf8:
      return utf8_bulletin(display_text);
    case Form::kAscii:
      return ascii_bulletin(display_text);
    case Form::kHtml:
      return html_bulletin(listing);
    case Form::kJson:
      return json_bulletin(listing);
  }
  return {};
}

std::vector<SysError> write_form_files(const Options& options, const Listing& listing,
                                       const DisplayText& display_text, const WritePermit& permit) {
  std::vector<SysError> failures;
  for (const Form form : kForms) {
    if (const std::optional<std::string>& name = options.form_file(form)) {
      const Status written = write_form(*name, form_text(form, listing, display_text), permit);
      if (!written) {
        failures.push_back(written.error());
      }
    }
  }
  return failures;
}

}  // namespace fm
