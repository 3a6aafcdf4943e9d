// The PNG in bands: a band of rows (a row of tiles, where the picture is wider
// than a tile) is drawn, read back, packed into the PNG's pixel format and
// handed to the writing thread, which filters, compresses and writes it while
// the next band is drawn. Memory holds a band or two, never the picture.
//
//   Layout        where the picture is drawn, in which tiles and bands
//   Colours       how many colours the palette makes room for
//   BandLoop      the loop over bands and tiles; the PNG's type is chosen
//                 once the first band is read
//   ExportPng     the steps, and a second pass in truecolour if the
//                 colours outgrow the palette
// band_tap.h leaves out what lies outside a band, notes the drawing's colours
// and projects a tile; band_writer.h is the writing thread; png_writer.h
// drives libpng; png_format.h chooses the type and packs the pixels.
//
// A smooth picture is drawn into a multisampled framebuffer object, band by
// band, each band resolved before it is read: it never takes the window-like
// surface, and its bands are as many times thinner as a pixel has samples, so
// that a band's samples take no more memory than a plain band's pixels would.
// Where OpenGL offers no multisampling, the picture is drawn at twice its
// size, lines twice as wide, and each 2 × 2 square of pixels read is averaged
// into one: four samples a pixel either way.
//
// The options' tuning (export_tuning.h) tries the other ways on small pictures.

#include "png_export.h"

#include "band_tap.h"
#include "band_writer.h"
#include "core/draw_state.h"
#include "drawing.h"
#include "export_progress.h"
#include "export_status.h"
#include "interrupt.h"
#include "offscreen_gl.h"
#include "offscreen_picture.h"
#include "output_file.h"
#include "png_format.h"
#include "png_writer.h"
#include "supersample.h"
#include "render/drawing_context.h"
#include "render/paint.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <vector>

namespace {

// Surface rows and band buffers are each kept to about this many bytes.
constexpr std::size_t BandBytes = std::size_t{24} << 20;
// Rows read back from OpenGL at once (a multiple of SupersampleSide).
constexpr int RowsReadAtOnce = 64;

// The kernel may give memory in huge pages (2 MiB) only where asked. A band
// is drawn into memory never touched before, and every first touch of a
// small page costs a fault; large anonymous mappings, the surfaces OpenGL
// draws in, are asked for huge pages. Where the kernel has none, nothing
// changes.
void AskForHugePages()
{
    constexpr unsigned long Large = 64ul << 20;
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return;
    char line[512];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long start = 0, end = 0, offset = 0, inode = 0;
        char permissions[8] = {}, device[32] = {}, path[256] = {};
        const int fields = std::sscanf(line, "%lx-%lx %7s %lx %31s %lu %255s", &start, &end,
                                       permissions, &offset, device, &inode, path);
        if (fields != 6 || inode != 0 || std::string_view(permissions) != "rw-p" ||
            end - start < Large)
            continue; // a file, the heap, the stack, or small
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
    std::fclose(maps);
}

// The order to read pixels back in. llvmpipe keeps its surfaces in BGRA and
// copies them out as they are in that order; asked for RGBA, it reorders
// every pixel first, a fifth of a large poster's time. GL_BGRA came with
// OpenGL 1.2, and with the extension GL_EXT_bgra before.
PixelOrder ReadOrderOfContext()
{
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if (version && std::sscanf(version, "%d.%d", &major, &minor) == 2 &&
        (major > 1 || (major == 1 && minor >= 2)))
        return PixelOrder::Bgra;
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (extensions && std::strstr(extensions, "GL_EXT_bgra"))
        return PixelOrder::Bgra;
    return PixelOrder::Rgba;
}

// ---- Layout ------------------------------------------------------------------------

enum class Surface {
    // A surface OpenGL treats as a window, as large as the viewer's OpenGL
    // surface would be, the picture where the viewer's drawing area is: every
    // pixel as the viewer's. A band is drawn through a scissor on a new
    // surface each time; the surface's memory is only taken where it is
    // drawn, so a band costs its own rows.
    Window,
    // A framebuffer object of one tile, the whole picture's viewport shifted
    // to put the tile on it. A plain picture's rows are laid top-down where
    // OpenGL can, as on the viewer's window: where the tile is the whole
    // picture, at the window's place too, every pixel is the window's.
    Framebuffer,
    // The same for pictures larger than OpenGL's viewport: each tile's own
    // part of the world window projected onto it.
    Projected,
};

struct Layout {
    int width = 0;
    int height = 0;
    Surface surface = Surface::Window;
    int x0 = 0; // where the tile's (or the picture's) corner lies on the surface
    int y0 = 0;
    // Where the tile's top row lies on a framebuffer whose rows run top-down.
    int topRow = 0;
    int tileWidth = 0;
    int bandRows = 0;

