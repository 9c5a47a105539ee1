# cpack -G DEB: a Debian package of what cmake --install installs, under /usr and
# stripped. Its dependencies come from dpkg-shlibdeps (libc6, libplist3, libstdc++6 for
# the tools) when dpkg-dev is there with the file utility (CPack runs file on each
# binary before dpkg-shlibdeps), else from the list below; a JDK is only suggested,
# since a bundle may carry its own runtime.
set(CPACK_GENERATOR DEB)
# The package's maintainer, as Debian's tools take it: -DBL_PACKAGE_MAINTAINER="Name
# <address>", else DEBFULLNAME and DEBEMAIL from the environment, else the project's
# own address.
set(BL_PACKAGE_MAINTAINER "" CACHE STRING "The Debian package's Maintainer: Name <address>")
if(NOT BL_PACKAGE_MAINTAINER)
  if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
    set(BL_PACKAGE_MAINTAINER "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  else()
    set(BL_PACKAGE_MAINTAINER "bundle-launcher developers <bundle-launcher@example.org>")
  endif()
endif()
# The changelog (compressed, as Debian installs it) and the copyright file, in
# share/doc/bundle-launcher.
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in
               ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in
               ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)
find_program(BL_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.gz
  COMMAND ${BL_GZIP} -9nkf ${PROJECT_BINARY_DIR}/debian/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog
  COMMENT "Compressing the Debian changelog")
add_custom_target(debian_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.gz ${PROJECT_BINARY_DIR}/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(CPACK_PACKAGE_NAME bundle-launcher)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${BL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "native launcher of application bundles whose application is written for Java")
# Lines of at most 80 characters, as a Debian description's are.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "bundle-make makes an application bundle around a Java application in one\n"
  "command, with the launcher as its executable, the jars, and a copy of a Java\n"
  "runtime or a lean one made with jlink. bundle-inspect shows what a bundle\n"
  "would launch, and what is wrong with it, without launching it.")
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
