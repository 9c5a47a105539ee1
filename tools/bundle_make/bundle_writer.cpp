#include "tools/bundle_make/bundle_writer.hpp"

#include "formats/plist_reader.hpp"
#include "formats/plist_writer.hpp"
#include "tools/bundle_make/failure_texts.hpp"
#include "tools/bundle_make/file_tree.hpp"
#include "tools/bundle_make/staging_folder.hpp"

#include <stdexcept>

namespace fs = std::filesystem;

namespace bundle_make {

namespace {

// The Info.plist as the launcher will read it: it must come back as the same keys.
void checkReadsBack(const std::string &xml, const formats::Dictionary &info) {
    std::optional<formats::Value> read = formats::parsePropertyList(xml);
    const formats::Dictionary *dictionary = read ? read->asDictionary() : nullptr;
    if (!dictionary || dictionary->size() != info.size())
        throw std::runtime_error("The Info.plist written does not read back as written.");
}

void writeInfo(const fs::path &contents, const formats::Dictionary &info) {
    const std::string xml = formats::writePropertyList(info, formats::PlistFormat::Xml);
    checkReadsBack(xml, info);
    fs::remove(contents / "Info.plist");
    writeNewFile(contents / "Info.plist", xml);
}

} // namespace

void writeBundle(const BundlePlan &plan) {
    StagingFolder staging(plan.output);
    const fs::path contents = staging.path() / "Contents";
    fs::create_directories(contents / "MacOS");
    fs::create_directories(contents / "Java");
    fs::create_directories(contents / "Resources/en.lproj");

    placeLauncher(plan.launcher, contents / "MacOS" / plan.name);
    for (const PlacedFile &file : plan.javaFiles)
        copyFile(file.source, contents / "Java" / file.name);
    if (plan.runtime) {
        fs::create_directories(contents / "PlugIns");
        if (plan.leanRuntime) {
            fs::create_directories(contents / "PlugIns" / plan.runtime->name / "Contents");
            makeLeanRuntime(*plan.leanRuntime,
                            contents / "PlugIns" / plan.runtime->name / "Contents/Home");
        } else {
            placeRuntime(*plan.runtime, contents / "PlugIns", plan.linkRuntime);
        }
    }

    for (const PlacedResource &resource : plan.resources) {
        const fs::path placed = contents / "Resources" / resource.name;
        if (fs::is_directory(resource.source))
            copyTree(resource.source, placed);
        else
            copyFile(resource.source, placed);
    }

    writeInfo(contents, plan.info);
    writeNewFile(contents / "Resources/en.lproj/Localizable.strings",
                 localizableStrings(plan.exactVersion));
    // The training run starts the finished bundle; then the Info.plist names its cache.
    if (plan.training)
        writeInfo(contents, trainStagedBundle(*plan.training, staging.path(), plan.name, plan.info,
                                              [&contents](const formats::Dictionary &training) {
                                                  writeInfo(contents, training);
                                              }));

    staging.moveInto(plan.output, plan.replace);
}

} // namespace bundle_make
