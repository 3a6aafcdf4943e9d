// The exporter's choice of PNG pixel format for a picture's colours, and the
// packing of read-back pixels into that format's rows.

#include "export/png_format.h"

#include <gtest/gtest.h>

#include <cctype>

#include <string>
#include <vector>

namespace {

// Lists of colours go to ChoosePngFormat, and the tests check the colour type, bit depth and
// palette it settles on. That format then drives a PixelPacker, whose Pack turns a row of pixels
// into bytes and reports false for a colour the format cannot hold. Expected palette bytes depend
// on the order in which colours were given to the chooser: the first has index 0, the next new one
// index 1. A packer carries its palette from one Pack call to the next, so tests of palette growth
// keep one packer, while the helper Packed builds a fresh one per row.
constexpr Rgba8 Grey242{242, 242, 242, 255};
constexpr Rgba8 Blue{0, 0, 255, 255};
constexpr Rgba8 Red{255, 0, 0, 255};
constexpr Rgba8 Green{0, 102, 0, 255};
constexpr Rgba8 Clear{0, 0, 0, 0};

// Takes levels from 0 to 255; the cast would wrap a larger one, so that 256 came out as black.
Rgba8 GreyOf(int level)
{
    const auto v = static_cast<std::uint8_t>(level);
    return {v, v, v, 255};
}

// n colours, all different, none grey.
std::vector<Rgba8> Colours(int n)
{
    std::vector<Rgba8> colours;
    // Red and green together count up: 255 gives {255, 1, 7} and 256 gives {0, 2, 7}, so red's
    // wrap makes no duplicate. With blue fixed at 7 the first grey would be {7, 7, 7} at i = 1543,
    // well beyond the 257 colours asked for here.
    for (int i = 0; i < n; ++i)
        colours.push_back(
            {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i / 256 + 1), 7, 255});
    return colours;
}

