// What the jars' manifests name in their Class-Path, followed through the chain as the
// JVM follows it: each entry is in the bundle, on this machine but not given, or
// nowhere. A jar that names a bundled one by a system path (Debian's jars name
// /usr/share/java/...) makes the JVM open that system copy right after it, ahead of
// the bundled copy further on; the class path order returned puts every bundled jar
// before the jars that name it so, so that the bundled copy wins on every machine.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bundle_make {

struct BundledJar {
    std::filesystem::path source;
    std::string name; // in Contents/Java
};

struct JarDependencies {
    // The bundled jars' names, in the order the class path takes them: as given,
    // except that a jar named by a system path comes before the jars that name it.
    std::vector<std::string> classPathOrder;
    // What may be missing wherever the bundle runs: entries found nowhere, folders,
    // a system copy a JAR launcher's class path cannot put behind the bundled one.
    std::vector<std::string> warnings;
};

// `jars` in the order given; `jarLauncher` the JAR launcher's name among them when the
// class path is that jar alone; `mainJar` the one that holds the main class; `leftOut`
// the names or paths of jars the packager leaves out on purpose. Throws UsageError for
// a jar that is no zip file and, listing them all with the --jar to add, for the jars
// the main jar's manifest names that are on this machine but were not given; those
// that jars further down the chain name are a warning.
JarDependencies checkJarDependencies(const std::vector<BundledJar> &jars,
                                     const std::optional<std::string> &jarLauncher,
                                     const std::optional<std::string> &mainJar,
                                     const std::vector<std::string> &leftOut);

} // namespace bundle_make
