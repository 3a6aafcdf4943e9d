#include "picture.h"

#include "core/draw_state.h"
#include "export/drawing.h"
#include "export/export_progress.h"
#include "export/export_status.h"
#include "export/exporter.h"
#include "fractal_captions.h"
#include "render/drawing_context.h"
#include "render/fractals.h"
#include "render/lsystem_view.h"
#include "render/paint.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QProgressDialog>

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
    o.lineScale = static_cast<float>(shown.ratio * factor);
    o.format = OutputFormat::Png;
    return o;
}

ExportOptions SvgOptions(const ShownPicture& shown, std::uint64_t maxBytes)
{
    ExportOptions o = BaseOptions(shown, shown.size);
    o.maxSvgBytes = maxBytes;
    o.format = OutputFormat::Svg;
    return o;
}

ExportOptions PanelOptions(const ShownPicture& shown)
{
    ExportOptions o = PngOptions(shown, shown.deviceSize);
    o.frame = true;
    return o;
}

// ---- The progress dialog -------------------------------------------------------------

// Shows nothing for the first half second; then a modal progress dialog,
// kept up to date and its events handled every few thousand primitives.
// Until it shows, the window's input waits, so that nothing can change the
// drawing state under the drawing.
class PictureJob::DialogProgress final : public ExportProgress {
    Q_DECLARE_TR_FUNCTIONS(PictureJob)

public:
    DialogProgress(QWidget* window, QString label) : window_(window), label_(std::move(label))
    {
        clock_.start();
    }

    void Begin(std::uint64_t total, const std::string&, std::function<std::string()>) override
    {
        total_ = total;
        Tick(0);
    }
    void Advance(std::uint64_t done) override { Tick(done); }
    void Finish() override { Tick(total_); }

private:
    static constexpr qint64 ShowAfterMs = 500;
    static constexpr int Steps = 1000;

    void Tick(std::uint64_t done)
    {
        if (!dialog_ && clock_.elapsed() >= ShowAfterMs)
            Show();
        if (!dialog_)
            return;
        const std::uint64_t total = std::max<std::uint64_t>(total_, 1);
        dialog_->setValue(static_cast<int>(std::min(done, total) * Steps / total));
        QCoreApplication::processEvents();
        if (dialog_->wasCanceled())
            throw Interrupted();
    }

    void Show()
    {
        dialog_ = std::make_unique<QProgressDialog>(label_, tr("Отмена"), 0, Steps, window_);
        dialog_->setObjectName(QStringLiteral("PictureProgress"));
        dialog_->setWindowTitle(tr("Узорград"));
        dialog_->setWindowModality(Qt::WindowModal);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setMinimumDuration(0);
        dialog_->show();
    }

    QWidget* window_;
    QString label_;
    QElapsedTimer clock_;
    std::uint64_t total_ = 0;
    std::unique_ptr<QProgressDialog> dialog_;
};

// ---- PictureJob ------------------------------------------------------------------------

PictureJob::PictureJob(QWidget* window, QOpenGLContext* windowContext, QString label)
    : progress_(std::make_unique<DialogProgress>(window, std::move(label)))
{
    // One context current on a thread at a time, and the exporter's may come
    // from another window system interface than the window's.
    if (windowContext)
        windowContext->doneCurrent();
}

PictureJob::~PictureJob() = default;

QImage PictureJob::Image(const ExportOptions& options)
{
    DrawingContext drawing;
    return DrawImage(drawing, options, *progress_);
}

QByteArray PictureJob::Svg(const ExportOptions& options)
{
    DrawingContext drawing;
    ExportOutput output = ExportOutput::ToMemory();
    Export(drawing, options, output, *progress_);
    return output.Bytes();
}
