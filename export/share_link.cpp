// Links: the reader, the writer, and the picture of a drawing context.
//
//   Pieces: base64url, percent-encoding, numbers, zlib
//   Reading: the fields one by one, each checked
//   Writing
//   The drawing context

#include "share_link.h"

#include "core/message_text.h"
#include "render/drawing_context.h"
#include "render/fractals.h"
#include "render/lsystem_view.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace {

// Thrown from any depth of the reader and caught only in ReadLink, which copies its parts into the
// LinkReading. The version stays 0 except for a link of a later version.
struct Refusal {
    LinkFault fault;
    std::string message;
    int version = 0;
};

// Marked noreturn, so a function may end in a call to it without returning a value.
[[noreturn]] void Refuse(LinkFault fault, std::string message)
{
    throw Refusal{fault, std::move(message)};
}

// ---- Pieces: base64url, percent-encoding, numbers, zlib --------------------------

constexpr std::string_view Base64Url =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Three bytes become four digits of six bits. One or two bytes left over become two or three
// digits with zero bits at the end and no padding: the byte 0x41 is 010000 and 01 plus four zeros,
// which gives QQ.
std::string EncodeBase64Url(std::string_view bytes)
{
    std::string out;
    // The exact length: 1, 2 and 3 bytes give 2, 3 and 4 digits.
    out.reserve((bytes.size() * 4 + 2) / 3);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Unsigned first: where char is signed, a byte from 0x80 up would shift to a negative
        // index.
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        const auto c = static_cast<unsigned char>(bytes[i + 2]);
        out += Base64Url[a >> 2];
        out += Base64Url[((a & 3) << 4) | (b >> 4)];
        out += Base64Url[((b & 15) << 2) | (c >> 6)];
        out += Base64Url[c & 63];
    }
    if (i + 1 == bytes.size()) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        out += Base64Url[a >> 2];
        out += Base64Url[(a & 3) << 4];
    } else if (i + 2 == bytes.size()) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        out += Base64Url[a >> 2];
        out += Base64Url[((a & 3) << 4) | (b >> 4)];
        out += Base64Url[(b & 15) << 2];
    }
    return out;
}

// Unpadded base64url, its unused bits zero; nothing for anything else.
std::optional<std::string> DecodeBase64Url(std::string_view text)
{
    // One digit beyond a group of four carries six bits, too few for a byte, so no encoder writes
    // such a length.
    if (text.size() % 4 == 1)
        return std::nullopt;
    std::string out;
    out.reserve(text.size() * 3 / 4);
    unsigned bits = 0;
    int held = 0;
    for (const char c : text) {
        const std::size_t digit = Base64Url.find(c);
        if (digit == std::string_view::npos)
            return std::nullopt;
        // Old digits fall off the top of the unsigned word harmlessly, since at most the lowest 12
        // bits are still needed.
        bits = (bits << 6) | static_cast<unsigned>(digit);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out += static_cast<char>((bits >> held) & 0xFF);
        }
    }
    // QQ decodes to the byte 0x41 with four zero bits left over. QR would give the same byte with
    // a leftover bit set, so it is refused.
    if ((bits & ((1u << held) - 1)) != 0)
        return std::nullopt; // one text, one reading
    return out;
}

