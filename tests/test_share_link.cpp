// Links (export/share_link.h): written and read back, for the 21 and for an
// L-system, they give the same picture; a link of a later version is refused
// with both versions named; a table of bad links, each refused with its
// message; and a link's picture put into a second drawing context draws
// exactly what the first one drew.

#include "core/draw_state.h"
#include "core/lsystem.h"
#include "export/share_link.h"
#include "render/drawing_context.h"
#include "render/fractals.h"
#include "render/lsystem_view.h"
#include "render/paint.h"
#include "render/recorder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A system of the classic form, its name in Russian, as people type them.
constexpr std::string_view KochText = "; a comment\n"
                                      "Снежинка {\n"
                                      "  Angle 6\n"
                                      "  Axiom F--F--F\n"
                                      "  F=F+F--F+F\n"
                                      "}\n"
                                      "Dragon {\n  angle 4\n  axiom FX\n  x=x+yf+\n"
                                      "  y=-fx-y\n}\n";

// A context set up as the viewer's at start (client area 300 × 281).
void StartLikeTheWindow(DrawingContext& c)
{
    // Both contexts of a test start through here, so they begin equal and a difference between
    // their drawings can come only from what the link carried over.
    InitDrawState(c.State);
    SetClientSize(c.State, 300, 281);
    c.State.FirstPaintDone = true;
}

// Paints the view at one device pixel per logical pixel into a Recorder instead of a screen, and
// hands back what was recorded. The context is only bound for the length of the call.
std::vector<RecordedPrimitive> Paint(DrawingContext& c)
{
    Recorder recorder;
    c.Bind(recorder);
    PaintView(c, {.viewport = DrawingAreaInDevicePixels(c.State, 1.0)});
    // The recorder is a local, so the context has to let go of it before the function returns. The
    // result is returned by value and outlives it.
    c.Unbind();
    return recorder.Primitives();
}

// Compares two recordings exactly, with no tolerance for rounding: equal pictures must go through
// the same arithmetic, so a single bit lost on the way through a link shows up here. A failed
// ASSERT leaves only this helper, at the first difference, and the calling test goes on.
void ExpectSamePrimitives(const std::vector<RecordedPrimitive>& a,
                          const std::vector<RecordedPrimitive>& b)
{
    // The sizes are checked first because the loop indexes b by the length of a; the same holds
    // for the vertices below.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE("primitive " + std::to_string(i));
        ASSERT_EQ(a[i].mode, b[i].mode);
        ASSERT_EQ(a[i].vertices.size(), b[i].vertices.size());
        for (std::size_t v = 0; v < a[i].vertices.size(); ++v) {
            ASSERT_EQ(a[i].vertices[v].x, b[i].vertices[v].x);
            ASSERT_EQ(a[i].vertices[v].y, b[i].vertices[v].y);
        }
        ASSERT_EQ(a[i].color.r, b[i].color.r);
        ASSERT_EQ(a[i].color.g, b[i].color.g);
        ASSERT_EQ(a[i].color.b, b[i].color.b);
        ASSERT_EQ(a[i].lineWidth, b[i].lineWidth);
    }
}

// Encodes bytes as unpadded base64 with - and _ as the last two digits, which need no escaping in
// a link. Bits are gathered from the left and given out six at a time. For the one byte 'A'
// (01000001), the first six bits, 010000, give Q; the two left over, 01, are filled with zeros to
// 010000 and give Q again, so the result is "QQ".
std::string Base64Url(std::string_view bytes)
{
    static constexpr std::string_view digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    unsigned bits = 0;
    int held = 0;
    for (const char c : bytes) {
        // The cast matters for bytes from 0x80 up, such as those of Cyrillic text: where char is
        // signed they would be extended with ones and overwrite the bits still held. Old bits are
        // never cleared; they move out at the top, and the mask with 63 ignores them.
        bits = (bits << 8) | static_cast<unsigned char>(c);
        held += 8;
        // Two or four bits may be waiting from earlier bytes. With four of them a new byte makes
        // 12, enough for two digits, hence a loop and not an if.
        while (held >= 6) {
            held -= 6;
            out += digits[(bits >> held) & 63];
        }
    }
    // After the last byte 0, 2 or 4 bits remain, for a length that leaves 0, 1 or 2 when divided
    // by three. No = is added at the end.
    if (held > 0)
        out += digits[(bits << (6 - held)) & 63];
    return out;
}