    int TilesAcross() const { return (width + tileWidth - 1) / tileWidth; }
    int Bands() const { return (height + bandRows - 1) / bandRows; }
    std::uint64_t Tiles() const
    {
        return static_cast<std::uint64_t>(TilesAcross()) * static_cast<std::uint64_t>(Bands());
    }
    std::string Description() const
    {
        std::string text =
            surface == Surface::Window ? "window-like surface" : "framebuffer object";
        if (Bands() > 1)
            text += ", " + std::to_string(Bands()) + " bands";
        return text;
    }
};

// Rows of a band, at most, whose surface is `surfaceWidth` pixels wide: the
// surface's rows, the first band's pixels as read and each band buffer (at
// most 4 bytes a pixel) stay within BandBytes; a smooth picture's surface,
// `samples` to a pixel, too.
int BandRowsFor(const ExportOptions& o, int surfaceWidth, int samples = 1)
{
    const int asked = std::max(0, o.tuning.bandRows);
    const auto widest = static_cast<std::size_t>(std::max(surfaceWidth, o.width));
    const auto pixelBytes = 4 * static_cast<std::size_t>(samples);
    const int rows =
        asked > 0 ? asked
                  : static_cast<int>(std::max<std::size_t>(1, BandBytes / (pixelBytes * widest)));
    return std::min(rows, o.height);
}

// Best, the window-like surface (the tuning's tile side asks for tiles
// instead, at most of that side); else framebuffer tiles. The tuning's band
// rows set the rows of a band. A picture drawn at `supersample` times its size
// has bands and tiles of whole squares of pixels.
Layout ChooseLayout(const TDrawState& s, const ExportOptions& o, OffscreenGl& context,
                    const GlLimits& limits, int supersample)
{
    Layout layout{.width = o.width, .height = o.height};
    const int askedTile = std::max(0, o.tuning.tileSide);
    const bool fitsViewport =
        o.width <= limits.viewportWidth && o.height <= limits.viewportHeight && !o.tuning.projected;
    const int surfaceWidth = o.width + s.MarginLeft + s.MarginRight;
    if (askedTile == 0 && fitsViewport && !o.smooth && UseViewersSurface(context, s, o)) {
        layout.surface = Surface::Window;
        layout.x0 = s.MarginLeft;
        layout.y0 = s.MarginBottom;
        layout.tileWidth = o.width;
        layout.bandRows = BandRowsFor(o, surfaceWidth);
        return layout;
    }

    int side = limits.renderbufferSide;
    if (!fitsViewport)
        side = std::min({side, limits.viewportWidth, limits.viewportHeight});
    if (askedTile > 0)
        side = std::min(side, std::max(askedTile, 8));
    if (side < 8)
        throw ExportFailure{ExitFailed, "this OpenGL gives no framebuffer to draw in"};
    layout.surface = fitsViewport ? Surface::Framebuffer : Surface::Projected;
    // Tiles side by side start on whole bytes of a row packed at 1 bit a pixel.
    const int across = 8 * supersample;
    layout.tileWidth = o.width <= side ? o.width : side / across * across;
    const int samples = o.smooth && supersample == 1 ? SmoothSamples : 1;
    layout.bandRows = std::min(BandRowsFor(o, layout.tileWidth, samples), side);
    layout.bandRows = std::max(supersample, layout.bandRows / supersample * supersample);
    // On the viewer's surface the picture's top row lies this far below
    // the surface's top.
    const int topRow =
        std::max(0, s.MarginTop - ToDevicePixels(BarStripHeight, o.devicePixelRatio));
    if (layout.surface == Surface::Framebuffer && o.width + s.MarginLeft <= side &&
        o.height + std::max(s.MarginBottom, topRow) <= side) {
        layout.x0 = s.MarginLeft;
        layout.y0 = s.MarginBottom;
        layout.topRow = topRow;
    }
    return layout;
}

// ---- Colours ---------------------------------------------------------------------------

void AddColour(std::vector<Rgba8>& colours, Rgba8 c)
{
    if (colours.size() < BandTap::MaxColours && std::ranges::find(colours, c) == colours.end())
        colours.push_back(c);
}

// A colour as OpenGL most likely writes it, to count the colours to come;
// the palette takes the colours as they are read back.
Rgba8 Approximately(float r, float g, float b, float a)
{
    const auto channel = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {channel(r), channel(g), channel(b), channel(a)};
}

// Colours beyond the palette chosen: the picture is written again in truecolour.
struct PaletteOutgrown {};

// ---- BandLoop -----------------------------------------------------------------------------

class BandLoop {
public:
    // `o` says what is drawn, `picture` what is written: the same, or for a
    // supersampled picture, `supersample` times as large.
    BandLoop(DrawingContext& drawingContext, const OffscreenPicture& offscreen,
             const ExportOptions& picture, const Layout& layout, std::optional<PngFormat> format,
             std::uint64_t primitives)
        : drawingContext_(drawingContext), o_(offscreen.drawn), picture_(picture),
          supersample_(offscreen.Supersample()), samples_(offscreen.FramebufferSamples()),
          context_(*offscreen.context), layout_(layout), format_(std::move(format)),
          primitives_(std::max<std::uint64_t>(primitives, 1)), readOrder_(ReadOrderOfContext()),
          target_(drawingContext, o_, true, [this](std::uint64_t drawn) { OnDrawn(drawn); })
    {
        // Drawn in one piece, a primitive off the band is off the picture,
        // where the rasteriser leaves it out as the window's does: looking at
        // every primitive would cost more than the few it finds.
        if (OnePiece())
            target_.Band().KeepEverything();
    }

