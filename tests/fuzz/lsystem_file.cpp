// The `.l` reader on any text: every fault has a place within the text and a
// printable message; every system that loads is well formed, and its counts
// agree with each other and with the depth it allows; the alternatives of
// weighted rules have weights above 0 that add up, and every key chooses one.

#include "fuzz_targets.h"

#include "core/lsystem.h"
#include "core/lsystem_count.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Lines as the reader counts them: CR LF, CR and LF each end one.
int LineCount(std::string_view text)
{
    int lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        if (text[i] == '\r' || text[i] == '\n')
            ++lines;
    }
    return lines;
}

bool Printable(const std::string& message)
{
    return std::ranges::none_of(message, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

void CheckCommands(const CommandString& commands)
{
    int nesting = 0;
    for (const TurtleCommand& c : commands) {
        FUZZ_CHECK(std::isfinite(c.Value));
        switch (c.Op) {
        case TurtleOp::Push:
            ++nesting;
            FUZZ_CHECK(nesting <= MaxBracketNesting);
            break;
        case TurtleOp::Pop:
            --nesting;
            FUZZ_CHECK(nesting >= 0);
            break;
        case TurtleOp::ScaleStep: FUZZ_CHECK(c.Value > 0.0); break;
        case TurtleOp::SetColor:
        case TurtleOp::ColorDown:
        case TurtleOp::ColorUp:
            FUZZ_CHECK(c.Value >= 0.0 && c.Value < LSystemPaletteSize &&
                       c.Value == std::floor(c.Value));
            break;
        default: break;
        }
    }
    FUZZ_CHECK(nesting == 0);
}

void CheckSystem(const LSystemFile& file, const LSystem& system)
{
    FUZZ_CHECK(!system.Name.empty());
    FUZZ_CHECK(file.Find(system.Name) == &system);
    FUZZ_CHECK(system.AngleDivisor > 0);
    FUZZ_CHECK(std::isfinite(system.TurnDegrees()));
    CheckCommands(system.Axiom);
    for (const CommandString& rule : system.Rules)
        CheckCommands(rule);
    for (int symbol = 0; symbol < 256; ++symbol)
        if (system.HasRule(static_cast<unsigned char>(symbol))) {
            FUZZ_CHECK(symbol < 128);
            FUZZ_CHECK(system.RuleIndex[symbol] < system.Rules.size());
        }
    FUZZ_CHECK(system.Chances.size() <= system.Rules.size());
    for (std::size_t r = 0; r < system.Chances.size(); ++r) {
        const RuleChance& chance = system.Chances[r];
        if (chance.Alternatives.empty())
            continue;
        FUZZ_CHECK(chance.Alternatives.size() >= 2);
        FUZZ_CHECK(chance.Weights.size() == chance.Alternatives.size() &&
                   chance.Bounds.size() == chance.Alternatives.size());
        double sum = 0.0;
        for (std::size_t k = 0; k < chance.Weights.size(); ++k) {
            FUZZ_CHECK(chance.Weights[k] > 0.0 && std::isfinite(chance.Weights[k]));
            sum += chance.Weights[k];
            FUZZ_CHECK(chance.Bounds[k] == sum);
            CheckCommands(chance.Alternatives[k]);
        }
        FUZZ_CHECK(chance.Total == sum && std::isfinite(sum));
        FUZZ_CHECK(system.Rules[r].size() == chance.Alternatives.front().size());
        for (const std::uint64_t key :
             {std::uint64_t{0}, ~std::uint64_t{0}, std::uint64_t{1} << 63})
            FUZZ_CHECK(chance.Choose(key) < chance.Alternatives.size());
    }

    // The deepest depth is the last one within the limit.
    const int within = DeepestDepthWithin(system, MaxCommandsPerDrawing);
    FUZZ_CHECK(within >= 0 && within <= MaxRewritings);
    FUZZ_CHECK(system.DeepestDepth == std::max(1, within));
    if (within > 0)
        FUZZ_CHECK(CountCommands(system, within) <= MaxCommandsPerDrawing);
    if (within < MaxRewritings)
        FUZZ_CHECK(CountCommands(system, within + 1) > MaxCommandsPerDrawing);

    // A deeper drawing reads every command of a shallower one, and draws at
    // most one segment per command.
    std::uint64_t commands = 0;
    for (int depth = 0; depth <= std::min(system.DeepestDepth + 1, 12); ++depth) {
        const std::uint64_t deeper = CountCommands(system, depth);
        FUZZ_CHECK(deeper >= commands);
        FUZZ_CHECK(CountSegments(system, depth) <= deeper);
        commands = deeper;
    }
}

} // namespace

void FuzzLSystemFile(std::string_view input)
{
    const LSystemFile file = ParseLSystems(input, "fuzz.l");
    const int lines = LineCount(input);
    for (const LSystemError& e : file.Errors) {
        FUZZ_CHECK(!e.Message.empty());
        FUZZ_CHECK(e.Where.Line >= 0 && e.Where.Line <= lines);
        if (e.Where.Line > 0)
            FUZZ_CHECK(e.Where.Column >= 1 &&
                       static_cast<std::size_t>(e.Where.Column) <= input.size() + 1);
        FUZZ_CHECK(Printable(e.Text()));
    }
    FUZZ_CHECK(!file.Systems.empty() || !file.Errors.empty());
    for (const LSystem& system : file.Systems)
        CheckSystem(file, system);
}

UZORGRAD_FUZZ_ENTRY(FuzzLSystemFile)