// Makes a zlib stream at the highest compression level, for the tests to build L-system fields by
// hand, without WriteLink.
std::string Zlib(std::string_view text)
{
    // zlib takes the room available in size and puts the length really written back into it. The
    // buffer therefore starts at the worst case and is cut down afterwards; without the resize the
    // stream would end in stray zero bytes.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()), 9);
    out.resize(size);
    return out;
}

// The parameter is the fractal's kind. Each one needs a row in the table, as the test dereferences
// what FindFractal returns at once.
class KindLink : public ::testing::TestWithParam<int> {};

// Depth, bar, angle and view changed as a user would, endless zoom on for
// every other kind: the link reads back as the same picture, and the picture
// put into a second context draws the same primitives.
TEST_P(KindLink, ReopensTheSamePicture)
{
    const FractalInfo& row = *FindFractal(GetParam());
    DrawingContext first;
    StartLikeTheWindow(first);
    TDrawState& s = first.State;
    s.FractalKind = row.Kind;
    // Only rows with a divisor of their own set it; the others keep the one the state started
    // with.
    if (row.IsDivisorRow())
        s.AngleDivisor = row.AngleDivisor;
    const int limit = MaxDrawableDepth(first, row.Kind, GuaranteedStackEntries);
    // Depth 4 where the fractal allows it, otherwise the deepest it can draw, so that the reader
    // does not refuse the link for its depth.
    s.Depth = std::min(4, limit);
    const int bar = row.BarMax / 3;
    // The state holds the angle as a distance from the bar's zero, while the link is also given
    // the bar's position, so the two must agree. For koch1, whose bar runs from 0 to 360, the
    // position is 120.
    s.AngleOffset = bar - AngleZeroPosition(row.BarMax, s.AngleDivisor);
    s.WorldLeft = -1.3f;
    s.WorldRight = 0.7f;
    s.WorldTop = 1.1f;
    // The edges were written straight into the state, so the scale is brought up to date before
    // anything is drawn.
    UpdateViewScale(s);
    if (row.Kind % 2 == 0) {
        first.Deep.On = true;
        first.Deep.View = {.BaseLeft = -1.1,
                           .BaseTop = 4.0 / 3.0,
                           .Width = 2.7,
                           .PanPixel = 2.7 / 280,
                           .PanX = -17,
                           .PanY = 5};
        first.Deep.Detail = -2;
    }
    // The last argument is true for multiples of three and endless zoom is on for even kinds, so
    // the kinds cover all four combinations: 1 has neither, 2 only the zoom, 3 only the flag, 6
    // both.
    const SharedPicture picture = PictureOfDrawing(first, bar, row.Kind % 3 == 0);
    const std::string link = WriteLink(picture);
    SCOPED_TRACE(link);
    // Only visible ASCII may appear, without spaces. A byte from 0x80 up fails too: as a signed
    // char it is negative, as an unsigned one it is above 0x7F.
    EXPECT_TRUE(std::ranges::all_of(link, [](char c) { return c > 0x20 && c < 0x7F; }));

    // A line break at the end must not matter, though a space inside a link makes it damaged (see
    // space_inside below).
    const LinkReading reading = ReadLink(link + "\n");
    ASSERT_TRUE(reading.picture) << reading.message;
    EXPECT_EQ(*reading.picture, picture);

    DrawingContext second;
    StartLikeTheWindow(second);
    const BarPlacement placed = ApplyPicture(second, *reading.picture);
    EXPECT_EQ(placed.maximum, row.BarMax);
    EXPECT_EQ(placed.position, bar);
    EXPECT_EQ(second.State.AngleOffset, s.AngleOffset);
    EXPECT_EQ(second.State.AngleDivisor, s.AngleDivisor);
    const std::vector<RecordedPrimitive> drawn = Paint(first);
    // Two empty recordings would also compare equal, so the first must have drawn something.
    EXPECT_GT(drawn.size(), 2u);
    ExpectSamePrimitives(Paint(second), drawn);
}