    void Run(OutputFile& out, ExportProgress& progress);
    std::uint64_t RowsWritten() const { return writer_ ? writer_->RowsWritten() : 0; }

private:
    // The framebuffer's rows, drawn from now on top-down where OpenGL can.
    void UseFramebuffer(int samples);
    void DrawTile(int band, int tile);
    void DrawOnlyWhatReaches(int band, const PixelRect& tile);
    void ReadTile(int band, int tile, std::uint8_t* rows, std::size_t rowBytes);
    void StartWriting(OutputFile& out, const std::vector<Rgba8>& seen);
    void OnDrawn(std::uint64_t drawn);
    bool OnePiece() const { return layout_.Tiles() == 1; }
    int BandTop(int band) const { return band * layout_.bandRows; }
    int BandRows(int band) const { return std::min(layout_.bandRows, o_.height - BandTop(band)); }
    int TileLeft(int tile) const { return tile * layout_.tileWidth; }
    int TileColumns(int tile) const
    {
        return std::min(layout_.tileWidth, o_.width - TileLeft(tile));
    }
    // The band's rows as written.
    int PictureRows(int band) const { return BandRows(band) / supersample_; }

    DrawingContext& drawingContext_;
    const ExportOptions& o_;       // as drawn
    const ExportOptions& picture_; // as written
    int supersample_;
    int samples_; // of a multisampled framebuffer
    OffscreenGl& context_;
    const Layout& layout_;
    std::optional<PngFormat> format_; // none: chosen after the first band
    std::uint64_t primitives_;        // of one drawing
    PixelOrder readOrder_;            // of the pixels read back
    PictureTarget target_;
    std::unique_ptr<Framebuffer> framebuffer_;
    bool topDown_ = false; // the framebuffer's rows
    std::optional<PixelPacker> packer_;
    std::unique_ptr<PngWriter> png_;
    std::unique_ptr<BandWriter> writer_;
    std::vector<Rgba8> readBuffer_;
    std::vector<Rgba8> averaged_; // a row of a supersampled picture
    ExportProgress* progress_ = nullptr;
    std::uint64_t drawingsDone_ = 0;
    std::uint64_t drawnBefore_ = 0;
};

// Progress counts in primitives, all tiles together: half for drawing, half
// for writing.

void BandLoop::OnDrawn(std::uint64_t drawn)
{
    if (!progress_)
        return;
    const double drawings = static_cast<double>(layout_.Tiles());
    const double inTile =
        std::min(1.0, static_cast<double>(drawn - drawnBefore_) / static_cast<double>(primitives_));
    const double drawnShare = (static_cast<double>(drawingsDone_) + inTile) / drawings;
    const double writtenShare = static_cast<double>(RowsWritten()) / picture_.height;
    progress_->Advance(static_cast<std::uint64_t>((drawnShare + writtenShare) * 0.5 * drawings *
                                                  static_cast<double>(primitives_)));
}

// The calls of the drawing whose figure lies wholly outside the tile are
// not entered (render/deep_zoom.h), so that a band runs only the part of the
// drawing that reaches it rather than all of it. At the user's depth the
// calls that are entered are the same as without it, and so are the pixels.
// The first band enters every call: the colours of the whole drawing pass
// the tap there and choose the PNG's format before anything is written.
void BandLoop::DrawOnlyWhatReaches(int band, const PixelRect& tile)
{
    DeepZoom& z = drawingContext_.Deep;
    if (band == 0 || o_.tuning.enterEveryCall)
        return;
    if (!z.On) {
        if (o_.lsystem)
            return; // an L-system at the user's depth is read whole
        z.On = true;
        z.KeepsDepth = true;
        z.MarginPixels = LineReach(o_);
    }
    z.Part = DeepZoom::Box{static_cast<double>(tile.x), static_cast<double>(tile.y),
                           static_cast<double>(tile.x + tile.width),
                           static_cast<double>(tile.y + tile.height)};
}

void BandLoop::DrawTile(int band, int tile)
{
    const int top = BandTop(band);
    const int rows = BandRows(band);
    // The tile in the picture's pixels, origin at the bottom left as OpenGL counts.
    const PixelRect rect{TileLeft(tile), o_.height - top - rows, TileColumns(tile), rows};
    SetUpDrawState(drawingContext_, o_);
    DrawOnlyWhatReaches(band, rect);
    BandTap& tap = target_.Band();
    switch (layout_.surface) {
    case Surface::Window:
        // A band among others is kept to its rows. A picture drawn in one
        // piece needs no scissor: only its own rectangle is read back, and
        // the rasteriser tests every fragment against one (a tenth of a
        // deep drawing's time).
        if (!OnePiece()) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(layout_.x0, layout_.y0 + rect.y, rect.width, rect.height);
        }
        tap.SetBand({layout_.x0, layout_.y0 + rect.y, rect.width, rect.height});
        tap.Project(std::nullopt, o_.width, o_.height);
        target_.Paint(drawingContext_,
                      PictureView(o_, {layout_.x0, layout_.y0, o_.width, o_.height}, true));
        break;
    case Surface::Framebuffer:
        tap.Project(std::nullopt, o_.width, o_.height);
        if (topDown_) {
            // The viewport's y names its top row: the band's top row on the tile's.
            tap.SetBand({layout_.x0, layout_.topRow, rect.width, rect.height}, true);
            target_.Paint(
                drawingContext_,
                PictureView(o_, {layout_.x0 - rect.x, layout_.topRow - top, o_.width, o_.height},
                            true));
            break;
        }
        tap.SetBand({layout_.x0, layout_.y0, rect.width, rect.height});
        target_.Paint(
            drawingContext_,
            PictureView(o_, {layout_.x0 - rect.x, layout_.y0 - rect.y, o_.width, o_.height}, true));
        break;
    case Surface::Projected: {
        tap.SetBand({0, 0, rect.width, rect.height});
        tap.Project(rect, o_.width, o_.height);
        ViewPaint view = PictureView(o_, {0, 0, rect.width, rect.height}, true);
        view.pictureWidth = o_.width; // the tap's matrix: the whole picture's
        view.pictureHeight = o_.height;
        target_.Paint(drawingContext_, view);
        break;
    }
    }
    drawnBefore_ = target_.Primitives();
    ++drawingsDone_;
}

