// The prefs.xml files of the JDK's file-system preferences store:
//
//   <?xml version="1.0" encoding="UTF-8" standalone="no"?>
//   <!DOCTYPE map SYSTEM "http://java.sun.com/dtd/preferences.dtd">
//   <map MAP_XML_VERSION="1.0">
//     <entry key="-Xmx" value="512m"/>
//   </map>
//
// A small strict reader of exactly that document type: anything the JDK's own
// (validating) reader would refuse is reported as a problem, never guessed at, so the
// launcher and the application see the same entries.
#pragma once

#include "formats/value.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace formats {

struct PrefsXml {
    // The entries as texts in file order (a repeated key keeps its last value);
    // absent when the document is malformed.
    std::optional<Dictionary> entries;
    // What was wrong, with its line number, when `entries` is absent.
    std::string problem;
};

PrefsXml parsePrefsXml(std::string_view content);

} // namespace formats