// The end of Range is exclusive, which gives kinds 1 to 21. GoogleTest takes only letters, digits
// and underscores in a test's name, so the hyphens of a slug are replaced in a copy.
INSTANTIATE_TEST_SUITE_P(The21, KindLink, ::testing::Range(1, 22), [](const auto& row) {
    std::string slug = FindFractal(row.param)->Slug;
    std::ranges::replace(slug, '-', '_');
    return slug;
});

// Numbers that decimal text with few digits would not keep: the link keeps
// every bit.
TEST(ShareLink, KeepsEveryBitOfTheNumbers)
{
    SharedPicture p;
    p.kind = 1;
    p.depth = 3;
    // The sum is 0.30000000000000004 as a double, which needs all 17 digits; written with fewer it
    // would come back as 0.3.
    p.angle = 0.1 + 0.2;
    p.left = std::nextafter(-2.0f, 0.0f);
    p.right = 1.0f / 3.0f;
    p.top = 1e-30f;
    p.endlessZoom = true;
    // The next double after 0.25, larger by only 2^-54.
    p.view = {.BaseLeft = std::nextafter(0.25, 1.0),
              .BaseTop = -1e-300,
              .Width = 4e-13,
              .PanPixel = 1.0 / 7.0,
              .PanX = 12,
              .PanY = -42};
    // The largest detail the reader accepts, and below it a variation of the greatest length, six
    // letters. Both are at the edge of what the table of bad links refuses.
    p.detail = 4;
    p.variation = "QWERTY";
    const LinkReading reading = ReadLink(WriteLink(p));
    ASSERT_TRUE(reading.picture) << reading.message;
    EXPECT_EQ(*reading.picture, p);
    EXPECT_EQ(reading.picture->view.Left(), p.view.Left());
}

// An L-system's whole text, its name in Russian, through the link and into a
// second context: the same system drawn the same.
TEST(ShareLink, CarriesAnLSystemsWholeText)
{
    const LSystemFile file = ParseLSystems(KochText, "typed");
    ASSERT_EQ(file.Systems.size(), 2u);
    DrawingContext first;
    StartLikeTheWindow(first);
    // The context gets a copy of its own, held by a shared pointer, so it does not depend on the
    // parsed file.
    SelectLSystem(first, std::make_shared<const LSystem>(file.Systems[0]));
    first.State.FractalKind = LSystemKind;
    first.State.AngleDivisor = LSystemFractal.AngleDivisor;
    first.State.Depth = 3;
    first.State.AngleOffset = 7;
    const SharedPicture picture = PictureOfDrawing(first, 97, false, std::string(KochText));
    const std::string link = WriteLink(picture);
    EXPECT_TRUE(link.starts_with("uzorgrad:1?l=")) << link;
    // D0 A1 is the UTF-8 form of the Cyrillic С that begins the name; it is percent-encoded
    // because a link holds ASCII only. The name is needed since the text holds two systems.
    EXPECT_NE(link.find("&n=%D0%A1"), std::string::npos) << link;

    const LinkReading reading = ReadLink(link);
    ASSERT_TRUE(reading.picture) << reading.message;
    EXPECT_EQ(*reading.picture, picture);
    EXPECT_EQ(reading.picture->lsystemText, KochText);
    EXPECT_EQ(reading.picture->lsystem->Name, "Снежинка");

    DrawingContext second;
    StartLikeTheWindow(second);
    EXPECT_EQ(ApplyPicture(second, *reading.picture).position, 97);
    ExpectSamePrimitives(Paint(second), Paint(first));
}