struct Choice {
    std::string name;
    std::vector<Rgba8> colours;
    bool transparent;
    int maxPalette;
    PngColourType type;
    int bitDepth;
    // Compared with palette.size(), and 0 for RGB, RGBA and grey with alpha, whose pixels carry
    // their samples themselves.
    std::size_t entries; // of the palette, or the grey levels kept
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Choice;
// without it a failure would print the parameter as raw bytes.
void PrintTo(const Choice& c, std::ostream* out) { *out << c.name; }

// The instantiation's prefix makes this suite "Pictures/FormatChoice", which is why the plain TEST
// cases below can be called FormatChoice too without clashing over the fixture class.
class FormatChoice : public testing::TestWithParam<Choice> {};

TEST_P(FormatChoice, FewestBitsThatHoldEveryColour)
{
    const Choice& c = GetParam();
    const PngFormat format = ChoosePngFormat(c.colours, c.transparent, c.maxPalette);
    EXPECT_EQ(format.type, c.type);
    EXPECT_EQ(format.bitDepth, c.bitDepth);
    EXPECT_EQ(format.palette.size(), c.entries);
}

// A palette of 2 colours fits 1 bit, 3 need 2, 5 need 4 and 17 need 8. Grey of b bits stores just
// the multiples of 255 / (2^b - 1): steps of 255, 85, 17 and 1. So 17 to 85 in steps of 17 take 4
// bits as grey, the same as a palette of five, and the tie goes to grey. 242 is no multiple of 17
// and would need 8 bits as grey, so with black it goes to a 1-bit palette.
INSTANTIATE_TEST_SUITE_P(
    Pictures, FormatChoice,
    testing::Values(
        Choice{
            "line on the panel: 1 bit", {Grey242, Blue}, false, 256, PngColourType::Palette, 1, 2},
        Choice{"panel alone: 1 bit", {Grey242}, false, 256, PngColourType::Palette, 1, 1},
        Choice{"three colours: 2 bits",
               {Grey242, Blue, Red},
               false,
               256,
               PngColourType::Palette,
               2,
               3},
        Choice{"five colours: 4 bits",
               {Grey242, Blue, Red, Green, GreyOf(1)},
               false,
               256,
               PngColourType::Palette,
               4,
               5},
        Choice{"17 colours: 8 bits", Colours(17), false, 256, PngColourType::Palette, 8, 17},
        Choice{"256 colours: 8 bits", Colours(256), false, 256, PngColourType::Palette, 8, 256},
        Choice{"257 colours: RGB", Colours(257), false, 256, PngColourType::Rgb, 8, 0},
        Choice{"257 colours, transparent: RGBA", Colours(257), true, 256, PngColourType::Rgba, 8,
               0},
        Choice{
            "beyond a smaller palette: RGB", {Grey242, Blue}, false, 1, PngColourType::Rgb, 8, 0},
        Choice{"each colour counted once",
               {Blue, Blue, Grey242, Blue},
               false,
               256,
               PngColourType::Palette,
               1,
               2},
        Choice{"on the panel alpha does not count",
               {Blue, Rgba8{0, 0, 255, 0}, Grey242},
               false,
               256,
               PngColourType::Palette,
               1,
               2},
        Choice{"transparent: a palette with alpha",
               {Clear, Blue},
               true,
               256,
               PngColourType::Palette,
               1,
               2},
        Choice{"black and white: 1-bit grey",
               {GreyOf(0), GreyOf(255)},
               false,
               256,
               PngColourType::Grey,
               1,
               2},
        Choice{"grey at 2 bits",
               {GreyOf(0), GreyOf(85), GreyOf(170)},
               false,
               256,
               PngColourType::Grey,
               2,
               3},
        Choice{"grey at 4 bits, as few as the palette's",
               {GreyOf(17), GreyOf(34), GreyOf(51), GreyOf(68), GreyOf(85)},
               false,
               256,
               PngColourType::Grey,
               4,
               5},
        Choice{"the panel's grey needs 8 bits: palette",
               {Grey242, GreyOf(0)},
               false,
               256,
               PngColourType::Palette,
               1,
               2},
        Choice{"many greys: grey",
               [] {
                   std::vector<Rgba8> g;
                   // Levels 0, 6, 12 up to 234: steps of 6 fit no grey below 8 bits, and 40
                   // colours need an 8-bit palette as well, so this is the tie at 8 bits.
                   for (int i = 0; i < 40; ++i)
                       g.push_back(GreyOf(i * 6));
                   return g;
               }(),
               false, 256, PngColourType::Grey, 8, 40},
        Choice{"more greys than a palette, transparent: grey and alpha",
               [] {
                   std::vector<Rgba8> g;
                   // The first 256 entries are the grey levels at alpha 0; the other 44 repeat
                   // levels 0 to 43 at alpha 100, since i / 256 is divided before it is
                   // multiplied. Only alpha tells those from the first 44, and counting it gives
                   // 300 colours, too many for a palette of 256.
                   for (int i = 0; i < 300; ++i)
                       g.push_back({static_cast<std::uint8_t>(i % 256),
                                    static_cast<std::uint8_t>(i % 256),
                                    static_cast<std::uint8_t>(i % 256),
                                    static_cast<std::uint8_t>(i / 256 * 100)});
                   return g;
               }(),
               true, 256, PngColourType::GreyAlpha, 8, 0}),
    [](const testing::TestParamInfo<Choice>& param) {
        // GoogleTest accepts only letters, digits and underscores in a test name, so "grey at 2
        // bits" becomes "grey_at_2_bits". Names must also stay unique after this: two that differ
        // only in punctuation would collide.
        std::string name;
        for (const char c : param.param.name)
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// A palette has a slot for every index its bits address, for colours that
// come later than the choice.
TEST(FormatChoice, PaletteSlotsAsTheBitsAddress)
{
    // One colour still takes a whole bit, which addresses two slots. Three colours take 2 bits and
    // so four slots, unless the caller's limit is lower, as with 3 below.
    EXPECT_EQ(ChoosePngFormat({Grey242}, false).paletteSlots, 2);
    EXPECT_EQ(ChoosePngFormat({Grey242, Blue, Red}, false).paletteSlots, 4);
    EXPECT_EQ(ChoosePngFormat({Grey242, Blue, Red}, false, 3).paletteSlots, 3);
    EXPECT_EQ(ChoosePngFormat(Colours(17), false).paletteSlots, 256);
    EXPECT_FALSE(ChoosePngFormat({Grey242, Blue}, false).paletteAlpha);
    EXPECT_TRUE(ChoosePngFormat({Clear, Blue}, true).paletteAlpha);
}

// A smooth picture's first colours, then the shades its edges bring: the
// palette or grey grows to 8 bits, and every shade of grey and blue fits it.
TEST(FormatChoice, RoomForShades)
{
    const PngFormat palette = WithRoomForShades(ChoosePngFormat({Grey242, Blue}, false));
    EXPECT_EQ(palette.type, PngColourType::Palette);
    EXPECT_EQ(palette.bitDepth, 8);
    EXPECT_EQ(palette.paletteSlots, 256);
    // The caller's limit caps the slots even though 8 bits could address 256.
    EXPECT_EQ(WithRoomForShades(ChoosePngFormat({Grey242, Blue}, false), 100).paletteSlots, 100);

    const PngFormat grey = WithRoomForShades(ChoosePngFormat({GreyOf(255), GreyOf(0)}, false));
    EXPECT_EQ(grey.type, PngColourType::Grey);
    EXPECT_EQ(grey.bitDepth, 8);
    // Truecolour already holds any shade, so its type is left as it is.
    EXPECT_EQ(WithRoomForShades(TruecolourFormat(true)).type, PngColourType::Rgba);

    // Every mix of four samples of the two colours, as a resolve gives them.
    std::vector<Rgba8> row;
    // The + 2 rounds the division by 4 to the nearest value. One blue sample in four gives (242 *
    // 3 + 2) / 4 = 182 for red and green and (242 * 3 + 255 + 2) / 4 = 245 for blue. At 0 and 4
    // the mix is exactly Grey242 and Blue.
    for (int blue = 0; blue <= 4; ++blue) {
        const auto mix = [blue](int a, int b) {
            return static_cast<std::uint8_t>((a * (4 - blue) + b * blue + 2) / 4);
        };
        row.push_back({mix(242, 0), mix(242, 0), mix(242, 255), 255});
    }
    PixelPacker packer(palette, true);
    std::vector<std::uint8_t> out(palette.RowBytes(static_cast<int>(row.size())));
    EXPECT_TRUE(packer.Pack(row.data(), static_cast<int>(row.size()), out.data()));
    // The two colours known beforehand and the three mixes between them; the end points of the row
    // found their existing entries and added none.
    EXPECT_EQ(packer.Palette().size(), 5u);
}

TEST(FormatChoice, RowBytes)
{
    // Rows are rounded up to whole bytes: 9 pixels of 1 bit are 9 bits, hence 2 bytes; at 2 bits
    // 18 bits take 3, and at 4 bits 36 bits take 5.
    EXPECT_EQ((PngFormat{PngColourType::Palette, 1, {}}.RowBytes(9)), 2u);
    EXPECT_EQ((PngFormat{PngColourType::Palette, 2, {}}.RowBytes(9)), 3u);
    EXPECT_EQ((PngFormat{PngColourType::Grey, 4, {}}.RowBytes(9)), 5u);
    EXPECT_EQ((PngFormat{PngColourType::Palette, 8, {}}.RowBytes(9)), 9u);
    EXPECT_EQ((PngFormat{PngColourType::GreyAlpha, 8, {}}.RowBytes(9)), 18u);
    EXPECT_EQ(TruecolourFormat(false).RowBytes(9), 27u);
    EXPECT_EQ(TruecolourFormat(true).RowBytes(9), 36u);
    EXPECT_EQ(TruecolourFormat(true).RowBytes(65536), 262144u);
}

// ---- Packing -------------------------------------------------------------------------

std::vector<std::uint8_t> Packed(const PngFormat& format, bool opaque,
                                 const std::vector<Rgba8>& row, bool* fits = nullptr)
{
    // Filled with 0xEE rather than zeros, so that a byte Pack skipped, or filler bits it left
    // alone, would show up in the comparison.
    std::vector<std::uint8_t> out(format.RowBytes(static_cast<int>(row.size())), 0xEE);
    PixelPacker packer(format, opaque);
    const bool ok = packer.Pack(row.data(), static_cast<int>(row.size()), out.data());
    // Callers that pass no pointer compare the bytes alone; those that expect a refusal must pass
    // one, as nothing else here reports it.
    if (fits)
        *fits = ok;
    return out;
}

TEST(PixelPacker, OneBitIndicesFromTheHighBitOnAndTheLastByteFilledWithZeros)
{
    const PngFormat format = ChoosePngFormat({Grey242, Blue}, false);
    const std::vector<Rgba8> row{Grey242, Blue, Blue, Grey242, Grey242, Grey242,
                                 Grey242, Blue, Blue, Grey242, Blue};
    // With Grey242 as 0 and Blue as 1, the first eight pixels read 0110 0001; the last three, 101,
    // sit at the top of the second byte above five zero bits.
    EXPECT_EQ(Packed(format, true, row), (std::vector<std::uint8_t>{0b0110'0001, 0b1010'0000}));
}

TEST(PixelPacker, TwoAndFourBits)
{
    const PngFormat two = ChoosePngFormat({Grey242, Blue, Red}, false);
    // Red is index 2, Blue 1 and Grey242 0, so four pixels fill the first byte and the fifth,
    // Blue, takes the top two bits of the next.
    EXPECT_EQ(Packed(two, true, {Red, Blue, Grey242, Red, Blue}),
              (std::vector<std::uint8_t>{0b10'01'00'10, 0b01'00'00'00}));
    const PngFormat four = ChoosePngFormat({Grey242, Blue, Red, Green, GreyOf(1)}, false);
    // GreyOf(1) is index 4 and Green 3, giving 0x43; Red, index 2, is alone in the high half of
    // the last byte.
    EXPECT_EQ(Packed(four, true, {GreyOf(1), Green, Red}), (std::vector<std::uint8_t>{0x43, 0x20}));
}

TEST(PixelPacker, NewColoursTakeTheFreeSlotsInTurn)
{
    const PngFormat format = ChoosePngFormat({Grey242, Blue, Red}, false); // 4 slots
    PixelPacker packer(format, true);
    const std::vector<Rgba8> row{Green, Red, Green, Grey242};
    std::vector<std::uint8_t> out(1);
    ASSERT_TRUE(packer.Pack(row.data(), 4, out.data()));
    // Green was not among the chosen colours and takes the free slot 3 on first sight; its second
    // appearance finds the same index again.
    EXPECT_EQ(out[0], 0b11'10'11'00);
    EXPECT_EQ(packer.Palette(), (std::vector<Rgba8>{Grey242, Blue, Red, Green}));
    // The same packer is used again on purpose: its four slots are now full, so a further new
    // colour must be refused.
    const Rgba8 fifth = GreyOf(7);
    EXPECT_FALSE(packer.Pack(&fifth, 1, out.data()));
}

TEST(PixelPacker, AColourBeyondThePaletteIsRefused)
{
    const PngFormat format = ChoosePngFormat({Grey242, Blue}, false);
    bool fits = true;
    // Both slots of the 1-bit palette are taken, so Red in the middle of the row has nowhere to
    // go. The flag starts out true so that the false can only come from Pack.
    Packed(format, true, {Blue, Grey242, Red, Blue}, &fits);
    EXPECT_FALSE(fits);
    // After a run of one colour, too: the last colour's index is not reused blindly.
    std::vector<Rgba8> row(100, Blue);
    row.push_back(Green);
    Packed(format, true, row, &fits);
    EXPECT_FALSE(fits);
}

TEST(PixelPacker, AlphaIgnoredOnThePanelKeptWhenTransparent)
{
    const PngFormat panel = ChoosePngFormat({Grey242, Blue}, false);
    bool fits = false;
    // The packer is told the picture is opaque, so a Blue with alpha 0 still matches index 1 and a
    // Grey242 with alpha 17 index 0.
    EXPECT_EQ(Packed(panel, true, {Rgba8{0, 0, 255, 0}, Rgba8{242, 242, 242, 17}}, &fits),
              (std::vector<std::uint8_t>{0b1000'0000}));
    EXPECT_TRUE(fits);

    const PngFormat clear = ChoosePngFormat({Clear, Blue}, true);
    EXPECT_EQ(Packed(clear, false, {Blue, Clear, Blue}), (std::vector<std::uint8_t>{0b1010'0000}));
    Packed(clear, false, {Rgba8{0, 0, 255, 0}}, &fits); // a blue that is not there
    EXPECT_FALSE(fits);

    // For RGBA the opaque flag writes 255 in place of the pixel's own alpha; the next check,
    // without the flag, keeps the 4.
    EXPECT_EQ(Packed(TruecolourFormat(true), true, {Rgba8{1, 2, 3, 4}}),
              (std::vector<std::uint8_t>{1, 2, 3, 255}));
    EXPECT_EQ(Packed(TruecolourFormat(true), false, {Rgba8{1, 2, 3, 4}}),
              (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(Packed(TruecolourFormat(false), false, {Rgba8{1, 2, 3, 4}, Rgba8{5, 6, 7, 8}}),
              (std::vector<std::uint8_t>{1, 2, 3, 5, 6, 7}));
}

TEST(PixelPacker, GreyLevelsScaledToTheBitDepth)
{
    const PngFormat two = ChoosePngFormat({GreyOf(0), GreyOf(85), GreyOf(170)}, false);
    ASSERT_EQ(two.type, PngColourType::Grey);
    bool fits = false;
    // 255 was not among the colours chosen for, but 2 bits store it exactly.
    EXPECT_EQ(Packed(two, true, {GreyOf(255), GreyOf(0), GreyOf(85), GreyOf(170)}, &fits),
              (std::vector<std::uint8_t>{0b11'00'01'10}));
    EXPECT_TRUE(fits);
    // Two bits store only 0, 85, 170 and 255, and a level in between is refused rather than
    // rounded.
    Packed(two, true, {GreyOf(86)}, &fits); // between the levels
    EXPECT_FALSE(fits);
    Packed(two, true, {Blue}, &fits);
    EXPECT_FALSE(fits);

    PngFormat greyAlpha{PngColourType::GreyAlpha, 8, {}};
    EXPECT_EQ(Packed(greyAlpha, false, {Rgba8{9, 9, 9, 40}}), (std::vector<std::uint8_t>{9, 40}));
    // Grey with alpha has no palette to fall back on, so a pixel whose red, green and blue differ
    // cannot be stored.
    Packed(greyAlpha, false, {Red}, &fits);
    EXPECT_FALSE(fits);
}

} // namespace

// Pixels read back as BGRA pack to the same bytes, and the palette keeps RGBA,
// for every kind of format, the colours known beforehand and those that come.
TEST(PixelPacker, PixelsReadAsBgraPackAsTheSameRgba)
{
    const std::vector<Rgba8> row{Grey242,   Blue,  Red,  Rgba8{10, 20, 30, 40},
                                 Red,       Green, Blue, Rgba8{10, 20, 30, 40},
                                 GreyOf(85)};
    std::vector<Rgba8> asBgra;
    for (const Rgba8 c : row)
        asBgra.push_back({c.b, c.g, c.r, c.a});
    // The row below brings four colours besides these two, six in all, so the palette cases need
    // the room that WithRoomForShades adds before both packers can accept it.
    const PngFormat palette = ChoosePngFormat({Grey242, Blue}, true, 16); // 2 known, 4 slots
    const struct {
        PngFormat format;
        bool opaque;
    } cases[] = {{WithRoomForShades(palette, 16), true},
                 {WithRoomForShades(palette, 16), false},
                 {TruecolourFormat(false), true},
                 {TruecolourFormat(true), false},
                 {TruecolourFormat(true), true}};
    for (const auto& c : cases) {
        const auto width = static_cast<int>(row.size());
        // The second vector takes its size from the first, so their order in this declaration
        // matters.
        std::vector<std::uint8_t> fromRgba(c.format.RowBytes(width)), fromBgra(fromRgba.size());
        PixelPacker rgba(c.format, c.opaque);
        PixelPacker bgra(c.format, c.opaque, PixelOrder::Bgra);
        ASSERT_TRUE(rgba.Pack(row.data(), width, fromRgba.data()));
        ASSERT_TRUE(bgra.Pack(asBgra.data(), width, fromBgra.data()));
        EXPECT_EQ(fromBgra, fromRgba) << static_cast<int>(c.format.type) << " " << c.opaque;
        EXPECT_EQ(bgra.Palette(), rgba.Palette());
    }

    const PngFormat grey = ChoosePngFormat({GreyOf(0), GreyOf(85), GreyOf(170)}, false);
    const std::vector<Rgba8> greys{GreyOf(170), GreyOf(0), GreyOf(85)};
    std::vector<std::uint8_t> out(1);
    PixelPacker bgra(grey, true, PixelOrder::Bgra);
    ASSERT_TRUE(bgra.Pack(greys.data(), 3, out.data()));
    // Swapping red and blue changes nothing in a grey, so 170, 0 and 85 pack as 2, 0 and 1 in
    // either order.
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0b10'00'01'00}));
    EXPECT_FALSE(bgra.Pack(&Red, 1, out.data()));
}

// Long runs of one colour, broken at and between byte boundaries, at every
// palette depth: the same bytes as packing each pixel's index in turn.
TEST(PixelPacker, RunsPackAsPixelByPixel)
{
    const std::vector<Rgba8> colours{Grey242,    Blue,      Red,       Green,      GreyOf(1),
                                     GreyOf(2),  GreyOf(3), GreyOf(4), GreyOf(5),  GreyOf(6),
                                     GreyOf(7),  GreyOf(8), GreyOf(9), GreyOf(10), GreyOf(11),
                                     GreyOf(12), GreyOf(13)};
    for (const int bits : {1, 2, 4, 8}) {
        // Two colours at 1 bit and three at the other depths, so that neighbouring runs always
        // differ in index.
        const int used = std::min(1 << bits, 3);
        const PngFormat format{PngColourType::Palette, bits,
                               std::vector<Rgba8>(colours.begin(), colours.begin() + used),
                               1 << bits};
        std::vector<Rgba8> row;
        std::vector<int> indices;
        int index = 0;
        // At 1 bit the first run ends five pixels into a byte, while the seventh ends at pixel
        // 136, exactly between bytes. The 212 pixels in all leave the last byte half filled at
        // that depth.
        for (const int run : {37, 8, 16, 1, 3, 64, 7, 9, 24, 2, 41}) {
            row.insert(row.end(), static_cast<std::size_t>(run), colours[index]);
            indices.insert(indices.end(), static_cast<std::size_t>(run), index);
            index = (index + 1) % used;
        }
        const int perByte = 8 / bits;
        std::vector<std::uint8_t> expected((row.size() + perByte - 1) / perByte, 0);
        // The first pixel goes to the highest bits. At 2 bits, pixel 5 is the second in its byte
        // and shifts by 8 - 2 - 2 = 4, so index 2 adds 0x20. The bytes must start at zero, as the
        // indices are only or-ed in.
        for (std::size_t i = 0; i < indices.size(); ++i)
            expected[i / perByte] |= static_cast<std::uint8_t>(
                indices[i] << (8 - bits - static_cast<int>(i % perByte) * bits));
        EXPECT_EQ(Packed(format, true, row), expected) << bits << " bits";
    }
}
