// A seeded fuzz run: files made by mutating good and bad `.l` texts go
// through the reader, the counts and the turtle. Nothing may crash, hang or
// leak (the sanitizer build runs this too), every error must name a place,
// and whatever loads must draw exactly what the counts say.
//
// UZORGRAD_FUZZ_INPUTS sets the number of inputs (default 12,000) and
// UZORGRAD_FUZZ_SEED the seed.

#include "core/lsystem.h"
#include "core/lsystem_count.h"
#include "render/lsystem_turtle.h"
#include "render_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using test::RenderTest;

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint64_t FromEnvironment(const char* name, std::uint64_t fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::strtoull(value, nullptr, 10) : fallback;
}

// Characters that mean something to the reader or the turtle.
const std::string Alphabet =
    "FfDGM+-|![]\\/@IiQq.0123456789Cc<>{}=; \t\n\r\"XYxyAngleAxiom\x1A\xC3\xA9";

class Mutator {
public:
    explicit Mutator(std::uint64_t seed) : random_(seed) {}

    std::string Mutate(std::string text, const std::vector<std::string>& corpus)
    {
        const int edits = 1 + static_cast<int>(Below(8));
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = text.empty() ? 0 : Below(text.size() + 1);
            switch (Below(8)) {
            case 0: // a character of the alphabet, inserted
                text.insert(at, 1, Alphabet[Below(Alphabet.size())]);
                break;
            case 1: // a character changed to any byte but NUL
                if (at < text.size())
                    text[at] = static_cast<char>(1 + Below(255));
                break;
            case 2: // a run deleted
                if (at < text.size())
                    text.erase(at, 1 + Below(std::min<std::size_t>(16, text.size() - at)));
                break;
            case 3: { // a run repeated
                if (at >= text.size())
                    break;
                const std::string run = text.substr(at, 1 + Below(32));
                for (std::uint64_t k = Below(4); k > 0; --k)
                    text.insert(at, run);
                break;
            }
            case 4: { // a piece of another input spliced in
                const std::string& other = corpus[Below(corpus.size())];
                if (other.empty())
                    break;
                const std::size_t from = Below(other.size());
                text.insert(at, other.substr(from, 1 + Below(200)));
                break;
            }
            case 5: // a number made large
                text.insert(at, std::to_string(random_()));
                break;
            case 6: // brackets opened or closed in a row
                text.insert(at, std::string(1 + Below(40), Below(2) ? '[' : ']'));
                break;
            default: // letter case changed
                if (at < text.size() && std::isalpha(static_cast<unsigned char>(text[at])))
                    text[at] = static_cast<char>(text[at] ^ 0x20);
                break;
            }
        }
        return text.size() > 64 * 1024 ? text.substr(0, 64 * 1024) : text;
    }

    std::uint64_t Below(std::uint64_t n) { return n == 0 ? 0 : random_() % n; }

private:
    std::mt19937_64 random_;
};

// The largest drawing a fuzz input makes, in commands read.
constexpr std::uint64_t DrawingBudget = 3'000;

class LSystemFuzz : public RenderTest {};

} // namespace

