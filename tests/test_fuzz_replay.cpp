// The fuzz targets' inputs replayed in the ordinary build: the corpus under
// tests/fuzz/corpus/ and every input that once failed, minimised by
// scripts/fuzz.sh into tests/fuzz/regressions/. An input that fails again
// stops the program with the invariant it broke, after its file is named.

#include "fuzz/fuzz_targets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Target {
    const char* name;
    void (*run)(std::string_view);
};

void PrintTo(const Target& target, std::ostream* os) { *os << target.name; }

class FuzzReplay : public ::testing::TestWithParam<Target> {};

// Every file under the target's directories, in a fixed order.
std::vector<fs::path> Inputs(const char* target, const char* kind)
{
    std::vector<fs::path> files;
    const fs::path dir = fs::path(UZORGRAD_FUZZ_DIR) / kind / target;
    if (fs::is_directory(dir))
        for (const fs::directory_entry& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    std::ranges::sort(files);
    return files;
}

void Replay(const Target& target, const std::vector<fs::path>& files)
{
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string input{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        ASSERT_TRUE(in.good() || in.eof()) << file;
        std::cerr << "[ replay   ] " << file.filename().string() << std::endl;
        target.run(input);
    }
}

} // namespace

TEST_P(FuzzReplay, RegressionsHold) { Replay(GetParam(), Inputs(GetParam().name, "regressions")); }

TEST_P(FuzzReplay, CorpusHolds)
{
    const std::vector<fs::path> corpus = Inputs(GetParam().name, "corpus");
    EXPECT_GE(corpus.size(), 20u) << "the corpus of " << GetParam().name << " is missing";
    Replay(GetParam(), corpus);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay,
                         ::testing::Values(Target{"lsystem_file", FuzzLSystemFile},
                                           Target{"lsystem_drawing", FuzzLSystemDrawing},
                                           Target{"export_options", FuzzExportOptions},
                                           Target{"share_link", FuzzShareLink}),
                         [](const auto& row) { return std::string(row.param.name); });
