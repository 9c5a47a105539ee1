# The hardening Debian builds its packages with, for every program built here (the
# launcher and the packager tools): symbols bound when the program starts, so that
# the relocation table can be read-only from then on (-z now, with the -z relro the
# toolchain adds), and the checked forms of the C library's string and memory calls
# (_FORTIFY_SOURCE, which works only in an optimized build, so not in Debug and the
# sanitizers' build). Linux only: Apple's linker has no -z, and its SDK fortifies by
# itself. Included right after project(), before any target is made.
if(NOT APPLE)
  add_link_options(LINKER:-z,now LINKER:-z,relro)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
                      $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()
