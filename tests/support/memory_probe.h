// Allocation counting and failure injection through the memory manager. Both
// mean something only when the process's global new reaches the manager,
// which sanitizer and memcheck runs replace: tests then skip themselves.
// Free of any test framework (the soak uses it); VORKEL_REQUIRE_BINDING is for
// GoogleTest files.
#pragma once

#include <shw32.h>

namespace vorkel::test {

inline bool binding_reaches_manager()
{
    const long before = Shw32LiveBlocks();
    // Stored through a volatile pointer so the pair cannot be elided.
    int* volatile probe = new int(7);
    const bool counted = Shw32LiveBlocks() == before + 1;
    delete probe;
    return counted;
}

#define VORKEL_REQUIRE_BINDING()                                                                                       \
  do {                                                                                                                 \
    if (!::vorkel::test::binding_reaches_manager())                                                                    \
      GTEST_SKIP() << "global new does not reach the memory manager here (sanitizer or memcheck run)";                 \
  } while (0)

// Makes allocations fail after the next n for as long as it lives.
class fail_after {
public:
    explicit fail_after(long n) { Shw32FailAfter(n); }
    ~fail_after() { Shw32FailAfter(-1); }
    fail_after(const fail_after&) = delete;
    fail_after& operator=(const fail_after&) = delete;
};

} // namespace vorkel::test
