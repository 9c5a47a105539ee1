// The one plain record a launch fills step by step. Each step reads what earlier
// steps left here and adds its own values. The record lives until `launch` returns;
// the C strings handed to JLI_Launch point into it.
#pragma once

#include "formats/value.hpp"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace core {

// int JLI_Launch(int, char **, int, const char **, int, const char **, const char *,
//                const char *, const char *, const char *, jboolean, jboolean,
//                jboolean, jint)
using JLILaunchFunction = int (*)(int argc, char **argv, int jargc, const char **jargv,
                                  int appclassc, const char **appclassv, const char *fullversion,
                                  const char *dotversion, const char *pname, const char *lname,
                                  unsigned char javaargs, unsigned char cpwildcard,
                                  unsigned char javaw, int ergo);

// Where an entry comes from, recorded by the step that adds the entry, so that a
// tool can show it without working it out again.
struct EntrySource {
    std::string kind;   // "command name", "system property", "option", "default option",
                        // "main class", "argument" or "program argument"
    std::string detail; // what gave it: "JVMOptions", "JNLP mode", "library path", …
    // The entry as written, when "$APP_ROOT" or "$JVM_RUNTIME" was replaced in it.
    std::optional<std::string> written;
};

// One entry of the record's lists: its text and where it comes from, held together
// so that a step cannot add or drop one without the other.
struct Entry {
    std::string text;
    EntrySource source;
};

struct LaunchState {
    // Handed in by main.
    char *commandName = nullptr;
    int progargc = 0;
    char **progargv = nullptr;

    // The bundle's configuration.
    formats::Dictionary info;
    std::string bundlePath;

    // The debug flag.
    bool isDebugging = false;

    // The working directory.
    std::string workingDirectory;

    // Runtime selection and loading.
    std::optional<std::string> jvmRuntime; // the JVMRuntime value
    std::optional<std::string> jvmRequired;
    bool exactVersion = false;
    bool jrePreferred = false;
    bool jdkPreferred = false;
    bool jnlpMode = false;
    std::optional<std::string> jnlpFileName; // the JVMJNLPLauncher value
    std::optional<std::string> runtimePath;
    std::optional<std::string> dylibPath;
    // The home of the runtime whose library was found: the folder that holds the
    // library's lib folder (Contents/Home, or Contents/Home/jre for a Java 8 JDK).
    std::optional<std::string> runtimeHome;
    bool runtimeLocated = false; // the source was read and searched; the load comes next
    void *libraryHandle = nullptr;
    JLILaunchFunction jliLaunch = nullptr;

    // Class path and library path.
    std::string javaDirectory;
    std::optional<std::string> classPath;
    std::vector<Entry> systemArguments;

    // Options, default options, arguments, main class.
    // The texts as given: "$APP_ROOT" and "$JVM_RUNTIME" are replaced only in the
    // argument vector.
    std::vector<Entry> options;
    std::vector<Entry> defaultOptions;
    // Why a start-up cache that `options` named was left out, one sentence each.
    std::vector<std::string> startupCachesLeftOut;
    std::vector<Entry> arguments;
    std::optional<Entry> mainClass;
    std::optional<std::string> jarLauncher;

    // JNLP mode's class path and private copy of the JNLP file.
    std::optional<std::string> appClassPath;
    std::optional<std::string> jnlpCopyPath;

    // The filtered working copy of the program arguments (same pointers).
    std::vector<char *> programArguments;

    // The argument vector and the storage of the entries it copies. The
    // vector's argc entries are followed by one null pointer that argc does not count:
    // the runtime may hand the vector to execv, which needs it. `argumentEntries`
    // holds the same argc entries as texts, each with its source; both are filled
    // together, one entry at a time.
    std::deque<std::string> vectorStorage;
    std::vector<char *> argumentVector;
    std::vector<Entry> argumentEntries;
    int argumentCount() const { return static_cast<int>(argumentVector.size()) - 1; }
};

} // namespace core
