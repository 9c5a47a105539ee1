# The warning flags of every target, the macOS provider's included: included right
# after project(), before any target is made. Warnings are errors only with
# BL_WERROR=ON, which tools/test (and so CI) turns on; a packager building a release
# with a newer compiler gets that compiler's new warnings as warnings, not a failed
# build.
option(BL_WERROR "Treat compiler warnings as errors" OFF)

set(BL_WARNING_FLAGS -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wimplicit-fallthrough
    $<$<COMPILE_LANGUAGE:CXX,OBJCXX>:-Wold-style-cast> $<$<COMPILE_LANGUAGE:CXX,OBJCXX>:-Wnon-virtual-dtor>)
if(BL_WERROR)
  list(APPEND BL_WARNING_FLAGS -Werror)
endif()
add_compile_options(${BL_WARNING_FLAGS})
