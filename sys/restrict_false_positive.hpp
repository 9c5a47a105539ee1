// GCC 12 at -O3 reports -Wrestrict inside libstdc++ where a string literal is put into
// a string ("/" + text() + "/", result = "."): after inlining it sees a memcpy whose
// source and destination may overlap, on a path that cannot run (GCC bug 105329).
// These two macros turn that one warning off around a statement GCC misreads; other
// compilers, which do not know the warning, see nothing.
#pragma once

#if defined(__GNUC__) && !defined(__clang__)
#define BL_RESTRICT_FALSE_POSITIVE_BEGIN                                                           \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define BL_RESTRICT_FALSE_POSITIVE_END _Pragma("GCC diagnostic pop")
#else
#define BL_RESTRICT_FALSE_POSITIVE_BEGIN
#define BL_RESTRICT_FALSE_POSITIVE_END
#endif