// Reads the tile's rows, bottom-up in OpenGL (top-down on a framebuffer so
// drawn), into the band's rows, top-down, packed; with no packer yet, into
// the band as it was read. A supersampled tile's squares of pixels are
// averaged on the way.
void BandLoop::ReadTile(int band, int tile, std::uint8_t* rows, std::size_t rowBytes)
{
    const int bandRows = BandRows(band);
    const int columns = TileColumns(tile);
    const int n = supersample_;
    const int pictureRows = bandRows / n;
    const int pictureColumns = columns / n;
    const int left = TileLeft(tile) / n;
    int x = layout_.x0;
    int y = layout_.y0;
    if (layout_.surface == Surface::Window) {
        y += o_.height - BandTop(band) - bandRows;
    } else if (layout_.surface == Surface::Projected) {
        x = y = 0;
    } else if (topDown_) {
        y = layout_.topRow;
    }
    readBuffer_.resize(static_cast<std::size_t>(columns) * RowsReadAtOnce);
    averaged_.resize(static_cast<std::size_t>(pictureColumns));
    for (int first = 0; first < bandRows; first += RowsReadAtOnce) {
        const int count = std::min(RowsReadAtOnce, bandRows - first);
        ReadPixels(x, y + first, columns, count, readOrder_, readBuffer_.data());
        for (int r = 0; r < count / n; ++r) {
            const Rgba8* pixels = readBuffer_.data() + static_cast<std::size_t>(r) * n * columns;
            if (n > 1) {
                AverageSquares(pixels, columns, averaged_.data(), pictureColumns);
                pixels = averaged_.data();
            }
            const int read = first / n + r; // rows of the picture read before
            const int bandRow = topDown_ ? read : pictureRows - 1 - read;
            std::uint8_t* out = rows + static_cast<std::size_t>(bandRow) * rowBytes;
            if (!packer_) {
                std::memcpy(out + static_cast<std::size_t>(left) * 4, pixels,
                            static_cast<std::size_t>(pictureColumns) * 4);
            } else if (!packer_->Pack(pixels, pictureColumns, out + format_->RowBytes(left))) {
                throw PaletteOutgrown{};
            }
        }
    }
}

