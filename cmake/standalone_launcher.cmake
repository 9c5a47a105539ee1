# The Linux launcher as it goes into bundles: it starts on a base system, which has
# the C runtime but neither the C++ runtime of this compiler nor libplist.
#   - the C++ runtime is linked in (-static-libstdc++); under the sanitizers it stays
#     shared, where their interceptors expect it;
#   - libplist, which Debian ships only as a shared library, is found through $ORIGIN:
#     bundle-make puts a copy beside the launcher in Contents/MacOS;
#   - only the symbols of the dynamic list are exported (main, which a runtime looks up
#     with dlsym), not every symbol, and the linker drops every function and object
#     nothing uses, so the launcher's own code stays small;
#   - a shared library is needed only when the launcher uses it (--as-needed): the
#     libraries below it bring zlib for the packager tools' jar reader, which the
#     launcher never calls.
function(bl_link_standalone_launcher target dynamic_list)
  target_link_options(${target} PRIVATE LINKER:--gc-sections LINKER:--as-needed
                     LINKER:--dynamic-list=${dynamic_list})
  if(NOT BL_SANITIZE)
    target_link_options(${target} PRIVATE -static-libstdc++)
  endif()
  set_target_properties(${target} PROPERTIES
    ENABLE_EXPORTS OFF
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN"
    LINK_DEPENDS ${dynamic_list})
endfunction()

bl_link_standalone_launcher(bundle-launcher ${CMAKE_CURRENT_LIST_DIR}/launcher.dynamic-list)
