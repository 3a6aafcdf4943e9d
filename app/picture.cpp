#include "picture.h"

#include "core/draw_state.h"
#include "export/drawing.h"
#include "fractal_captions.h"
#include "render/drawing_context.h"
#include "render/fractals.h"
#include "render/lsystem_view.h"
#include "render/paint.h"

#include <algorithm>
#include <utility>

// ---- ShownPicture ------------------------------------------------------------------

ShownPicture PictureOnScreen(const DrawingContext& drawing, double devicePixelRatio)
{
    const TDrawState& s = drawing.State;
    const PixelRect area = DrawingAreaInDevicePixels(s, devicePixelRatio);
    std::shared_ptr<const LSystem> lsystem =
        s.FractalKind == LSystemKind ? SelectedLSystem(drawing) : nullptr;
    return {.fractal = lsystem ? &LSystemFractal : FindFractal(s.FractalKind),
            .lsystem = std::move(lsystem),
            .variation = LSystemVariation(drawing),
            .depth = s.Depth,
            .angle = s.AngleOffset,
            .left = s.WorldLeft,
            .right = s.WorldRight,
            .top = s.WorldTop,
            .size = QSize(s.ViewWidth, s.ViewHeight),
            .ratio = devicePixelRatio,
            .deviceSize = QSize(area.width, area.height),
            .endless = drawing.Deep.On,
            .view = drawing.Deep.On ? drawing.Deep.View : DeepView{},
            .detail = drawing.Deep.On ? drawing.Deep.Detail : 0};
}

namespace {

ExportOptions BaseOptions(const ShownPicture& shown, QSize size)
{
    ExportOptions o;
    o.fractal = shown.fractal;
    o.lsystem = shown.lsystem;
    o.variation = shown.variation;
    NamePicture(o);
    if (!o.lsystem && o.fractal)
        o.title = FractalCaption(*o.fractal).toStdString(); // as the menu names it
    o.depth = shown.depth;
    o.angle = shown.angle;
    o.left = shown.left;
    o.right = shown.right;
    o.top = shown.top;
    o.width = size.width();
    o.height = size.height();
    // Endless zoom: the view as shown, in double precision, down to the
    // picture's own pixel at any size.
    o.byPixel = shown.endless;
    o.view = shown.view;
    o.detail = shown.detail;
    o.devicePixelRatio = shown.ratio;
    // An L-system stays where the panel shows it, whatever the picture's shape.
    o.lsystemPanelWidth = shown.size.width();
    o.lsystemPanelHeight = shown.size.height();
    return o;
}

} // namespace

ExportOptions PngOptions(const ShownPicture& shown, QSize size)
{
    ExportOptions o = BaseOptions(shown, size);
    // The window widens its lines by the device pixel ratio; a picture
    // larger than the panel widens them as much again.
    const double factor = static_cast<double>(size.width()) / shown.deviceSize.width();
    // With a 400-pixel panel at ratio 2, deviceSize is 800 wide; a PNG 1600 wide gives factor 2
    // and line scale 4. The panel's device width must not be zero.
    o.lineScale = static_cast<float>(shown.ratio * factor);
    o.format = OutputFormat::Png;
    return o;
}

ExportOptions SvgOptions(const ShownPicture& shown, std::uint64_t maxBytes)
{
    // Logical size, not device size: the device pixel ratio does not enlarge the SVG, and
    // lineScale keeps its default.
    ExportOptions o = BaseOptions(shown, shown.size);
    o.maxSvgBytes = maxBytes;
    o.format = OutputFormat::Svg;
    return o;
}

ExportOptions PanelOptions(const ShownPicture& shown)
{
    // At the device size the factor in PngOptions is 1, so the line scale is just the device pixel
    // ratio.
    ExportOptions o = PngOptions(shown, shown.deviceSize);
    o.frame = true;
    return o;
}
