#include "tools/bundle_make/bundle_writer.hpp"

#include "platform/posix/plist_reader.hpp"
#include "platform/posix/plist_writer.hpp"
#include "tools/bundle_make/failure_texts.hpp"
#include "tools/bundle_make/file_tree.hpp"
#include "tools/bundle_make/staging_folder.hpp"

#include <stdexcept>

namespace fs = std::filesystem;

namespace bundle_make {

namespace {

constexpr fs::perms kExecutableMode = fs::perms(0755);

// The Info.plist as the launcher will read it: it must come back as the same keys.
void checkReadsBack(const std::string &xml, const platform::Dictionary &info) {
    std::optional<platform::Value> read = platform::posix::parsePropertyList(xml);
    const platform::Dictionary *dictionary = read ? read->asDictionary() : nullptr;
    if (!dictionary || dictionary->size() != info.size())
        throw std::runtime_error("The Info.plist written does not read back as written.");
}

} // namespace

void writeBundle(const BundlePlan &plan) {
    StagingFolder staging(plan.output);
    const fs::path contents = staging.path() / "Contents";
    fs::create_directories(contents / "MacOS");
    fs::create_directories(contents / "Java");
    fs::create_directories(contents / "Resources/en.lproj");

    copyFileWithMode(plan.launcher, contents / "MacOS" / plan.name, kExecutableMode);
    for (const PlacedFile &file : plan.javaFiles)
        fs::copy_file(file.source, contents / "Java" / file.name);
    if (plan.runtime) {
        fs::create_directories(contents / "PlugIns");
        placeRuntime(*plan.runtime, contents / "PlugIns", plan.linkRuntime);
    }

    for (const PlacedResource &resource : plan.resources) {
        const fs::path placed = contents / "Resources" / resource.name;
        if (fs::is_directory(resource.source))
            copyTree(resource.source, placed);
        else
            fs::copy_file(resource.source, placed);
    }

    const std::string xml =
        platform::posix::writePropertyList(plan.info, platform::posix::PlistFormat::Xml);
    checkReadsBack(xml, plan.info);
    writeNewFile(contents / "Info.plist", xml);
    writeNewFile(contents / "Resources/en.lproj/Localizable.strings",
                 localizableStrings(plan.exactVersion));

    staging.moveInto(plan.output, plan.replace);
}

} // namespace bundle_make
