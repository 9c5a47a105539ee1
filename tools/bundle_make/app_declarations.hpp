// What a Mac application declares about itself beyond its name and version: the
// documents it opens from the Finder (--file-type), its copyright line (--copyright),
// its App Store category (--category) and the oldest macOS it runs on
// (--minimum-system-version). Each is checked here and written as its Info.plist key.
#pragma once

#include "formats/value.hpp"

#include <optional>
#include <string>
#include <vector>

namespace bundle_make {

// One entry of CFBundleDocumentTypes.
struct DocumentType {
    std::string given;                   // the --file-type value, for messages
    std::vector<std::string> extensions; // without the dot
    std::string name;                    // CFBundleTypeName
    std::string role;                    // CFBundleTypeRole: Editor, Viewer, Shell or None
    std::optional<std::string> icon;     // the .icns file as given
};

// "EXT[,EXT...][;name=NAME][;role=ROLE][;icon=FILE.icns]". The name defaults to
// "<EXT in capitals> document" and the role to Editor. Throws UsageError for an empty
// or malformed extension (a leading dot is dropped), an unknown attribute or role, an
// attribute given twice, or an extension another --file-type already claims.
std::vector<DocumentType> parseFileTypes(const std::vector<std::string> &given);

// CFBundleDocumentTypes; `iconNames` holds, for each type with an icon, its name in
// Contents/Resources.
formats::Array documentTypesValue(const std::vector<DocumentType> &types,
                                  const std::vector<std::optional<std::string>> &iconNames);

// The category as its Apple identifier: "developer-tools" and
// "public.app-category.developer-tools" both give the latter. Throws UsageError for
// one not in Apple's list, naming those near it.
std::string checkedCategory(const std::string &given);

// One to three numbers separated by dots ("10.13", "11", "12.0.1"). Throws UsageError
// otherwise; returns a warning when the version is older than the oldest macOS the
// launcher runs on, as the system would then start a launcher that cannot run.
std::optional<std::string> checkMinimumSystemVersion(const std::string &given);

} // namespace bundle_make
