// Marks the audio callback for clang's realtime sanitizer: in a sanitized build any allocation,
// lock or system call made while it runs is reported. Elsewhere the mark is empty.
#pragma once

#if defined(__clang__) && defined(TAMBORELL_REALTIME_SANITIZER)
 #define TAMBORELL_NONBLOCKING [[clang::nonblocking]]
#else
 #define TAMBORELL_NONBLOCKING
#endif
