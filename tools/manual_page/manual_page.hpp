// A tool's manual page made from its --help text, so that the page lists exactly the
// options the tool prints and the two cannot drift apart.
#pragma once

#include <string>

namespace manual_page {

// The template with "@VERSION@" replaced by `version` and a line holding only
// "@OPTIONS@" replaced by the options of `usage` in roff: each entry of the usage
// ("  --option ARG   what it does", continued on lines indented to the column the
// descriptions start at) becomes a tagged paragraph, the option's words bold and its
// arguments italic; a paragraph among or after the entries becomes an ordinary one,
// and one that begins "Exit status:" its own EXIT STATUS section. Throws
// std::runtime_error when the template has no "@OPTIONS@" line or the usage no entry.
std::string manualPage(const std::string &pageTemplate, const std::string &usage,
                       const std::string &version);

// `text` as roff shows it literally inside a line: backslashes and hyphens escaped,
// and a leading '.' or '\'' kept from being read as a request.
std::string roffText(const std::string &text);

} // namespace manual_page