TEST_F(LSystemFuzz, MutatedFilesLoadOrFailCleanlyAndDrawWhatTheyCount)
{
    std::vector<std::string> corpus = {
        ReadAll(UZORGRAD_SOURCE_DIR "/assets/lsystems/uzorgrad.l"),
        ReadAll(UZORGRAD_TEST_DATA "/classic_style.l"),
        "S {\nAngle 4\nAxiom F@IQ2[+F]C3>2<1F\\30/45|!F\nF=F[-F]@.5F\n}",
        "T\n{\nangle=5\naxiom=X\nX=F-[[X]+X]\nX=+F[+FX]-X\nF=FF\n}",
        "W {\nAngle 16\nAxiom \\90X\nX(2)=F[+X]F[-X]X\nX(0.5)=F-X\nX(0)=GG\nF=FF\n}",
    };
    for (const std::string& seed : corpus)
        ASSERT_FALSE(seed.empty()) << "a seed file is missing";

    const std::uint64_t inputs = FromEnvironment("UZORGRAD_FUZZ_INPUTS", 12'000);
    const std::uint64_t seed = FromEnvironment("UZORGRAD_FUZZ_SEED", 20240518);
    Mutator mutator(seed);
    const std::string scratch =
        (std::filesystem::temp_directory_path() /
         ("uzorgrad-fuzz-" + std::to_string(seed) + "-" + std::to_string(getpid()) + ".l"))
            .string();

    std::uint64_t systemsLoaded = 0;
    std::uint64_t systemsDrawn = 0;
    std::uint64_t errors = 0;
    for (std::uint64_t n = 0; n < inputs; ++n) {
        const std::string& base = corpus[mutator.Below(corpus.size())];
        const std::string text = mutator.Mutate(base, corpus);
        SCOPED_TRACE("input " + std::to_string(n) + " of seed " + std::to_string(seed));

        // Every hundredth input goes through a file, the reader's checks included.
        LSystemFile file;
        if (n % 100 == 0) {
            std::ofstream(scratch, std::ios::binary) << text;
            file = ReadLSystemFile(scratch);
        } else {
            file = ParseLSystems(text, "fuzz.l");
        }
        errors += file.Errors.size();
        for (const LSystemError& e : file.Errors) {
            ASSERT_FALSE(e.Message.empty());
            ASSERT_GE(e.Where.Line, 0);
            if (e.Where.Line > 0) {
                ASSERT_GE(e.Where.Column, 1);
            }
        }
        systemsLoaded += file.Systems.size();

        // Draw a few of the systems at the deepest depth within the budget.
        for (std::size_t i = 0; i < file.Systems.size() && i < 3; ++i) {
            const LSystem& system = file.Systems[mutator.Below(file.Systems.size())];
            ASSERT_GE(system.DeepestDepth, 1);
            ASSERT_GT(system.AngleDivisor, 0);
            int depth = 0;
            while (depth < system.DeepestDepth && CountCommands(system, depth + 1) <= DrawingBudget)
                ++depth;
            if (depth == 0)
                continue;
            DrawState.Depth = depth;
            DrawState.AngleOffset = static_cast<double>(mutator.Below(181)) - 90.0;
            TurtleStats measured;
            const TurtleBounds bounds = MeasureLSystem(system, &measured);
            const TurtlePlacement fit = FitTurtle(bounds, -2.0, 2.0, -1.3, 2.0, 0.05);
            ASSERT_TRUE(std::isfinite(fit.Scale) && fit.Scale > 0.0);
            recorder.ClearRecording();
            const TurtleStats drawn = DrawLSystem(system, fit);
            ++systemsDrawn;
            if (system.HasChance()) { // the counts bound every variant
                ASSERT_LE(drawn.Commands, CountCommands(system, depth));
                ASSERT_LE(drawn.Segments, CountSegments(system, depth));
            } else {
                ASSERT_EQ(drawn.Commands, CountCommands(system, depth));
                ASSERT_EQ(drawn.Segments, CountSegments(system, depth));
            }
            ASSERT_EQ(measured.Commands, drawn.Commands);
            ASSERT_EQ(drawn.Pushes, drawn.Pops);
            ASSERT_FALSE(recorder.BeginEndMismatch());
            for (const RecordedPrimitive& p : recorder.Primitives())
                for (const Vec2& v : p.vertices)
                    ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
        }
    }
    std::filesystem::remove(scratch);

    std::ostringstream summary;
    summary << inputs << " inputs from seed " << seed << ": " << systemsLoaded
            << " systems loaded, " << systemsDrawn << " drawn, " << errors << " errors reported";
    std::cout << "[ fuzz     ] " << summary.str() << "\n";
    RecordProperty("inputs", std::to_string(inputs));
    EXPECT_GT(systemsDrawn, inputs / 4) << summary.str();
    EXPECT_GT(errors, inputs / 4) << summary.str();
}
