#pragma once

// The further forms of the bulletin that the configuration names (ANSIFILE,
// UTF8FILE, ASCIIFILE, HTMLFILE, JSONFILE), written from the same listing as the
// display file.

#include <string>
#include <string_view>
#include <vector>

#include "bbs/config.h"
#include "bbs/write_permit.h"
#include "display_codes.h"
#include "listing.h"
#include "run/result.h"

namespace fm {

// The bytes of one form: the terminal and plain forms from the display file's
// text, the web forms from the listing itself.
std::string form_text(Form form, const Listing& listing, const DisplayText& display_text);

// Writes each form whose key names a file that the permit allows, replacing it
// whole, and leaves alone a file that already holds exactly those bytes. Returns
// the failures, one per form refused or not written; the others are written all
// the same.
std::vector<SysError> write_form_files(const Options& options, const Listing& listing,
                                       const DisplayText& display_text, const WritePermit& permit);

}  // namespace fm
