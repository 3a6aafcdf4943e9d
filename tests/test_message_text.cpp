// The text of messages, shared by the viewer and the exporter: what of an
// argument or a path reaches the terminal, escaped and cut short.

#include "core/message_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// `in` goes to Printable and `out` is the exact text expected back; `name` labels the test and its
// failures.
struct Row {
    const char* name;
    std::string in, out;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Row's namespace;
// otherwise a failure prints the struct in a generic form.
void PrintTo(const Row& r, std::ostream* out) { *out << r.name; }

class PrintableTest : public testing::TestWithParam<Row> {};

TEST_P(PrintableTest, Escapes) { EXPECT_EQ(Printable(GetParam().in), GetParam().out); }

// Valid but unprintable characters beyond ASCII appear by code point: e2 80 ae decodes to 202e.
// Bytes that form no valid UTF-8 appear one by one. Some literals are split because a hex escape
// swallows any hex digits after it, such as the f of "fdp".
INSTANTIATE_TEST_SUITE_P(
    Rows, PrintableTest,
    testing::Values(Row{"plain", "fern.l", "fern.l"}, Row{"Cyrillic", "Узорград", "Узорград"},
                    Row{"terminal control", "\x1b[2J", "\\x1b[2J"},
                    Row{"tab, newline, return, delete", "a\tb\nc\rd\x7f",
                        "a\\x09b\\x0ac\\x0dd\\x7f"},
                    Row{"C1 CSI in UTF-8",
                        "\xc2\x9b"
                        "31m",
                        "\\u{009b}31m"},
                    Row{"right-to-left override",
                        "abc\xe2\x80\xae"
                        "fdp.exe",
                        "abc\\u{202e}fdp.exe"},
                    Row{"line separator",
                        "a\xe2\x80\xa8"
                        "b",
                        "a\\u{2028}b"},
                    Row{"byte order mark",
                        "\xef\xbb\xbf"
                        "x",
                        "\\u{feff}x"},
                    Row{"no UTF-8", "\xff\xfe", "\\xff\\xfe"},
                    Row{"cut inside a character", "ab\xd0", "ab\\xd0"},
                    Row{"over-long slash", "\xc0\xaf", "\\xc0\\xaf"},
                    Row{"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
                    Row{"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"}),
    [](const testing::TestParamInfo<Row>& row) {
        // GoogleTest accepts only letters, digits and underscores here, and names must stay unique
        // after the replacement: "no UTF-8" becomes "no_UTF_8".
        std::string name = row.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// `times` counts pieces, not bytes: 70 of the two-byte "ж" make 140 bytes.
std::string Repeat(std::string_view piece, std::size_t times)
{
    std::string s;
    for (std::size_t i = 0; i < times; ++i)
        s += piece;
    return s;
}

TEST(Printable, CutsArgumentsAtTheEnd)
{
    // Text exactly at the limit gets no ellipsis.
    EXPECT_EQ(Printable(Repeat("a", ShownCharacters)), Repeat("a", ShownCharacters));
    // The ellipsis comes on top of the limit. The 70-character inputs below are cut only while
    // ShownCharacters is under 70.
    EXPECT_EQ(Printable(Repeat("a", 120 * 1024)), Repeat("a", ShownCharacters) + "\u2026");
    // Characters are counted, not bytes, and none is split.
    EXPECT_EQ(Printable(Repeat("ж", 70)), Repeat("ж", ShownCharacters) + "\u2026");
    // An escape stands for one character.
    EXPECT_EQ(Printable(Repeat("\x1b", 70)), Repeat("\\x1b", ShownCharacters) + "\u2026");
}

TEST(Printable, CutsPathsInTheMiddle)
{
    // 1 + 100 + 12 = 113 characters, which must exceed the limit for a cut to happen.
    const std::string path = "/" + Repeat("d", 100) + "/picture.png";
    const std::string shown = Printable(path, Cut::InMiddle);
    // The slash counts towards the head, hence the - 1; matching the ellipsis too fixes the head
    // at exactly a third of the limit, rounded down.
    EXPECT_TRUE(shown.starts_with("/" + Repeat("d", ShownCharacters / 3 - 1) + "\u2026")) << shown;
    EXPECT_TRUE(shown.ends_with("/picture.png")) << shown; // the file's name stays whole
    EXPECT_EQ(Quoted("a\nb"), "'a\\x0ab'");
}

} // namespace
