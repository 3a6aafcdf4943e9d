// The smallest PNG pixel format for a picture's colours, and the packing of
// the pixels OpenGL reads back (RGBA, 8 bits a channel) into that format's
// rows. No OpenGL and no file here: the PNG writer and the band loop use it,
// and tests check it alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A pixel as OpenGL reads it back with GL_RGBA, GL_UNSIGNED_BYTE: the four
// bytes red, green, blue, alpha in this order.
struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

// The order in which OpenGL hands a read pixel's four bytes over: GL_RGBA's,
// or GL_BGRA's, the order of llvmpipe's surfaces, which it then copies as
// they are instead of reordering every pixel.
enum class PixelOrder { Rgba, Bgra };

// The pixel as RGBA from a pixel read in `order`.
inline Rgba8 InRgbaOrder(Rgba8 read, PixelOrder order)
{
    return order == PixelOrder::Rgba ? read : Rgba8{read.b, read.g, read.r, read.a};
}

enum class PngColourType { Grey, GreyAlpha, Palette, Rgb, Rgba };

struct PngFormat {
    PngColourType type = PngColourType::Rgb;
    int bitDepth = 8;           // 1, 2, 4 or 8
    std::vector<Rgba8> palette; // Palette: the colours known; Grey: the levels known
    int paletteSlots = 0;       // Palette: the entries the file holds, for colours yet to come
    bool paletteAlpha = false;  // Palette: with the alpha of each entry

    int BitsPerPixel() const;
    std::size_t RowBytes(int width) const;
    bool IsTruecolour() const { return type == PngColourType::Rgb || type == PngColourType::Rgba; }
};

// The truecolour format every picture fits: RGB, or RGBA when the picture
// may be transparent.
PngFormat TruecolourFormat(bool transparent);

// The format with the fewest bits a pixel for these colours (a set, each
// colour once): a palette of 1, 2, 4 or 8 bits where there are at most 256
// colours, with as many slots as the bits address (at most `maxPalette`);
// grey where every colour is an opaque grey and grey takes no more bits (at
// 1, 2 or 4 bits only if the levels are exact there); otherwise the
// truecolour format.
PngFormat ChoosePngFormat(const std::vector<Rgba8>& colours, bool transparent,
                          int maxPalette = 256);

// A format chosen from a smooth picture's first colours, made room in for
// the shades its edges bring later: a palette of 8 bits with all the slots
// `maxPalette` allows, grey of 8 bits; truecolour as it is.
PngFormat WithRoomForShades(PngFormat format, int maxPalette = 256);

// Packs rows of RGBA pixels into rows of a format. A palette takes colours it
// has not seen yet into its free slots, in the order they come; a colour
// beyond its slots, or a grey format's non-grey, makes Pack say false, and
// the caller starts again in truecolour.
class PixelPacker {
public:
    // opaque: alpha is ignored (taken as 255), as for a picture on the panel.
    // order: the order of the bytes of the pixels given to Pack.
    PixelPacker(const PngFormat& format, bool opaque, PixelOrder order = PixelOrder::Rgba);

    // One row of `width` pixels, their bytes in the packer's order, into
    // `out` (RowBytes(width) bytes). False, with `out` half written, if a
    // pixel has a colour the format cannot hold.
    bool Pack(const Rgba8* pixels, int width, std::uint8_t* out);

    // The palette's colours so far, in the order of their indices.
    const std::vector<Rgba8>& Palette() const { return palette_; }

private:
    bool PackPalette(const Rgba8* pixels, int width, std::uint8_t* out);
    template <int Bits>
    bool PackPaletteAt(const Rgba8* pixels, int width, std::uint8_t* out);

    PngFormat format_;
    bool opaque_;
    PixelOrder order_;
    std::uint32_t alphaMask_; // alpha's bits set where alpha is ignored
    std::vector<Rgba8> palette_;
    std::vector<std::uint32_t> paletteWords_; // the palette's pixels as words, in order_
    std::uint32_t lastWord_ = 0;
    int lastIndex_ = -1;
};
