/*
 * Finds the cheapest PNG layout for a set of colours and packs rows of read-back pixels into it.
 * ChoosePngFormat weighs grey, palette and truecolour against each other, and the format it
 * returns seeds a PixelPacker with the colours known so far. The packer then takes one row at a
 * time and carries its growing palette and the last colour looked up from row to row, so one
 * packer must serve all rows that share a palette. A row that does not fit makes Pack return
 * false, and its output is then unusable.
 */
#include "png_format.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsGrey(Rgba8 c) { return c.r == c.g && c.g == c.b; }

// The step between the grey levels a bit depth stores, on the 0-255 scale.
int GreyStep(int bits) { return 255 / ((1 << bits) - 1); }

// The fewest bits that store every opaque grey level exactly.
int GreyBits(const std::vector<Rgba8>& colours)
{
    // Tried from the smallest up: levels 0, 85 and 255 fail at 1 bit (85 % 255 is 85) and pass at
    // 2 bits, where the step is 85. Only red is looked at, so the colours must already be known to
    // be grey.
    for (const int bits : {1, 2, 4})
        if (std::ranges::all_of(colours,
                                [step = GreyStep(bits)](Rgba8 c) { return c.r % step == 0; }))
            return bits;
    return 8;
}

int PaletteBits(std::size_t colours)
{
    // Five colours need 4 bits, since PNG has no palette of 3. A count above 256 would also give
    // 8, so the caller checks the count first.
    return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
}

} // namespace

int PngFormat::BitsPerPixel() const
{
    // Only grey and palette vary in depth; the other types have 8 bits in each channel, whatever
    // bitDepth says.
    switch (type) {
    case PngColourType::Grey:
    case PngColourType::Palette: return bitDepth;
    case PngColourType::GreyAlpha: return 16;
    case PngColourType::Rgb: return 24;
    case PngColourType::Rgba: return 32;
    }
    return 32;
}

std::size_t PngFormat::RowBytes(int width) const
{
    // Rounded up to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes. The casts come
    // before the product, which could pass the range of int for a wide row.
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(BitsPerPixel()) + 7) / 8;
}

PngFormat TruecolourFormat(bool transparent)
{
    return {transparent ? PngColourType::Rgba : PngColourType::Rgb, 8, {}};
}

PngFormat ChoosePngFormat(const std::vector<Rgba8>& given, bool transparent, int maxPalette)
{
    // On the panel every pixel is opaque, whatever the alpha read back.
    std::vector<Rgba8> colours;
    for (Rgba8 c : given) {
        if (!transparent)
            c.a = 255;
        // Searched after alpha is settled, so colours that differ only in an ignored alpha count
        // once and do not push the palette to a larger depth.
        if (std::ranges::find(colours, c) == colours.end())
            colours.push_back(c);
    }
    // Without this, the empty set would pass as all grey below and get a format of 1 bit.
    if (colours.empty())
        return TruecolourFormat(transparent);

    const bool opaqueGrey =
        std::ranges::all_of(colours, [](Rgba8 c) { return IsGrey(c) && c.a == 255; });
    const bool palette = colours.size() <= static_cast<std::size_t>(std::min(maxPalette, 256));
    const int paletteBits = palette ? PaletteBits(colours.size()) : 0;
    if (opaqueGrey) {
        const int greyBits = GreyBits(colours);
        // Grey wins a tie: black and white take 1 bit either way. Greys 0 and 100 need 8 bits as
        // levels but 1 bit as palette indices, so they become a palette.
        if (!palette || greyBits <= paletteBits)
            return {PngColourType::Grey, greyBits, colours};
    }
    // Three colours take 2 bits and so get 4 slots, one of them free for a colour that turns up
    // while packing.
    if (palette)
        return {PngColourType::Palette, paletteBits, colours,
                std::min(1 << paletteBits, std::min(maxPalette, 256)), transparent};
    // An opaque grey picture has returned by now, so some alpha here is below 255 and must be
    // stored: 16 bits a pixel instead of 32.
    if (transparent && std::ranges::all_of(colours, IsGrey))
        return {PngColourType::GreyAlpha, 8, {}};
    return TruecolourFormat(transparent);
}

PngFormat WithRoomForShades(PngFormat format, int maxPalette)
{
    if (format.type == PngColourType::Palette) {
        format.bitDepth = 8;
        format.paletteSlots = std::min(maxPalette, 256);
    } else if (format.type == PngColourType::Grey) {
        format.bitDepth = 8;
    }
    return format;
}

// ---- PixelPacker ---------------------------------------------------------------------

namespace {

// A pixel's four bytes as one word, to compare at once.
std::uint32_t Word(const Rgba8& pixel)
{
    std::uint32_t word;
    std::memcpy(&word, &pixel, sizeof word);
    return word;
}

} // namespace

PixelPacker::PixelPacker(const PngFormat& format, bool opaque, PixelOrder order)
    : format_(format), opaque_(opaque), order_(order),
      alphaMask_(Word(Rgba8{0, 0, 0, opaque ? std::uint8_t{255} : std::uint8_t{0}}))
{
    // Ignoring alpha can make two entries equal. The second is dropped and later ones move up, so
    // indices in packed rows refer to Palette(), not to the format's list.
    for (Rgba8 c : format_.palette) {
        if (opaque)
            c.a = 255;
        if (std::ranges::find(palette_, c) == palette_.end()) {
            palette_.push_back(c);
            // Swapping red and blue is its own inverse.
            paletteWords_.push_back(Word(InRgbaOrder(c, order_)));
        }
    }
}

