// Text from the command line or the file system, as a message shows it: on
// one line, with control characters (and the invisible ones that reorder or
// break a line) escaped as \xNN or \u{NNNN}, and cut to a sane length.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

// Characters kept of a long text; a cut one ends (or has in its middle) "…".
inline constexpr std::size_t ShownCharacters = 60;

enum class Cut {
    AtEnd,    // an argument: its beginning says what it was
    InMiddle, // a path: its beginning and its file name
};

std::string Printable(std::string_view text, Cut cut = Cut::AtEnd);
// The printable text in single quotes.
std::string Quoted(std::string_view text, Cut cut = Cut::AtEnd);
inline std::string QuotedPath(std::string_view path) { return Quoted(path, Cut::InMiddle); }

// ASCII letters in lower case, whatever the locale; every other byte as it is.
inline char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
inline std::string AsciiLower(std::string_view text)
{
    std::string s(text);
    std::ranges::transform(s, s.begin(), [](char c) { return AsciiLower(c); });
    return s;
}
