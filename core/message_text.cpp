/*
 * Turns arbitrary bytes into one short, displayable line. The text is first split into pieces,
 * each a whole character or the escape for one, and only then cut, so a cut never falls inside a
 * UTF-8 sequence or an escape. The limit therefore counts pieces: an escape such as \x1b takes one
 * place of the 60 though it prints four characters.
 */
#include "core/message_text.h"

#include <cstdio>
#include <vector>

namespace {

// The code point of the well-formed UTF-8 sequence at the start of `text`, and
// its length; length 0 where the bytes are not one.
struct Decoded {
    char32_t code = 0;
    std::size_t length = 0;
};

// Needs a non-empty `text`, since the lead byte is read before the size is checked.
Decoded DecodeUtf8(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    // C0 and C1 could only start overlong forms, and F5 upwards only codes past 0x10FFFF, so
    // neither is accepted as a lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07u, least = 0x10000;
    } else {
        return {};
    }
    if (text.size() < length)
        return {};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u)
            return {};
        code = (code << 6) | (byte(i) & 0x3Fu);
    }
    // `least` rejects overlong forms: E0 80 80 decodes to 0, below 0x800. Surrogates are no
    // characters either.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {};
    return {code, length};
}

// Characters a terminal acts on, or that move or hide the text around them.
bool Unprintable(char32_t c)
{
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

// The text as printable pieces: a character each, or the escape that stands for it.
std::vector<std::string> Pieces(std::string_view text, std::size_t enough)
{
    std::vector<std::string> pieces;
    char escape[16];
    for (std::size_t i = 0; i < text.size() && pieces.size() < enough;) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (Unprintable(byte)) {
                std::snprintf(escape, sizeof escape, "\\x%02x", byte);
                pieces.emplace_back(escape);
            } else {
                pieces.emplace_back(1, text[i]);
            }
            ++i;
            continue;
        }
        const Decoded d = DecodeUtf8(text.substr(i));
        // Only one byte is consumed, so a valid character right after a stray byte is still found.
        if (d.length == 0) {
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            pieces.emplace_back(escape);
            ++i;
        } else if (Unprintable(d.code)) {
            std::snprintf(escape, sizeof escape, "\\u{%04x}", static_cast<unsigned>(d.code));
            pieces.emplace_back(escape);
            i += d.length;
        } else {
            pieces.emplace_back(text.substr(i, d.length));
            i += d.length;
        }
    }
    return pieces;
}

std::string Join(const std::vector<std::string>& pieces, std::size_t from, std::size_t to)
{
    std::string joined;
    for (std::size_t i = from; i < to; ++i)
        joined += pieces[i];
    return joined;
}

} // namespace

std::string Printable(std::string_view text, Cut cut)
{
    constexpr std::string_view Ellipsis = "\u2026";
    if (cut == Cut::AtEnd) {
        // One piece more than is shown is enough to tell whether anything was cut, however long
        // the text.
        const std::vector<std::string> pieces = Pieces(text, ShownCharacters + 1);
        if (pieces.size() <= ShownCharacters)
            return Join(pieces, 0, pieces.size());
        return Join(pieces, 0, ShownCharacters).append(Ellipsis);
    }
    // The end is needed here, so nothing may stop the split early: every piece uses at least one
    // byte, so there are never more than text.size().
    const std::vector<std::string> pieces = Pieces(text, text.size());
    if (pieces.size() <= ShownCharacters)
        return Join(pieces, 0, pieces.size());
    // A third for the beginning, the rest for the end with the file's name.
    const std::size_t head = ShownCharacters / 3;
    // With 60 shown, 20 and 40; there are at least 61 pieces here, so the two ranges cannot
    // overlap.
    const std::size_t tail = ShownCharacters - head;
    return Join(pieces, 0, head)
        .append(Ellipsis)
        .append(Join(pieces, pieces.size() - tail, pieces.size()));
}

std::string Quoted(std::string_view text, Cut cut)
{
    std::string quoted(1, '\'');
    // The quotes go on after the cut, so the closing one is always there.
    quoted.append(Printable(text, cut)).push_back('\'');
    return quoted;
}