void BandLoop::StartWriting(OutputFile& out, const std::vector<Rgba8>& seen)
{
    if (!format_) {
        std::vector<Rgba8> colours = seen;
        // How many colours the palette has room for: those of the drawing and
        // what the first band shows, or, tuned so, just those the first band
        // shows, which lets tests see a later band outgrow it.
        int paletteSlots = std::max(0, o_.tuning.paletteSlots);
        if (o_.tuning.paletteFromFirstBand) {
            paletteSlots = static_cast<int>(seen.size());
        } else {
            const Rgba& clear = picture_.transparent ? Transparent : PanelGrey;
            AddColour(colours, Approximately(clear.r, clear.g, clear.b, clear.a));
            for (const BandTap::Colour& c : target_.Band().Colours())
                AddColour(colours, Approximately(c.r, c.g, c.b, 1.0f));
        }
        format_ =
            ChoosePngFormat(colours, picture_.transparent, paletteSlots > 0 ? paletteSlots : 256);
        if (o_.smooth)
            format_ = WithRoomForShades(*format_, paletteSlots > 0 ? paletteSlots : 256);
        if (format_->type == PngColourType::Palette)
            format_->palette = seen; // the others as they come
    }
    packer_.emplace(*format_, !picture_.transparent, readOrder_);
    png_ = std::make_unique<PngWriter>(
        out, picture_.width, picture_.height, *format_,
        std::vector<PngWriter::Text>{{"Software", "uzorgrad-render"}, {"Title", picture_.title}});
    writer_ = std::make_unique<BandWriter>(*png_, format_->RowBytes(picture_.width),
                                           layout_.bandRows / supersample_);
}

// A smooth picture keeps OpenGL's own rows, as the viewer's smooth panel
// does; a projected tile is no part of a viewer's window.
void BandLoop::UseFramebuffer(int samples)
{
    // A smooth picture keeps OpenGL's rows, as the viewer's smooth panel and
    // an animation's frames have them, supersampled too.
    const bool topDown = layout_.surface == Surface::Framebuffer && !o_.smooth;
    const int height =
        (topDown ? std::max(layout_.y0, layout_.topRow) : layout_.y0) + layout_.bandRows;
    framebuffer_ = Framebuffer::Create(context_, layout_.x0 + layout_.tileWidth, height, samples);
    topDown_ = topDown && framebuffer_->DrawRowsTopDown();
}

