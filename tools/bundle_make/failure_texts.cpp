#include "tools/bundle_make/failure_texts.hpp"

#include "formats/info_keys.hpp"

#include <utility>
#include <vector>

namespace bundle_make {

std::string localizableStrings(bool exactVersion) {
    const std::string version = exactVersion ? "%d" : "%d or later";
    const std::vector<std::pair<std::string, std::string>> texts = {
        {formats::failure_key::JRELoadError,
         "The Java runtime this application needs could not be loaded."},
        {formats::failure_key::JRExLoadFullError,
         "This application needs Java " + version + ", which was not found on this computer."},
        {formats::failure_key::JDKxLoadFullError,
         "This application needs a Java Development Kit (JDK) " + version +
             ", which was not found on this computer."},
        {formats::failure_key::BundlePathContainsColon,
         "This application cannot start from a folder whose path contains a colon (:). Move it "
         "to another folder and open it again."},
        {formats::failure_key::MainClassNameRequired,
         "This application cannot start: its Info.plist names neither a main class "
         "(JVMMainClassName) nor a JAR launcher (JVMJARLauncher)."},
        {formats::failure_key::JavaDirectoryNotFound,
         "This application cannot start: its Contents/Java folder is missing or cannot be "
         "read."},
    };
    // None of the texts holds a double quote or a backslash, so none needs escaping.
    std::string file = "/* The texts the launcher shows when this application cannot start. */\n";
    for (const auto &[key, text] : texts)
        file += "\"" + key + "\" = \"" + text + "\";\n";
    return file;
}

} // namespace bundle_make
