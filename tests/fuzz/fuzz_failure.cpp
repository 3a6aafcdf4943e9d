/*
 * Prints a failed FUZZ_CHECK to stderr, then ends the process.
 */
#include "fuzz_targets.h"

#include <cstdio>
#include <cstdlib>

void FuzzFailure(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: invariant failed: %s\n", file, line, condition);
    // abort() need not flush open streams, so the message goes out first.
    std::fflush(stderr);
    std::abort();
}
