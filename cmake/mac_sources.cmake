# What the Mac build leaves out of the shared layers, in one place for the top-level
# CMakeLists.txt and for tools/check-macos-provider: the child-process runner (the Mac
# provider runs its tools with NSTask), the libplist and strings-file readers
# (Foundation reads property lists and strings files on a Mac) and what only the
# packager tools use (jar manifests, argument files), which are not built there. The
# Linux provider, platform/posix/, is never part of it.
set(BL_MAC_LEFT_OUT_REGEX
    "(^|/)(sys/child_process|formats/(plist_reader|plist_writer|strings_file|jar_manifest|argument_file))\\.cpp$")

# Run as a script, it writes the portable C++ sources the Mac build compiles into a
# file, one a line, relative to the source folder:
#   cmake -DBL_SOURCE_DIR=. -DBL_OUTPUT=list.txt -P cmake/mac_sources.cmake
if(CMAKE_SCRIPT_MODE_FILE)
  get_filename_component(BL_SOURCE_DIR "${BL_SOURCE_DIR}" ABSOLUTE)
  file(GLOB_RECURSE sources RELATIVE ${BL_SOURCE_DIR}
       ${BL_SOURCE_DIR}/sys/*.cpp ${BL_SOURCE_DIR}/formats/*.cpp
       ${BL_SOURCE_DIR}/platform/*.cpp ${BL_SOURCE_DIR}/core/*.cpp
       ${BL_SOURCE_DIR}/runtime/*.cpp ${BL_SOURCE_DIR}/command/*.cpp
       ${BL_SOURCE_DIR}/launcher/*.cpp)
  list(FILTER sources EXCLUDE REGEX "^platform/posix/")
  list(FILTER sources EXCLUDE REGEX "${BL_MAC_LEFT_OUT_REGEX}")
  list(SORT sources)
  list(JOIN sources "\n" text)
  file(WRITE ${BL_OUTPUT} "${text}\n")
endif()
