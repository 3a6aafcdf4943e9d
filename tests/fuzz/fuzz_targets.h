// The bodies of the coverage-guided fuzz targets. Each takes one input, runs
// it through a part of the program that reads what others wrote, and stops
// the program (a crash, to the fuzzer) when an invariant fails. libFuzzer
// calls them in the fuzz build (tests/fuzz/CMakeLists.txt, scripts/fuzz.sh);
// test_fuzz_replay replays the corpus and the inputs that once failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The `.l` reader and the counts of every system it loads.
void FuzzLSystemFile(std::string_view input);
// A whole drawing of one system on the Recorder. The first three bytes choose
// the system, the depth and the angle offset; the rest is the file.
void FuzzLSystemDrawing(std::string_view input);
// The exporter's command line, parsed and checked up to where it would draw.
// Arguments one a line; after a NUL, the text of the file every --lsystem
// option reads.
void FuzzExportOptions(std::string_view input);
// The reader of uzorgrad: links, and the link of every picture it reads.
void FuzzShareLink(std::string_view input);

// Says what failed, where, and aborts.
[[noreturn]] void FuzzFailure(const char* condition, const char* file, int line);

#define FUZZ_CHECK(condition)                                                                      \
    ((condition) ? static_cast<void>(0) : FuzzFailure(#condition, __FILE__, __LINE__))

// In the fuzz build, the entry point libFuzzer calls.
#ifdef UZORGRAD_LIBFUZZER
#define UZORGRAD_FUZZ_ENTRY(function)                                                              \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)              \
    {                                                                                              \
        function(std::string_view(reinterpret_cast<const char*>(data), size));                     \
        return 0;                                                                                  \
    }
#else
#define UZORGRAD_FUZZ_ENTRY(function)
#endif
