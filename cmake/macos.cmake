# The macOS build: the launcher with the Foundation and AppKit provider of
# platform/macos. Included by the top-level CMakeLists.txt on Apple right after
# project(), before any target is made; the architectures and the deployment target
# are set at the top of that file, before project(). It defines bl_macos_provider, the
# provider, and names it in BL_PLATFORM_LIBRARY for the launcher to link.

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