void BandLoop::Run(OutputFile& out, ExportProgress& progress)
{
    progress_ = &progress;
    if (layout_.surface != Surface::Window)
        UseFramebuffer(samples_);
    for (int band = 0; band < layout_.Bands(); ++band) {
        if (layout_.surface == Surface::Window && band > 0 &&
            !UseViewersSurface(context_, drawingContext_.State, o_))
            throw ExportFailure{ExitFailed, "OpenGL gives no surface for the next band"};
        if (band == 0 || layout_.surface == Surface::Window)
            AskForHugePages();

        // The first band waits as read, until its colours have chosen the format.
        std::vector<Rgba8> firstBand;
        if (!writer_ && !format_)
            firstBand.resize(static_cast<std::size_t>(picture_.width) * PictureRows(band));
        else if (!writer_)
            StartWriting(out, {});
        for (int tile = 0; tile < layout_.TilesAcross(); ++tile) {
            DrawTile(band, tile);
            if (framebuffer_)
                framebuffer_->Resolve(layout_.x0 + layout_.tileWidth,
                                      layout_.y0 + layout_.bandRows);
            if (!firstBand.empty())
                ReadTile(band, tile, reinterpret_cast<std::uint8_t*>(firstBand.data()),
                         static_cast<std::size_t>(picture_.width) * 4);
            else
                ReadTile(band, tile, writer_->NextBuffer(), format_->RowBytes(picture_.width));
        }
        if (!firstBand.empty()) {
            std::vector<Rgba8> seen;
            Rgba8 last = firstBand.front();
            AddColour(seen, InRgbaOrder(last, readOrder_));
            for (const Rgba8 c : firstBand)
                if (!(c == last))
                    AddColour(seen, InRgbaOrder(last = c, readOrder_));
            StartWriting(out, seen);
            std::uint8_t* rows = writer_->NextBuffer();
            const std::size_t rowBytes = format_->RowBytes(picture_.width);
            for (int r = 0; r < PictureRows(band); ++r)
                if (!packer_->Pack(firstBand.data() + static_cast<std::size_t>(r) * picture_.width,
                                   picture_.width, rows + static_cast<std::size_t>(r) * rowBytes))
                    throw PaletteOutgrown{};
            firstBand = {};
        }
        writer_->Submit(PictureRows(band));
        OnDrawn(target_.Primitives());
    }
    ThrowIfOpenGlFailed();
    writer_->WaitUntilWritten([this] { OnDrawn(target_.Primitives()); });
    png_->Finish();
    png_->RewritePalette(packer_->Palette());
}

} // namespace

void ExportPng(DrawingContext& drawingContext, const ExportOptions& picture, OutputFile& out,
               ExportProgress& progress)
{
    const OffscreenPicture offscreen(drawingContext, picture);
    const ExportOptions& o = offscreen.drawn;
    const bool supersampled = offscreen.supersampled;
    OffscreenGl& context = *offscreen.context;
    const Layout layout =
        ChooseLayout(drawingContext.State, o, context, offscreen.limits, offscreen.Supersample());
    const std::uint64_t tiles = layout.Tiles();

    const std::uint64_t primitives = EstimateDrawing(drawingContext, o);
    const std::uint64_t total = primitives * tiles;
    std::string what = "drawing " + std::to_string(primitives) + " primitives";
    if (tiles > 1)
        what += " in each of " + std::to_string(tiles) + " tiles";
    what += " (OpenGL: " + context.Description() + ", " + layout.Description();
    if (supersampled)
        what += ", smoothed by drawing at twice the size";
    what += ")";

    std::optional<PngFormat> format;
    for (;;) {
        const BandLoop* running = nullptr;
        progress.Begin(total, what, [&] {
            const std::uint64_t rows = running ? running->RowsWritten() : 0;
            return std::to_string(rows) + "/" + std::to_string(picture.height) + " rows written";
        });
        try {
            BandLoop loop(drawingContext, offscreen, picture, layout, format, primitives);
            running = &loop;
            loop.Run(out, progress);
            progress.Finish();
            break;
        } catch (const PaletteOutgrown&) {
        }
        // More colours than the palette: everything again, in truecolour.
        what = std::string("more colours than a palette holds; drawing again in ") +
               (o.transparent ? "RGBA" : "RGB");
        format = TruecolourFormat(o.transparent);
        out.Restart();
        if (layout.surface == Surface::Window &&
            !UseViewersSurface(context, drawingContext.State, o))
            throw ExportFailure{ExitFailed, "OpenGL gives no surface for the picture"};
    }
    ThrowIfInterrupted();
    out.Commit();
}
