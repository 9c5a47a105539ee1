#include "tools/bundle_make/bundle_writer.hpp"

#include "formats/plist_reader.hpp"
#include "formats/plist_writer.hpp"
#include "tools/bundle_make/failure_texts.hpp"
#include "tools/bundle_make/file_tree.hpp"
#include "tools/bundle_make/messages.hpp"
#include "tools/bundle_make/staging_folder.hpp"
#include "tools/bundle_make/stop_request.hpp"

#include <optional>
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

constexpr const char *kTraining = "training the start-up cache";

// Builds the bundle in its staging folder and moves it into place; `doing` names the
// step under way, for the report of a stop.
void writeStaged(const BundlePlan &plan, std::string &doing) {
    // A stop asked for during a step is seen at the latest when the next one begins.
    auto begin = [&doing](const char *step) {
        stopIfAsked(doing);
        doing = step;
    };
    doing = "making the folder beside the bundle";
    StagingFolder staging(plan.output);
    const fs::path contents = staging.path() / "Contents";
    fs::create_directories(contents / "MacOS");
    fs::create_directories(contents / "Java");
    fs::create_directories(contents / "Resources/en.lproj");

    begin("placing the launcher");
    placeLauncher(plan.launcher, contents / "MacOS" / plan.name);
    for (const NativeLibrary &library : plan.nativeLibraries)
        copyFile(library.source, contents / "MacOS" / library.name);
    begin("copying the jars");
    for (const PlacedFile &file : plan.javaFiles) {
        stopIfAsked(doing);
        copyFile(file.source, contents / "Java" / file.name);
    }
    if (plan.runtime) {
        fs::create_directories(contents / "PlugIns");
        if (plan.leanRuntime) {
            begin("making the lean runtime");
            fs::create_directories(contents / "PlugIns" / plan.runtime->name / "Contents");
            makeLeanRuntime(*plan.leanRuntime,
                            contents / "PlugIns" / plan.runtime->name / "Contents/Home");
        } else {
            begin(plan.linkRuntime ? "linking the runtime" : "copying the runtime");
            progress((plan.linkRuntime ? "mirroring the runtime " : "copying the runtime ") +
                     plan.runtime->folder.string());
            placeRuntime(*plan.runtime, contents / "PlugIns", plan.linkRuntime);
        }
    }

    begin("copying the resources");
    for (const PlacedResource &resource : plan.resources) {
        stopIfAsked(doing);
        const fs::path placed = contents / "Resources" / resource.name;
        if (fs::is_directory(resource.source))
            copyTree(resource.source, placed);
        else
            copyFile(resource.source, placed);
    }

    begin("writing the Info.plist");
    writeInfo(contents, plan.info);
    writeNewFile(contents / "Resources/en.lproj/Localizable.strings",
                 localizableStrings(plan.exactVersion));
    // The training run starts the finished bundle; then the Info.plist names its cache.
    if (plan.training) {
        begin(kTraining);
        writeInfo(contents, trainStagedBundle(*plan.training, staging.path(), plan.name, plan.info,
                                              [&contents](const formats::Dictionary &training) {
                                                  writeInfo(contents, training);
                                              }));
    }

    begin("moving the bundle into place");
    // From here on a stop waits until the bundle is in place (and an old one removed).
    staging.moveInto(plan.output, plan.replace);
}

} // namespace

void writeBundle(const BundlePlan &plan) {
    StopSignals stopSignals;
    std::string doing;
    try {
        writeStaged(plan, doing);
    } catch (...) {
        // The staging folder has been removed by now. A failure that follows a stop
        // (a call the signal interrupted) is reported as the stop.
        const std::optional<int> signal = stopSignal();
        if (!signal)
            throw;
        std::string more = "The half-made bundle was removed";
        more += plan.replace && fs::exists(fs::symlink_status(plan.output))
                    ? "; " + plan.output.string() + " is as it was."
                    : ".";
        if (plan.training && !plan.training->seconds && doing == kTraining)
            more += " A training run ends when the application does: give --training-seconds "
                    "for one that does not end by itself.";
        throw Stopped(*signal, doing, more);
    }
}

} // namespace bundle_make