// Runs of one colour are the rule: the last colour's index is kept, and a
// whole byte's pixels of that colour are told by one comparison of them all
// (a poster of line art packs 1.07 billion pixels, a sixth of its time).
template <int Bits>
bool PixelPacker::PackPaletteAt(const Rgba8* pixels, int width, std::uint8_t* out)
{
    constexpr int PerByte = 8 / Bits;
    // The byte of PerByte pixels of one index: the index in every field.
    constexpr unsigned Fields = 0xFFu / ((1u << Bits) - 1u);
    for (int x = 0; x < width; x += PerByte) {
        const int count = std::min(PerByte, width - x);
        // A short last byte takes the slow path, because comparing a full byte's pixels would read
        // past the row. An index of -1 means no colour has been looked up yet; lastWord_ alone
        // cannot tell, as 0 may be a real pixel.
        if (count == PerByte && lastIndex_ >= 0) {
            std::uint32_t differ = 0;
            for (int k = 0; k < PerByte; ++k)
                differ |= (Word(pixels[x + k]) | alphaMask_) ^ lastWord_;
            // At 2 bits Fields is 0x55, so index 2 gives 0xAA, the index four times over.
            if (differ == 0) {
                *out++ = static_cast<std::uint8_t>(static_cast<unsigned>(lastIndex_) * Fields);
                continue;
            }
        }
        unsigned byte = 0;
        for (int k = 0; k < count; ++k) {
            const std::uint32_t word = Word(pixels[x + k]) | alphaMask_;
            if (word != lastWord_ || lastIndex_ < 0) {
                auto found = std::ranges::find(paletteWords_, word);
                if (found == paletteWords_.end()) {
                    if (static_cast<int>(palette_.size()) >= format_.paletteSlots)
                        return false;
                    Rgba8 colour = InRgbaOrder(pixels[x + k], order_);
                    if (opaque_)
                        colour.a = 255;
                    // Both lists grow together, so one index serves the RGBA colour for the file
                    // and the word in read order for comparing.
                    palette_.push_back(colour);
                    paletteWords_.push_back(word);
                    found = paletteWords_.end() - 1;
                }
                lastWord_ = word;
                lastIndex_ = static_cast<int>(found - paletteWords_.begin());
            }
            // The leftmost pixel ends in the highest bits, as PNG wants it. The shift below lines
            // up a short last byte: 3 pixels of 1 bit move up by 5.
            byte = (byte << Bits) | static_cast<unsigned>(lastIndex_);
        }
        *out++ = static_cast<std::uint8_t>(byte << ((PerByte - count) * Bits));
    }
    return true;
}

bool PixelPacker::PackPalette(const Rgba8* pixels, int width, std::uint8_t* out)
{
    switch (format_.bitDepth) {
    case 1: return PackPaletteAt<1>(pixels, width, out);
    case 2: return PackPaletteAt<2>(pixels, width, out);
    case 4: return PackPaletteAt<4>(pixels, width, out);
    default: return PackPaletteAt<8>(pixels, width, out);
    }
}

bool PixelPacker::Pack(const Rgba8* pixels, int width, std::uint8_t* out)
{
    const int bits = format_.bitDepth;
    // Where red and blue come in the pixels; grey is the same either way.
    const int red = order_ == PixelOrder::Rgba ? 0 : 2;
    const int blue = 2 - red;
    switch (format_.type) {
    case PngColourType::Palette: return PackPalette(pixels, width, out);
    case PngColourType::Grey: {
        const int step = GreyStep(bits);
        const int perByte = 8 / bits;
        for (int x = 0; x < width;) {
            unsigned byte = 0;
            const int end = std::min(width, x + perByte);
            int shift = 8;
            for (; x < end; ++x) {
                Rgba8 c = pixels[x];
                if (opaque_)
                    c.a = 255;
                // Checked for every pixel, as the format may have been chosen before this colour
                // was seen: at 4 bits a level of 100 fails, since 100 % 17 is 15.
                if (!IsGrey(c) || c.a != 255 || c.r % step != 0)
                    return false;
                shift -= bits;
                byte |= static_cast<unsigned>(c.r / step) << shift;
            }
            *out++ = static_cast<std::uint8_t>(byte);
        }
        return true;
    }
    case PngColourType::GreyAlpha:
        for (int x = 0; x < width; ++x) {
            const Rgba8 c = pixels[x];
            if (!IsGrey(c))
                return false;
            *out++ = c.r;
            *out++ = opaque_ ? std::uint8_t{255} : c.a;
        }
        return true;
    case PngColourType::Rgb:
        for (int x = 0; x < width; ++x) {
            const auto* c = reinterpret_cast<const std::uint8_t*>(pixels + x);
            *out++ = c[red];
            *out++ = c[1];
            *out++ = c[blue];
        }
        return true;
    case PngColourType::Rgba:
        for (int x = 0; x < width; ++x) {
            const auto* c = reinterpret_cast<const std::uint8_t*>(pixels + x);
            *out++ = c[red];
            *out++ = c[1];
            *out++ = c[blue];
            *out++ = opaque_ ? std::uint8_t{255} : c[3];
        }
        return true;
    }
    return false;
}