// A system with chance in its rules: the link carries the variant drawn, and
// the second context draws that variant, not the default one.
TEST(ShareLink, CarriesTheVariantOfASystemWithChance)
{
    constexpr std::string_view BushText = "Bush {\n  angle 8\n  axiom F\n"
                                          "  F(1)=F[+F]F\n  F(1)=F[-F]F\n  F(2)=F[+F][-F]\n}\n";
    const LSystemFile file = ParseLSystems(BushText, "typed");
    ASSERT_EQ(file.Systems.size(), 1u);
    DrawingContext first;
    StartLikeTheWindow(first);
    SelectLSystem(first, std::make_shared<const LSystem>(file.Systems[0]));
    first.State.FractalKind = LSystemKind;
    first.State.AngleDivisor = LSystemFractal.AngleDivisor;
    first.State.Depth = 4;
    // Without chance in its rules the system would have no variants, and the rest of the test
    // would prove nothing.
    ASSERT_TRUE(SelectedLSystemHasChance(first));
    ASSERT_TRUE(SetLSystemVariation(first, "KTX"));
    const std::string link = WriteLink(PictureOfDrawing(first, 180, false, std::string(BushText)));
    EXPECT_NE(link.find("&v=KTX"), std::string::npos) << link;

    const LinkReading reading = ReadLink(link);
    ASSERT_TRUE(reading.picture) << reading.message;
    DrawingContext second;
    StartLikeTheWindow(second);
    ApplyPicture(second, *reading.picture);
    EXPECT_EQ(LSystemVariation(second), "KTX");
    ExpectSamePrimitives(Paint(second), Paint(first));
}

// The link also has a field q, unknown to version 1, yet the fault is LaterVersion: the version is
// judged before the fields. The version found is reported even though no picture is.
TEST(ShareLink, RefusesALaterVersionNamingBoth)
{
    const LinkReading reading = ReadLink("uzorgrad:2?k=1&d=1&a=0&w=-2,2,2&q=new");
    EXPECT_FALSE(reading.picture);
    EXPECT_EQ(reading.fault, LinkFault::LaterVersion);
    EXPECT_EQ(reading.version, 2);
    EXPECT_EQ(reading.message, "the link is of version 2, made by a later Uzorgrad; this one "
                               "reads links of version 1");
}