// The characters a URI may hold unescaped. Plain ranges are used because the answer must not
// change with the locale.
bool Unreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Works byte by byte, so a letter of two bytes in UTF-8 becomes two escapes: é is written %C3%A9.
std::string PercentEncode(std::string_view text)
{
    static constexpr std::string_view hex = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        if (Unreserved(c)) {
            out += c;
        } else {
            const auto u = static_cast<unsigned char>(c);
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The strict inverse of PercentEncode, except that it takes hex digits in either case. A bare
// character that PercentEncode would have escaped is refused, not passed through.
std::optional<std::string> PercentDecode(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // Both digits must lie inside the text, so "%4" at the end fails. A bad high digit
            // makes low -1 as well, which is why testing low is enough.
            const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
            const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
            if (low < 0)
                return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            // Skips the two digits; the loop's own step passes the percent sign.
            i += 2;
        } else if (Unreserved(text[i])) {
            out += text[i];
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// The shortest text that reads back as the very same number.
template <typename Number>
std::string NumberText(Number value)
{
    // std::to_chars ignores the locale, so the decimal sign is a point on every system, and the
    // commas between a field's numbers stay unambiguous.
    std::array<char, 64> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), ec == std::errc{} ? end : buffer.data());
}

// The whole text as one finite number of the type: plain decimal, no sign
// but a minus, no hex, no infinity.
template <typename Number>
std::optional<Number> ReadNumber(std::string_view text)
{
    // Keeps out the words for infinity and NaN, which from_chars would read. A plus is let through
    // for exponents such as 1e+30; in front of the number from_chars itself refuses it.
    if (text.empty() || text.find_first_not_of("-+.0123456789eE") != std::string_view::npos)
        return std::nullopt;
    Number value{};
    const char* end = text.data() + text.size();
    std::from_chars_result result{};
    if constexpr (std::is_floating_point_v<Number>)
        result = std::from_chars(text.data(), end, value, std::chars_format::general);
    else
        result = std::from_chars(text.data(), end, value);
    // A number followed by anything else is refused: as a whole number, 1.5 stops at the point,
    // and 12-3 stops at the minus.
    if (result.ec != std::errc{} || result.ptr != end)
        return std::nullopt;
    if constexpr (std::is_floating_point_v<Number>) {
        if (!std::isfinite(value))
            return std::nullopt;
    }
    return value;
}

std::string Compress(std::string_view text)
{
    // The worst case for this input, so the buffer suffices; compress2 then sets size to the bytes
    // really used, and the text is cut to that. A failure gives an empty string.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

// zlib's stream, inflated into at most MaxLSystemFileBytes: whatever would
// inflate beyond is refused as soon as the bound is passed.
std::string Decompress(std::string_view data)
{
    // Zeroed, which tells zlib to use its own allocator and that no input is set yet.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        Refuse(LinkFault::BadEncoding, "the link's L-system (l) could not be decompressed");
    // One byte more than allowed, so that a text of exactly the limit still fits and a larger one
    // shows itself by reaching the extra byte.
    std::string out(MaxLSystemFileBytes + 1, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // One call with Z_FINISH does all the work: Z_STREAM_END comes back only if the stream ended
    // and its checksum held within this buffer.
    const int status = inflate(&stream, Z_FINISH);
    // The counts are taken and the stream is released before anything below can throw, so a
    // refusal leaks nothing.
    const std::size_t produced = out.size() - stream.avail_out;
    const bool wholeInput = stream.avail_in == 0;
    inflateEnd(&stream);
    if (status == Z_STREAM_END && wholeInput && produced <= MaxLSystemFileBytes) {
        out.resize(produced);
        return out;
    }
    if (produced > MaxLSystemFileBytes || (status == Z_BUF_ERROR && stream.avail_out == 0))
        Refuse(LinkFault::BadEncoding, "the link's L-system (l) is larger than 1 MiB");
    Refuse(LinkFault::BadEncoding, status == Z_STREAM_END
                                       ? "the link's L-system (l) has bytes after its end"
                                       : "the link's L-system (l) is cut short or damaged");
}

// NUL and the control characters no text file holds.
bool IsText(std::string_view text)
{
    // Bytes from 0x80 up pass, so UTF-8 text is accepted; its encoding is not checked here.
    return std::ranges::none_of(text, [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return (c < 0x20 && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r' &&
                c != 0x1A) ||
               c == 0x7F;
    });
}

// ---- Reading: the fields one by one, each checked ----------------------------------

struct Field {
    char key;
    const char* what;
};
// Serves both as the list of letters a link may use and as the wording for messages. A new field
// needs its row here, or FieldValues refuses it as unknown. The keys must be ASCII, as they index
// an array of 128.
constexpr std::array<Field, 12> Fields{{{'k', "kind"},
                                        {'l', "L-system"},
                                        {'n', "system's name"},
                                        {'d', "depth"},
                                        {'a', "angle"},
                                        {'b', "bar position"},
                                        {'r', "angle divisor"},
                                        {'w', "view"},
                                        {'z', "endless zoom's view"},
                                        {'e', "endless zoom's detail"},
                                        {'s', "smoothing"},
                                        {'v', "variation"}}};

// Gives "depth (d)" for d, so a message names both the meaning and the letter to look for in the
// link.
std::string Named(char key)
{
    for (const Field& f : Fields)
        if (f.key == key)
            return std::string(f.what) + " (" + key + ")";
    return std::string(1, key);
}

[[noreturn]] void BadValue(char key, std::string_view value, std::string_view why)
{
    Refuse(LinkFault::BadValue,
           "the link's " + Named(key) + " " + Quoted(value) + " " + std::string(why));
}

// The values by key, each at most once.
class FieldValues {
public:
    // Splits the query at each ampersand. The values are views into the query, so its text must
    // outlive this object.
    explicit FieldValues(std::string_view query)
    {
        // The bound is inclusive so that an empty query, or an ampersand at the end, yields one
        // empty part, which is refused below as cut or damaged.
        for (std::size_t start = 0; start <= query.size();) {
            const std::size_t amp = std::min(query.find('&', start), query.size());
            const std::string_view part = query.substr(start, amp - start);
            start = amp + 1;
            const std::size_t eq = part.find('=');
            // The equals sign must come right after a single letter, with at least one character
            // of value behind it. Later equals signs belong to the value.
            if (eq != 1 || part.size() < 3)
                Refuse(LinkFault::BadSyntax,
                       "the link is cut or damaged: " + Quoted(part) + " is not FIELD=VALUE");
            const char key = part[0];
            const auto known = std::ranges::find(Fields, key, &Field::key);
            if (known == Fields.end())
                Refuse(LinkFault::UnknownField, "the link has a field " +
                                                    Quoted(part.substr(0, 1)) +
                                                    " that links of version 1 do not have");
            // The letter has been found in Fields by now, so the index is within the array even
            // for a part that began with some odd byte.
            std::optional<std::string_view>& slot = values_[static_cast<unsigned char>(key)];
            if (slot)
                Refuse(LinkFault::RepeatedField, "the link has its " + Named(key) + " twice");
            slot = part.substr(2);
        }
    }
    std::optional<std::string_view> operator[](char key) const
    {
        return values_[static_cast<unsigned char>(key)];
    }
    std::string_view Required(char key) const
    {
        if (!values_[static_cast<unsigned char>(key)])
            Refuse(LinkFault::MissingField, "the link has no " + Named(key));
        return *values_[static_cast<unsigned char>(key)];
    }

private:
    std::array<std::optional<std::string_view>, 128> values_{};
};

// Both limits are allowed values. The range text is added to the message, as in " for " and the
// fractal's name, where the limits depend on the choice made.
int ReadWhole(char key, std::string_view text, int low, int high, std::string_view range = {})
{
    const auto n = ReadNumber<int>(text);
    if (!n)
        BadValue(key, text, "is not a whole number");
    if (*n < low || *n > high)
        BadValue(key, text,
                 "is out of range" + std::string(range) + ": " + std::to_string(low) + " to " +
                     std::to_string(high));
    return *n;
}

// The comma-separated numbers of a field, exactly `count` of them.
template <typename Number>
std::vector<Number> ReadList(char key, std::string_view text, std::size_t count)
{
    std::vector<Number> numbers;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const auto n = ReadNumber<Number>(text.substr(start, comma - start));
        if (!n)
            break;
        numbers.push_back(*n);
        start = comma + 1;
    }
    // Counting the numbers is not enough: "1,2,3,x" stops at the x with three read, and only its
    // three commas show that a fourth piece was there. An empty piece fails in the same way as a
    // bad one.
    if (numbers.size() != count ||
        static_cast<std::size_t>(std::ranges::count(text, ',')) + 1 != count)
        BadValue(key, text, "is not " + std::to_string(count) + " numbers, separated by commas");
    return numbers;
}

// Undoes WriteLink's steps in reverse: base64url, then zlib, then the check for text, and only
// then the parser. The text and the name go into the picture, so that a link can be written from
// it again; the chosen system is returned.
std::shared_ptr<const LSystem> ReadLSystem(std::string_view encoded,
                                           const std::optional<std::string_view>& nameField,
                                           SharedPicture& picture)
{
    const auto compressed = DecodeBase64Url(encoded);
    if (!compressed)
        Refuse(LinkFault::BadEncoding, "the link's L-system (l) is not base64url (cut short?)");
    picture.lsystemText = Decompress(*compressed);
    if (picture.lsystemText.empty())
        Refuse(LinkFault::BadEncoding, "the link's L-system (l) is empty");
    if (!IsText(picture.lsystemText))
        Refuse(LinkFault::BadEncoding, "the link's L-system (l) is not text");
    if (nameField) {
        const auto name = PercentDecode(*nameField);
        if (!name || name->empty())
            BadValue('n', *nameField, "is not a percent-encoded name");
        picture.lsystemName = *name;
    }
    // A file may have errors and sound systems side by side. Its errors count only if the wanted
    // system is not among those that loaded.
    const LSystemFile file = ParseLSystems(picture.lsystemText, "link");
    // Never returns. The return type is there so that it can stand in a return statement beside
    // real results.
    const auto refuse = [](const LSystemError& e) -> std::shared_ptr<const LSystem> {
        Refuse(LinkFault::BadLSystem, "the link's L-system does not load: " + e.Text());
    };
    // Without a name in the link the first system that loaded is taken, and its name is noted as
    // if the link had given it.
    if (picture.lsystemName.empty()) {
        if (file.Systems.empty())
            return file.Errors.empty() ? refuse({"link", {}, {}, "holds no system"})
                                       : refuse(file.Errors.front());
        picture.lsystemName = file.Systems.front().Name;
        // A copy, since the parsed file ends with this function.
        return std::make_shared<const LSystem>(file.Systems.front());
    }
    if (const LSystem* system = file.Find(picture.lsystemName))
        return std::make_shared<const LSystem>(*system);
    // A system that is in the file but broken is reported with its own error; otherwise the
    // message would claim that the name is not there.
    for (const LSystemError& e : file.Errors)
        if (SameName(e.System, picture.lsystemName))
            return refuse(e);
    return refuse(NameNotInFile(file, picture.lsystemName));
}

// Reads left, right and top of the plain view, which every link needs, then endless zoom's view if
// there is one. The bottom edge is not in a link; ApplyPicture has it worked out afterwards.
void ReadView(const FieldValues& fields, SharedPicture& p)
{
    const std::string_view w = fields.Required('w');
    const std::vector<float> edges = ReadList<float>('w', w, 3);
    if (!(edges[0] < edges[1]))
        BadValue('w', w, "has its left edge not left of its right");
    // Two finite edges can be too far apart: -3e38 and 3e38 are both floats, but their distance of
    // 6e38 overflows to infinity.
    if (!std::isfinite(edges[1] - edges[0]))
        BadValue('w', w, "is wider than a single-precision number holds");
    p.left = edges[0];
    p.right = edges[1];
    p.top = edges[2];

    if (const auto z = fields['z']) {
        const std::vector<double> v = ReadList<double>('z', *z, 6);
        constexpr double MaxPan = 9007199254740992.0; // 2^53: a count a double holds exactly
        // Must come before the casts below: converting a double beyond the range of long long is
        // undefined behaviour.
        if (!(std::fabs(v[4]) <= MaxPan && std::fabs(v[5]) <= MaxPan && v[4] == std::trunc(v[4]) &&
              v[5] == std::trunc(v[5])))
            BadValue('z', *z, "has pan counts that are not whole numbers of pixels");
        p.endlessZoom = true;
        p.view = {.BaseLeft = v[0],
                  .BaseTop = v[1],
                  .Width = v[2],
                  .PanPixel = v[3],
                  .PanX = static_cast<long long>(v[4]),
                  .PanY = static_cast<long long>(v[5])};
        const auto within = [](double x) {
            return std::isfinite(x) && std::fabs(x) <= DeepViewLimit;
        };
        // Written as negated comparisons so that a NaN is refused too. The last test catches a
        // width so small beside the position that both edges round to the same number.
        if (!(v[2] > 0.0) || !(v[3] >= 0.0) || !within(v[0]) || !within(v[1]) ||
            !within(p.view.Left()) || !within(p.view.Right()) || !within(p.view.Top()) ||
            !(p.view.Right() > p.view.Left()))
            BadValue('z', *z, "is out of range: its edges within ±1e30, its width positive");
        if (const auto e = fields['e'])
            p.detail = ReadWhole('e', *e, DeepCoarsest, DeepFinest);
    } else if (fields['e']) {
        Refuse(LinkFault::BadValue, "the link has endless zoom's detail (e) without its view (z)");
    }
}

// The kind or the L-system is settled first, because the depth limit, the bar's range and the
// divisor rule all depend on it. Fields that contradict each other are refused instead of one
// silently winning.
SharedPicture ReadFields(const FieldValues& fields)
{
    SharedPicture p;
    const auto kind = fields['k'];
    const auto lsystem = fields['l'];
    if (kind && lsystem)
        Refuse(LinkFault::BadValue, "the link has both a kind (k) and an L-system (l)");
    if (!kind && !lsystem)
        Refuse(LinkFault::MissingField, "the link has neither a kind (k) nor an L-system (l)");
    if (fields['n'] && !lsystem)
        Refuse(LinkFault::BadValue, "the link has a system's name (n) without its L-system (l)");
    int depthLimit = 1;
    std::string name;
    if (kind) {
        p.kind = ReadWhole('k', *kind, 1, static_cast<int>(Fractals.size()));
        // A fresh context and GuaranteedStackEntries keep the limit independent of the caller's
        // current drawing, which the reader never sees.
        depthLimit = MaxDrawableDepth(DrawingContext{}, p.kind, GuaranteedStackEntries);
        name = FindFractal(p.kind)->Slug;
    } else {
        p.lsystem = ReadLSystem(*lsystem, fields['n'], p);
        p.kind = LSystemKind;
        depthLimit = p.lsystem->DeepestDepth;
        name = Quoted(p.lsystem->Name);
    }
    // Valid only from here on, as fractal() goes by the kind just set.
    const FractalInfo& row = p.fractal();

    p.depth = ReadWhole('d', fields.Required('d'), 1, depthLimit, " for " + name);
    const std::string_view a = fields.Required('a');
    const auto angle = ReadNumber<double>(a);
    if (!angle)
        BadValue('a', a, "is not a number of degrees");
    if (!(std::fabs(*angle) <= MaxLinkAngle))
        BadValue('a', a, "is out of range: -1000000 to 1000000 degrees");
    p.angle = *angle;
    if (const auto b = fields['b'])
        p.barPosition = ReadWhole('b', *b, 0, row.BarMax, " for " + name);
    if (const auto r = fields['r']) {
        p.angleDivisor = ReadWhole('r', *r, 1, 360);
        // On a row with a divisor of its own the field is redundant, yet it must agree: a
        // different value would describe a picture this row cannot give.
        if (row.IsDivisorRow() && *p.angleDivisor != row.AngleDivisor)
            BadValue('r', *r,
                     "is not the divisor of " + name + ": " + std::to_string(row.AngleDivisor));
    }
    if (row.IsDivisorRow())
        p.angleDivisor = row.AngleDivisor; // what choosing the row sets, written or not
    ReadView(fields, p);
    if (const auto s = fields['s']) {
        if (*s != "0" && *s != "1")
            BadValue('s', *s, "is neither 0 nor 1");
        p.smooth = *s == "1";
    }
    if (const auto v = fields['v']) {
        if (!IsVariationCode(*v))
            BadValue('v', *v, "is not 1 to 6 capital Latin letters");
        p.variation = std::string(*v);
    }
    return p;
}

std::string_view Trimmed(std::string_view text)
{
    constexpr std::string_view space = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// The length test comes first and makes the colon's index valid. Case is ignored, as URI schemes
// require.
bool HasScheme(std::string_view text)
{
    return text.size() > LinkScheme.size() && text[LinkScheme.size()] == ':' &&
           AsciiLower(text.substr(0, LinkScheme.size())) == LinkScheme;
}

// Goes from the outside in: length, scheme, characters, version, then the fields. The earlier
// checks let the later ones rely on plain ASCII of bounded length.
SharedPicture Read(std::string_view whole)
{
    // Measured before trimming, so surrounding blanks count towards the limit.
    if (whole.size() > MaxLinkBytes)
        Refuse(LinkFault::TooLong, "the link is longer than 64 KiB");
    const std::string_view text = Trimmed(whole);
    if (!HasScheme(text))
        Refuse(LinkFault::NotALink, "not a link of Uzorgrad: it does not begin with uzorgrad:");
    if (const auto bad = std::ranges::find_if(text,
                                              [](char c) {
                                                  return static_cast<unsigned char>(c) <= 0x20 ||
                                                         c == 0x7F ||
                                                         static_cast<unsigned char>(c) >= 0x80;
                                              });
        bad != text.end())
        Refuse(LinkFault::BadSyntax,
               "the link is damaged: it holds a character no link has (a space, a control "
               "character or one outside ASCII)");
    const std::string_view rest = text.substr(LinkScheme.size() + 1);
    const std::size_t mark = rest.find('?');
    const std::string_view digits = rest.substr(0, mark);
    // Nine digits always fit an int (999999999 is below 2147483647). A leading zero is refused, so
    // that 01 is not a second spelling of 1.
    const auto version =
        digits.size() <= 9 && !digits.starts_with('0') ? ReadNumber<int>(digits) : std::nullopt;
    if (!version || *version < 1 || digits.find_first_not_of("0123456789") != digits.npos)
        Refuse(LinkFault::BadVersion,
               "the link has no version number after uzorgrad: (uzorgrad:1?... is version 1)");
    // Tested before any field is read, since a later version may have fields unknown here, and the
    // user should hear about the version instead. Thrown directly because Refuse carries no
    // version number.
    if (*version > LinkVersion)
        throw Refusal{LinkFault::LaterVersion,
                      "the link is of version " + std::to_string(*version) +
                          ", made by a later Uzorgrad; this one reads links of version " +
                          std::to_string(LinkVersion),
                      *version};
    // Must precede the substr below, where npos + 1 would wrap to 0 and take the version for
    // fields.
    if (mark == std::string_view::npos)
        Refuse(LinkFault::MissingField, "the link holds no picture: nothing after its version");
    return ReadFields(FieldValues(rest.substr(mark + 1)));
}

} // namespace

// ---- The picture ---------------------------------------------------------------------

const FractalInfo& SharedPicture::fractal() const
{
    if (isLSystem())
        return LSystemFractal;
    const FractalInfo* row = FindFractal(kind);
    // A kind without a row falls back to the first one, so the returned reference is valid for any
    // picture.
    return row ? *row : Fractals.front();
}

bool operator==(const SharedPicture& a, const SharedPicture& b)
{
    // The lsystem pointer is left out on purpose: reading one link twice makes two objects, while
    // the text and name compared here determine the system.
    const auto key = [](const SharedPicture& p) {
        return std::tie(p.kind, p.lsystemText, p.lsystemName, p.depth, p.angle, p.barPosition,
                        p.angleDivisor, p.left, p.right, p.top, p.endlessZoom, p.smooth,
                        p.variation);
    };
    // The zoom's view and detail count only while the zoom is on.
    return key(a) == key(b) && (!a.endlessZoom || (a.view == b.view && a.detail == b.detail));
}

LinkReading ReadLink(std::string_view text)
{
    LinkReading reading;
    // Only refusals become a reading with a fault; anything else, such as running out of memory,
    // passes on to the caller. The picture is set only when the whole link was accepted.
    try {
        reading.picture = Read(text);
    } catch (const Refusal& refusal) {
        reading.fault = refusal.fault;
        reading.message = refusal.message;
        reading.version = refusal.version;
    }
    return reading;
}

// A cheap look at the scheme alone: ReadLink may still refuse a text for which this is true.
bool LooksLikeLink(std::string_view text) { return HasScheme(Trimmed(text)); }

// ---- Writing --------------------------------------------------------------------------

std::string WriteLink(const SharedPicture& p)
{
    std::string link = std::string(LinkScheme) + ":" + std::to_string(LinkVersion) + "?";
    if (p.isLSystem()) {
        link += "l=" + EncodeBase64Url(Compress(p.lsystemText));
        if (!p.lsystemName.empty())
            link += "&n=" + PercentEncode(p.lsystemName);
    } else {
        link += "k=" + std::to_string(p.kind);
    }
    link += "&d=" + std::to_string(p.depth);
    link += "&a=" + NumberText(p.angle);
    if (p.barPosition)
        link += "&b=" + std::to_string(*p.barPosition);
    // A divisor row implies its divisor, and the reader puts it back from the row, so writing it
    // would only lengthen the link.
    if (p.angleDivisor && !p.fractal().IsDivisorRow())
        link += "&r=" + std::to_string(*p.angleDivisor);
    link += "&w=" + NumberText(p.left) + "," + NumberText(p.right) + "," + NumberText(p.top);
    if (p.endlessZoom) {
        const DeepView& v = p.view;
        // The pan counts are written as integers but read back as doubles, which is exact up to
        // 2^53, the bound ReadView enforces.
        link += "&z=" + NumberText(v.BaseLeft) + "," + NumberText(v.BaseTop) + "," +
                NumberText(v.Width) + "," + NumberText(v.PanPixel) + "," + std::to_string(v.PanX) +
                "," + std::to_string(v.PanY);
        if (p.detail != 0)
            link += "&e=" + std::to_string(p.detail);
    }
    if (p.smooth)
        link += "&s=1";
    // Needs no escaping, as a variation that the reader accepts is one to six capital letters.
    if (!p.variation.empty())
        link += "&v=" + p.variation;
    return link;
}

// ---- The drawing context --------------------------------------------------------------

SharedPicture PictureOfDrawing(const DrawingContext& context, int barPosition, bool smooth,
                               std::string lsystemText)
{
    const TDrawState& s = context.State;
    SharedPicture p;
    p.kind = s.FractalKind;
    // The text is kept only for an L-system; for a built-in kind the argument is dropped. The
    // selected system may be null, and then the name stays empty.
    if (s.FractalKind == LSystemKind) {
        p.lsystemText = std::move(lsystemText);
        p.lsystem = SelectedLSystem(context);
        if (p.lsystem)
            p.lsystemName = p.lsystem->Name;
        // Noted only where chance plays a part, so that two drawings of a system without it do not
        // differ by a code that changes nothing.
        if (SelectedLSystemHasChance(context))
            p.variation = LSystemVariation(context);
    }
    p.depth = s.Depth;
    p.angle = s.AngleOffset;
    p.barPosition = barPosition;
    p.angleDivisor = s.AngleDivisor;
    p.left = s.WorldLeft;
    p.right = s.WorldRight;
    p.top = s.WorldTop;
    p.endlessZoom = context.Deep.On;
    if (p.endlessZoom) {
        p.view = context.Deep.View;
        p.detail = context.Deep.Detail;
    }
    p.smooth = smooth;
    return p;
}

// Puts a picture into the context and returns where the bar should stand. The kind comes first,
// then the divisor, then the edges, because the scale, the bottom edge and the bar's zero position
// are worked out from them. What the picture leaves open is either set to a default or kept from
// the context, as noted below.
BarPlacement ApplyPicture(DrawingContext& context, const SharedPicture& p)
{
    TDrawState& s = context.State;
    const FractalInfo& row = p.fractal();
    s.FractalKind = row.Kind;
    if (p.isLSystem()) {
        SelectLSystem(context, p.lsystem);
        // An empty variation selects the default explicitly; skipping the call could leave the
        // previous picture's variation in force.
        SetLSystemVariation(context, p.variation.empty() ? DefaultVariation : p.variation);
    }
    s.Depth = p.depth;
    s.AngleOffset = p.angle;
    // If the row has no divisor and the picture names none, the context keeps the one it had.
    if (row.IsDivisorRow())
        s.AngleDivisor = row.AngleDivisor;
    else if (p.angleDivisor)
        s.AngleDivisor = *p.angleDivisor;
    s.WorldLeft = p.left;
    s.WorldRight = p.right;
    s.WorldTop = p.top;
    // Both need the three new edges in place, so they must come after the assignments above.
    UpdateViewScale(s);
    UpdateWorldBottom(s);
    DeepZoom& deep = context.Deep;
    deep.On = p.endlessZoom;
    // Reset even when the zoom is off, so that no depth from the previous picture lingers.
    deep.Deepest = 0;
    if (p.endlessZoom) {
        deep.View = p.view;
        deep.Detail = p.detail;
    }
    BarPlacement bar{.maximum = row.BarMax};
    const double zero = AngleZeroPosition(row.BarMax, s.AngleDivisor);
    // Without a bar position the bar is placed to match the angle: with zero at 180, an angle of
    // 12.6 gives 192.6 and so 193.
    const double position = p.barPosition ? *p.barPosition : std::round(p.angle + zero);
    // Clamped while still a double, so an angle far beyond the bar ends at its edge and the cast
    // stays in range. The drawing keeps the exact angle either way.
    bar.position = static_cast<int>(std::clamp(position, 0.0, static_cast<double>(row.BarMax)));
    return bar;
}
