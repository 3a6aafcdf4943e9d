// Which system of a text a cursor line stands for: the blocks the reading
// finds, good and faulty, and the block at each line.

#include "core/lsystem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Line 1 is a comment; the blocks begin on lines 2, 7, 10 and 14.
const char* const Text = R"(; two good systems around a faulty one and a stray word
Koch {
  Angle 6
  Axiom F
  F=F+F--F+F
}
Broken {
  Axiom F[
}
Square
{
  Angle 4 Axiom F
}
stray
)";

TEST(LSystemBlocks, EveryBlockWithWhatBecameOfIt)
{
    const LSystemFile file = ParseLSystems(Text, "t.l");
    ASSERT_EQ(file.Blocks.size(), 4u);
    const auto& b = file.Blocks;
    EXPECT_EQ(b[0].Name, "Koch");
    EXPECT_EQ(b[0].Where.Line, 2);
    EXPECT_EQ(file.Systems[static_cast<std::size_t>(b[0].System)].Name, "Koch");
    EXPECT_EQ(b[0].Error, -1);

    EXPECT_EQ(b[1].Name, "Broken");
    EXPECT_EQ(b[1].System, -1);
    ASSERT_GE(b[1].Error, 0);
    EXPECT_EQ(file.Errors[static_cast<std::size_t>(b[1].Error)].Where.Line, 7); // no Angle

    // A name whose '{' stands on the next line, and a fault in its block.
    EXPECT_EQ(b[2].Name, "Square");
    EXPECT_EQ(b[2].Where.Line, 10);
    ASSERT_GE(b[2].Error, 0);
    const LSystemError& more = file.Errors[static_cast<std::size_t>(b[2].Error)];
    EXPECT_EQ(more.Where.Line, 12);
    EXPECT_EQ(more.Where.Column, 11);

    EXPECT_EQ(b[3].Name, "stray"); // no '{' after it
    EXPECT_GE(b[3].Error, 0);
}

TEST(LSystemBlocks, LoneBraceIsAFaultyBlock)
{
    const LSystemFile file = ParseLSystems("{\n Angle 4\n Axiom F\n}\n", "t.l");
    ASSERT_EQ(file.Blocks.size(), 1u);
    EXPECT_EQ(file.Blocks[0].Name, "");
    EXPECT_EQ(file.Blocks[0].Error, 0);
}

TEST(LSystemBlocks, BlockAtLine)
{
    const LSystemFile file = ParseLSystems(Text, "t.l");
    // line -> the name of its block
    const std::pair<int, const char*> cases[] = {
        {1, "Koch"}, // above every block: the first
        {2, "Koch"},    {6, "Koch"},   {7, "Broken"}, {9, "Broken"}, {10, "Square"},
        {13, "Square"}, {14, "stray"}, {99, "stray"}, // below the last: the nearest above
    };
    for (const auto& [line, name] : cases) {
        const LSystemBlock* block = BlockAtLine(file, line);
        ASSERT_NE(block, nullptr) << line;
        EXPECT_EQ(block->Name, name) << "line " << line;
    }
    EXPECT_EQ(BlockAtLine(ParseLSystems("; nothing\n", "t.l"), 1), nullptr);
}

} // namespace
