# The macOS build: the launcher with the Foundation and AppKit provider of
# platform/macos, as a universal binary (arm64 and x86_64) that runs from macOS 10.13
# on. Included by the top-level CMakeLists.txt on Apple right after project(),
# before any target is made, so that every target takes the architectures and the
# deployment target below. It defines bl_macos_provider, the provider, and names it in
# BL_PLATFORM_LIBRARY for the launcher to link.

# Both architectures unless the build names its own, e.g. -DCMAKE_OSX_ARCHITECTURES=arm64.
if(NOT CMAKE_OSX_ARCHITECTURES)
  set(CMAKE_OSX_ARCHITECTURES arm64 x86_64)
endif()

# 10.13 keeps the x86_64 slice running on the Macs that still carry Java 8 runtimes.
# One value serves both slices: the compiler and linker raise it to 11.0, the first
# macOS on Apple silicon, for the arm64 slice by themselves.
if(NOT CMAKE_OSX_DEPLOYMENT_TARGET)
  set(CMAKE_OSX_DEPLOYMENT_TARGET 10.13)
endif()

enable_language(OBJCXX)

file(GLOB BL_MACOS_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/macos/*.mm)
add_library(bl_macos_provider STATIC ${BL_MACOS_SOURCES})
target_link_libraries(bl_macos_provider PUBLIC bl_platform ${CMAKE_DL_LIBS}
  "-framework Foundation" "-framework AppKit")
set_target_properties(bl_macos_provider PROPERTIES
  OBJCXX_STANDARD 20 OBJCXX_STANDARD_REQUIRED ON OBJCXX_EXTENSIONS OFF)
# The provider manages its objects by hand (retain, release, NSAutoreleasePool).
target_compile_options(bl_macos_provider PRIVATE -fno-objc-arc)

# The executable that links the provider keeps its global symbols exported, so that a
# runtime finds main with dlsym(RTLD_DEFAULT, "main"); -export_dynamic keeps them under
# link-time optimisation as well (ENABLE_EXPORTS on the executable does the rest).
target_link_options(bl_macos_provider INTERFACE LINKER:-export_dynamic)

set(BL_PLATFORM_LIBRARY bl_macos_provider)
