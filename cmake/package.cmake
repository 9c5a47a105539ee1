# cpack -G DEB: a Debian package of what cmake --install installs, under /usr and
# stripped. Its dependencies come from dpkg-shlibdeps (libc6, libplist3, libstdc++6 for
# the tools) when dpkg-dev is there with the file utility (CPack runs file on each
# binary before dpkg-shlibdeps), else from the list below; a JDK is only suggested,
# since a bundle may carry its own runtime.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bundle-launcher)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "bundle-launcher developers <bundle-launcher@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "native launcher of application bundles whose application is written for Java")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "bundle-make makes an application bundle around a Java application in one command, "
  "with the launcher as its executable. bundle-inspect shows what a bundle would "
  "launch without launching it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
find_program(BL_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(BL_FILE_UTILITY file)
if(BL_DPKG_SHLIBDEPS AND BL_FILE_UTILITY)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libplist3, libstdc++6")
endif()
# bundle-make strips the launcher it puts in a bundle with binutils' strip.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS binutils)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "openjdk-17-jdk-headless | default-jdk-headless | java-sdk-headless")
include(CPack)
