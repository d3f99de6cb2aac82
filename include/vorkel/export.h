// The export macro of the library: dllexport while the library itself is built,
// dllimport for its users on Windows, default visibility elsewhere (the rest of
// the library is built hidden).
#pragma once

#if defined(_WIN32) || defined(__CYGWIN__)
#  if defined(VORKEL_BUILDING)
#    define VORKEL_API __declspec(dllexport)
#  else
#    define VORKEL_API __declspec(dllimport)
#  endif
#else
#  define VORKEL_API __attribute__((visibility("default")))
#endif

// Inline members of an exported class: still exported from the library (the
// build hides inline functions by default, and Windows exports them with the class).
#if defined(_WIN32) || defined(__CYGWIN__)
#  define VORKEL_INLINE_API
#else
#  define VORKEL_INLINE_API __attribute__((visibility("default")))
#endif
