# cmake --install: the packager tools in bin/, the launcher they copy into bundles in
# lib/bundle-launcher/ (bundle-make finds it there from its own folder, so a moved or
# unpacked installation works as well), a manual page for each tool, the README, and
# the Mac signing script with its entitlements in share/bundle-launcher/macos/, so that
# bundles assembled on Linux can be signed on a Mac with the same files.
# --strip strips all three executables.
include(GNUInstallDirs)

set(BL_LAUNCHER_INSTALL_DIR lib/bundle-launcher)
install(TARGETS bundle-launcher RUNTIME DESTINATION ${BL_LAUNCHER_INSTALL_DIR})
if(TARGET bundle-make)
  install(TARGETS bundle-make bundle-inspect RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Where the installed bundle-make looks for the launcher, from its own folder.
  file(RELATIVE_PATH BL_LAUNCHER_FROM_BINDIR /${CMAKE_INSTALL_BINDIR}
       /${BL_LAUNCHER_INSTALL_DIR}/bundle-launcher)
  target_compile_definitions(bundle-make PRIVATE
    BL_INSTALLED_LAUNCHER="${BL_LAUNCHER_FROM_BINDIR}")
  # Made by the build from each tool's --help (tools/CMakeLists.txt), compressed.
  install(FILES ${CMAKE_BINARY_DIR}/man/bundle-make.1.gz ${CMAKE_BINARY_DIR}/man/bundle-inspect.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(PROGRAMS ${PROJECT_SOURCE_DIR}/packaging/macos/sign-bundle
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bundle-launcher/macos)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/macos/entitlements.plist
              ${PROJECT_SOURCE_DIR}/packaging/macos/entitlements-system-jdk.plist
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bundle-launcher/macos)