struct BadLink {
    const char* name;
    std::string link;
    LinkFault fault;
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of BadLink.
// Failures then show the row's name and not the bytes of the struct.
void PrintTo(const BadLink& row, std::ostream* os) { *os << row.name; }

class BadLinks : public ::testing::TestWithParam<BadLink> {};

TEST_P(BadLinks, AreRefusedWithTheirMessage)
{
    const LinkReading reading = ReadLink(GetParam().link);
    EXPECT_FALSE(reading.picture);
    EXPECT_EQ(reading.fault, GetParam().fault);
    EXPECT_EQ(reading.message, GetParam().message);
}

// The fields a link with a kind cannot do without. Rows append one field to it, so that only that
// field is at fault.
const std::string Good = "uzorgrad:1?k=1&d=2&a=0&w=-2,2,2";
// An L-system's field, and one that inflates past the bound of a file.
const std::string KochField = "l=" + Base64Url(Zlib(KochText));
// One byte over 1 MiB, but a run of one letter shrinks to a few KiB at most, so the link stays
// below the 64 KiB limit and it is the inflated size that is refused.
const std::string Bomb = "l=" + Base64Url(Zlib(std::string((std::size_t{1} << 20) + 1, 'F')));

// Messages are compared whole, so rewording one means changing its row. Several rows sit one step
// past a limit: kind 22 of 21, bar 361 of 360, detail 5 of 4. In lsystem_cut_short, eight digits
// are removed, two whole groups of four, so the rest is still valid base64url and the fault is
// found in inflating. In lsystem_not_text the length 11 is given because the text has ten
// characters and the zero byte after them must be kept. In lsystem_does_not_parse, 1:18 is the
// line and column where 'axiom' begins.
INSTANTIATE_TEST_SUITE_P(
    Table, BadLinks,
    ::testing::Values(
        BadLink{"too_long", Good + "&v=A" + std::string(MaxLinkBytes, 'A'), LinkFault::TooLong,
                "the link is longer than 64 KiB"},
        BadLink{"not_a_link", "https://example.org/?k=1", LinkFault::NotALink,
                "not a link of Uzorgrad: it does not begin with uzorgrad:"},
        BadLink{"no_version", "uzorgrad:?k=1&d=1", LinkFault::BadVersion,
                "the link has no version number after uzorgrad: (uzorgrad:1?... is version 1)"},
        BadLink{"version_zero", "uzorgrad:0?k=1", LinkFault::BadVersion,
                "the link has no version number after uzorgrad: (uzorgrad:1?... is version 1)"},
        BadLink{"nothing_after_version", "uzorgrad:1", LinkFault::MissingField,
                "the link holds no picture: nothing after its version"},
        BadLink{"space_inside", "uzorgrad:1?k=1&d=2 &a=0&w=-2,2,2", LinkFault::BadSyntax,
                "the link is damaged: it holds a character no link has (a space, a control "
                "character or one outside ASCII)"},
        BadLink{"cut_in_a_field", "uzorgrad:1?k=1&d=2&a=0&w", LinkFault::BadSyntax,
                "the link is cut or damaged: 'w' is not FIELD=VALUE"},
        BadLink{"unknown_field", Good + "&x=1", LinkFault::UnknownField,
                "the link has a field 'x' that links of version 1 do not have"},
        BadLink{"field_twice", Good + "&d=3", LinkFault::RepeatedField,
                "the link has its depth (d) twice"},
        BadLink{"no_kind", "uzorgrad:1?d=2&a=0&w=-2,2,2", LinkFault::MissingField,
                "the link has neither a kind (k) nor an L-system (l)"},
        BadLink{"no_depth", "uzorgrad:1?k=1&a=0&w=-2,2,2", LinkFault::MissingField,
                "the link has no depth (d)"},
        BadLink{"no_view", "uzorgrad:1?k=1&d=2&a=0", LinkFault::MissingField,
                "the link has no view (w)"},
        BadLink{"kind_out_of_range", "uzorgrad:1?k=22&d=1&a=0&w=-2,2,2", LinkFault::BadValue,
                "the link's kind (k) '22' is out of range: 1 to 21"},
        BadLink{"depth_too_deep", "uzorgrad:1?k=1&d=40&a=0&w=-2,2,2", LinkFault::BadValue,
                "the link's depth (d) '40' is out of range for koch1: 1 to 29"},
        BadLink{"angle_not_a_number", "uzorgrad:1?k=1&d=1&a=0x10&w=-2,2,2", LinkFault::BadValue,
                "the link's angle (a) '0x10' is not a number of degrees"},
        BadLink{"angle_infinite", "uzorgrad:1?k=1&d=1&a=1e400&w=-2,2,2", LinkFault::BadValue,
                "the link's angle (a) '1e400' is not a number of degrees"},
        BadLink{"angle_too_far", "uzorgrad:1?k=1&d=1&a=1e7&w=-2,2,2", LinkFault::BadValue,
                "the link's angle (a) '1e7' is out of range: -1000000 to 1000000 degrees"},
        BadLink{"bar_beyond_its_end", Good + "&b=361", LinkFault::BadValue,
                "the link's bar position (b) '361' is out of range for koch1: 0 to 360"},
        BadLink{"divisor_of_another_row", "uzorgrad:1?k=4&d=1&a=0&r=4&w=-2,2,2",
                LinkFault::BadValue,
                "the link's angle divisor (r) '4' is not the divisor of tree: 2"},
        BadLink{"view_reversed", "uzorgrad:1?k=1&d=1&a=0&w=2,-2,2", LinkFault::BadValue,
                "the link's view (w) '2,-2,2' has its left edge not left of its right"},
        BadLink{"view_two_numbers", "uzorgrad:1?k=1&d=1&a=0&w=-2,2", LinkFault::BadValue,
                "the link's view (w) '-2,2' is not 3 numbers, separated by commas"},
        BadLink{"zoom_beyond_the_limit", Good + "&z=-2,2,1e31,0,0,0", LinkFault::BadValue,
                "the link's endless zoom's view (z) '-2,2,1e31,0,0,0' is out of range: its edges "
                "within ±1e30, its width positive"},
        BadLink{"zoom_half_a_pixel", Good + "&z=-2,2,4,0.1,0.5,0", LinkFault::BadValue,
                "the link's endless zoom's view (z) '-2,2,4,0.1,0.5,0' has pan counts that are "
                "not whole numbers of pixels"},
        BadLink{"detail_without_zoom", Good + "&e=1", LinkFault::BadValue,
                "the link has endless zoom's detail (e) without its view (z)"},
        BadLink{"detail_too_fine", Good + "&z=-2,2,4,0,0,0&e=5", LinkFault::BadValue,
                "the link's endless zoom's detail (e) '5' is out of range: -8 to 4"},
        BadLink{"smoothing_two", Good + "&s=2", LinkFault::BadValue,
                "the link's smoothing (s) '2' is neither 0 nor 1"},
        BadLink{"variation_lower_case", Good + "&v=abc", LinkFault::BadValue,
                "the link's variation (v) 'abc' is not 1 to 6 capital Latin letters"},
        BadLink{"variation_too_long", Good + "&v=ABCDEFG", LinkFault::BadValue,
                "the link's variation (v) 'ABCDEFG' is not 1 to 6 capital Latin letters"},
        BadLink{"kind_and_lsystem", Good + "&" + KochField, LinkFault::BadValue,
                "the link has both a kind (k) and an L-system (l)"},
        BadLink{"lsystem_not_base64url", "uzorgrad:1?l=eNo%2B&d=1&a=0&w=-2,2,2",
                LinkFault::BadEncoding, "the link's L-system (l) is not base64url (cut short?)"},
        BadLink{"lsystem_cut_short",
                "uzorgrad:1?" + KochField.substr(0, KochField.size() - 8) + "&d=1&a=0&w=-2,2,2",
                LinkFault::BadEncoding, "the link's L-system (l) is cut short or damaged"},
        BadLink{"lsystem_inflates_past_a_file", "uzorgrad:1?" + Bomb + "&d=1&a=0&w=-2,2,2",
                LinkFault::BadEncoding, "the link's L-system (l) is larger than 1 MiB"},
        BadLink{"lsystem_not_text",
                "uzorgrad:1?l=" + Base64Url(Zlib(std::string("A{axiom F}\0", 11))) +
                    "&d=1&a=0&w=-2,2,2",
                LinkFault::BadEncoding, "the link's L-system (l) is not text"},
        BadLink{"lsystem_does_not_parse",
                "uzorgrad:1?l=" + Base64Url(Zlib("Broken { angle 0 axiom F }")) +
                    "&d=1&a=0&w=-2,2,2",
                LinkFault::BadLSystem,
                "the link's L-system does not load: link:1:18: system 'Broken': more than one "
                "value on a line: 'axiom' after '0'"},
        BadLink{"lsystem_no_such_name", "uzorgrad:1?" + KochField + "&n=Gosper&d=1&a=0&w=-2,2,2",
                LinkFault::BadLSystem,
                "the link's L-system does not load: link: no system named 'Gosper' in the "
                "file; it holds: Снежинка Dragon"},
        BadLink{"lsystem_too_deep", "uzorgrad:1?" + KochField + "&d=99&a=0&w=-2,2,2",
                LinkFault::BadValue,
                "the link's depth (d) '99' is out of range for 'Снежинка': 1 to 11"}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
