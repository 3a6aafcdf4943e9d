// The main form: start-up and shutdown of the OpenGL surface, the paint
// cycle, pan and zoom, and the fractal controls.
//
//   Construction and FormCreate / FormDestroy
//   Paint cycle: FormResize, FormPaint
//   Pan and zoom: FormMouseDown, FormMouseUp, FormMouseMove, FormMouseWheel
//   Controls: the menu, StartFractal, ScrollBar1Change, FormKeyDown; the
//   L-system items live in lsystem_controls.cpp
//   The picture: save and copy, waiting for a drawing's end

#include "mainwindow.h"

#include "about/aboutbox.h"
#include "core/draw_state.h"
#include "core/pan_zoom.h"
#include "glsurface.h"
#include "lsystem_controls.h"
#include "picture.h"
#include "pump.h"
#include "savedialog.h"
#include "export/export_status.h"
#include "render/fractals.h"
#include "render/lsystem_view.h"
#include "render/paint.h"
#include "render/progress.h"
#include "render/renderer.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QOpenGLContext>
#include <QScreen>
#include <QScrollBar>
#include <QSurfaceFormat>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <new>
#include <utility>

namespace {

// Size of the client area below the menu bar at start, in logical pixels.
constexpr int StartClientWidth = 300;
constexpr int StartClientHeight = 281;

// The largest SVG saved to a file, and put on the clipboard.
constexpr std::uint64_t SavedSvgLimit = std::uint64_t{1} << 30;
constexpr std::uint64_t CopiedSvgLimit = DefaultMaxSvgBytes;

const QString Title = QStringLiteral("Узорград");

// How often a long drawing's progress in the title is brought up to date.
constexpr int ProgressUpdateMs = 200;

std::uint16_t VirtualKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VkReturn;
    case Qt::Key_Backspace: return VkBack;
    case Qt::Key_Escape: return VkEscape;
    default: return 0;
    }
}

} // namespace

// ---- Construction, FormCreate and FormDestroy ----------------------------------

TfrmGL::TfrmGL(GlPath glPath) : gl_(MakeOpenGlTarget(glPath))
{
    setWindowTitle(Title);
    BuildMenu();

    // The client area: a strip along the top that holds the angle bar, and
    // the OpenGL surface below it, as wide and as far down as the client
    // area. The bar lies beside the surface, never over it: a Wayland
    // compositor does not show a native child window over an embedded OpenGL
    // one (see docs/wayland.md). The strip is painted in the colour the
    // surface clears to, so that the two read as one background.
    auto* client = new QWidget(this);
    client->setAutoFillBackground(true);
    QPalette background = client->palette();
    background.setColor(QPalette::Window,
                        QColor::fromRgbF(BackgroundGrey.r, BackgroundGrey.g, BackgroundGrey.b));
    client->setPalette(background);
    setCentralWidget(client);
    client->installEventFilter(this); // its resizes are the form's

    surface_ = new GlSurface;
    ConnectSurface();
    surfaceContainer_ = QWidget::createWindowContainer(surface_, client);
    surfaceContainer_->setFocusPolicy(Qt::NoFocus);
    // A surface of no height would not come back on Wayland once the window
    // is higher again: one row of pixels keeps it, and the client area at
    // least that high.
    surfaceContainer_->setMinimumHeight(1);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, BarStripHeight, 0, 0);
    layout->addWidget(surfaceContainer_);

    ScrollBar1 = new QScrollBar(Qt::Horizontal, client);
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    ScrollBar1->setGeometry(9, 12, 281, 16);
    ScrollBar1->setRange(0, 360);
    ScrollBar1->setSingleStep(1);
    ScrollBar1->setPageStep(10);
    ScrollBar1->setFocusPolicy(Qt::StrongFocus);
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this] { ScrollBar1Change(); });
    setFocusProxy(ScrollBar1);
    ScrollBar1->setFocus();

    resize(StartClientWidth, StartClientHeight + menuBar()->sizeHint().height());
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());

    // Its time-outs are handled by the pumps of the drawing it watches.
    progressTimer_ = new QTimer(this);
    progressTimer_->setSingleShot(true);
    connect(progressTimer_, &QTimer::timeout, this, [this] { ShowProgress(); });

    qApp->installEventFilter(this);
    FormCreate();
}

TfrmGL::~TfrmGL()
{
    qApp->removeEventFilter(this);
    FormDestroy();
}

void TfrmGL::BuildMenu()
{
    QMenu* n1 = menuBar()->addMenu(QStringLiteral("Фрактал"));
    n1->setObjectName(QStringLiteral("N1"));
    for (const FractalInfo& item : Fractals) {
        QAction* action = n1->addAction(QString::fromUtf8(item.Caption));
        action->setObjectName(QString::fromLatin1(item.ItemName));
        connect(action, &QAction::triggered, this, [this, &item] { FractalItemClick(item); });
    }
    // The user's L-systems, below the 21.
    n1->addSeparator();
    lsystems_ = new LSystemControls(*n1, *this);
    lsystems_->setParent(this);
    connect(lsystems_, &LSystemControls::systemChosen, this, &TfrmGL::LSystemItemClick);
    connect(lsystems_, &LSystemControls::redrawNeeded, this, &TfrmGL::RequestRepaint);
    // The picture's items, at the end of the menu.
    n1->addSeparator();
    const struct {
        const char* name;
        const char* caption;
        QKeySequence keys;
        void (TfrmGL::*click)();
    } pictureItems[] = {
        {"SavePicture", "Сохранить рисунок…", QKeySequence(Qt::CTRL | Qt::Key_S),
         &TfrmGL::SavePictureClick},
        {"CopyPicture", "Копировать рисунок", QKeySequence(Qt::CTRL | Qt::Key_C),
         &TfrmGL::CopyPictureClick},
        {"CopySvg", "Копировать как SVG", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
         &TfrmGL::CopySvgClick},
    };
    for (const auto& item : pictureItems) {
        QAction* action = n1->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        action->setShortcut(item.keys);
        connect(action, &QAction::triggered, this, item.click);
    }
    QAction* n19 = menuBar()->addAction(QStringLiteral("О программе"));
    n19->setObjectName(QStringLiteral("N19"));
    connect(n19, &QAction::triggered, this, [this] { N19Click(); });
}

void TfrmGL::ConnectSurface()
{
    connect(surface_, &GlSurface::exposed, this, &TfrmGL::SurfaceExposed);
    connect(surface_, &GlSurface::paintRequested, this, &TfrmGL::FormPaint);
    // The handlers take client-area positions; the surface lies below the strip.
    connect(surface_, &GlSurface::mousePressed, this, [this](int x, int y) {
        const QPoint p = surfaceContainer_->mapToParent(QPoint(x, y));
        FormMouseDown(p.x(), p.y());
    });
    connect(surface_, &GlSurface::mouseReleased, this, &TfrmGL::FormMouseUp);
    connect(surface_, &GlSurface::mouseMoved, this, [this](int x, int y) {
        const QPoint p = surfaceContainer_->mapToParent(QPoint(x, y));
        FormMouseMove(p.x(), p.y());
    });
    connect(surface_, &GlSurface::wheelTurned, this, &TfrmGL::FormMouseWheel);
    // Enter, Backspace and Escape are taken by the key filter before they
    // reach the surface. Whatever else is typed while the surface has the
    // focus goes to the angle scroll bar, which keeps its own keys.
    connect(surface_, &GlSurface::keyTyped, this, &TfrmGL::ScrollBarKey);
}

void TfrmGL::FormCreate()
{
    InitDrawState();

    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    surface_->setFormat(format);
    surface_->create();

    RenderContext = std::make_unique<QOpenGLContext>();
    RenderContext->setFormat(format);
    hasOpenGl_ = RenderContext->create() && RenderContext->makeCurrent(surface_);
    if (hasOpenGl_) {
        if (const int depth = gl_->StackEntries(); depth > 0)
            modelViewStackDepth_ = depth;
    }

    BindGl(*gl_);
    SetPumpHook(DispatchPendingEvents);
    SetDrawingStartHook(RestartPumpTiming);
}

void TfrmGL::FormDestroy()
{
    SetPumpHook(nullptr);
    SetDrawingStartHook(nullptr);
    if (RenderContext) {
        RenderContext->doneCurrent();
        RenderContext.reset();
    }
}

// ---- Paint cycle -----------------------------------------------------------------

void TfrmGL::FormResize()
{
    clientSizeTaken_ = true;
    SetClientSize(centralWidget()->width(), centralWidget()->height());
}

void TfrmGL::RequestRepaint() { surface_->requestUpdate(); }

// The window system shows the surface, at first or again. Two things follow
// its paint:
// - The first paint shows the panel without the fractal. X11 exposes a new
//   window twice, a Wayland compositor once; so that the curve is there from
//   the start everywhere, the first paint asks for the next one, unless the
//   window system has given it by then.
// - Weston puts a new subsurface's picture on the screen, and answers its
//   frame callbacks, only from the next commit of the window around it: the
//   strip's repaint, made at once, makes that commit. Without it the surface
//   stays blank, and Qt counts it as no longer exposed when the answer to its
//   swap does not come.
void TfrmGL::SurfaceExposed()
{
    const bool fractalSkipped = !DrawState.FirstPaintDone;
    FormPaint();
    centralWidget()->repaint(0, 0, centralWidget()->width(), BarStripHeight);
    if (!fractalSkipped || !DrawState.FirstPaintDone)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, swapsThen = swapCount_] {
            if (swapCount_ == swapsThen)
                FormPaint();
        },
        Qt::QueuedConnection);
}

void TfrmGL::FormPaint()
{
    const qreal ratio = surface_->devicePixelRatio();
    if (pictureJobRunning_)
        return; // the drawing state is the picture's; the job repaints at its end
    if (DrawState.Busy) {
        // A drawing is running: this paint is lost. If it was asked for by a
        // change of the picture, the panel will not show one picture whole.
        if (PictureOnScreen(ratio) != drawnPicture_)
            shownWhole_ = false;
        return;
    }
    if (!RenderContext || !RenderContext->makeCurrent(surface_))
        return;
    if (!clientSizeTaken_)
        FormResize();

    drawnPicture_ = PictureOnScreen(ratio);
    shownWhole_ = true;
    gl_->SetLineScale(static_cast<float>(ratio));
    progressTimer_->start(longDrawingMs_);
    PaintView({.viewport = DrawingAreaInDevicePixels(ratio)});
    gl_->Flush();
    if (PictureOnScreen(ratio) != drawnPicture_)
        shownWhole_ = false;
    EndLongDrawing();

    if (surface_->isExposed()) {
        RenderContext->swapBuffers(surface_);
        ++swapCount_;
    }
    if (pendingPicture_ != PictureAction::None)
        QMetaObject::invokeMethod(this, &TfrmGL::RunWaitingPictureAction, Qt::QueuedConnection);
}

// A drawing that has lasted longDrawingMs_ shows the busy cursor over the
// drawing area and its progress in the title ("Узорград — 37 %"), brought up
// to date while it runs. The timer's time-outs come through the drawing's
// pumps, so this runs nested in the drawing.
void TfrmGL::ShowProgress()
{
    if (!DrawState.Busy)
        return;
    if (shownPercent_ < 0)
        surface_->setCursor(Qt::BusyCursor);
    const int percent = static_cast<int>(DrawingProgress() * 100.0);
    if (percent != shownPercent_) {
        shownPercent_ = percent;
        setWindowTitle(QStringLiteral("%1 — %2 %").arg(Title).arg(percent));
    }
    progressTimer_->start(ProgressUpdateMs);
}

void TfrmGL::EndLongDrawing()
{
    progressTimer_->stop();
    if (shownPercent_ < 0)
        return;
    shownPercent_ = -1;
    setWindowTitle(Title);
    surface_->unsetCursor();
}

// ---- Pan and zoom ----------------------------------------------------------------

void TfrmGL::FormMouseDown(int x, int y)
{
    DrawState.Dragging = true;
    DrawState.DragX = x;
    DrawState.DragY = y;
}

void TfrmGL::FormMouseUp() { DrawState.Dragging = false; }

void TfrmGL::FormMouseMove(int x, int y)
{
    if (DrawState.Dragging && PanTo(x, y))
        RequestRepaint();
}

void TfrmGL::FormMouseWheel(int wheelDelta)
{
    if (ZoomBy(WheelZoomFactor(wheelDelta)))
        RequestRepaint();
}

// ---- Fractal selection and controls ------------------------------------------------

void TfrmGL::StartFractal()
{
    DrawState.Depth = 1;
    DrawState.AngleOffset = 0.0;
    ScrollBar1->setMaximum(360);
    ScrollBar1->setValue(0); // paints through ScrollBar1Change if the bar moves
    FormPaint();             // the form's synchronous repaint
}

void TfrmGL::FractalItemClick(const FractalInfo& item)
{
    DrawState.FractalKind = item.Kind;
    StartFractal();
    if (item.IsDivisorRow()) {
        DrawState.AngleDivisor = item.AngleDivisor;
        ScrollBar1->setMaximum(item.BarMax);
        ScrollBar1->setValue(item.BarPosition()); // always moves the bar: angle 0, and a paint
    }
}

void TfrmGL::LSystemItemClick(std::shared_ptr<const LSystem> system)
{
    SelectLSystem(std::move(system));
    FractalItemClick(LSystemFractal);
}

void TfrmGL::OpenLSystemAtStart(const QString& path, const QString& name)
{
    connect(
        surface_, &GlSurface::exposed, this,
        [this, path, name] { OpenLSystemWhenIdle(path, name); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

// Not in the middle of a drawing, whose paints the choice's would be lost to.
void TfrmGL::OpenLSystemWhenIdle(const QString& path, const QString& name)
{
    if (DrawState.Busy)
        QTimer::singleShot(10, this, [this, path, name] { OpenLSystemWhenIdle(path, name); });
    else
        lsystems_->Open(path, name);
}

void TfrmGL::ScrollBar1Change()
{
    DrawState.AngleOffset = ScrollBar1->value() - ScrollBar1->maximum() / DrawState.AngleDivisor;
    FormPaint();
}

int TfrmGL::DepthLimit() const
{
    int limit = MaxDrawableDepth(DrawState.FractalKind, modelViewStackDepth_);
    if (DrawState.Busy)
        limit = std::min(limit, MaxDrawableDepth(RunningKind(), modelViewStackDepth_));
    return limit;
}

void TfrmGL::FormKeyDown(std::uint16_t key)
{
    TDrawState& s = DrawState;
    switch (key) {
    case VkReturn:
        if (s.Depth < DepthLimit())
            ++s.Depth;
        FormPaint();
        break;
    case VkBack:
        s.Depth = std::max(1, s.Depth - 1);
        FormPaint();
        break;
    case VkEscape:
        if (s.Busy) {
            s.Depth = 1; // the running drawing finishes coarsely
            pendingPicture_ = PictureAction::None; // and nothing waits for it
        } else {
            close();
        }
        break;
    default: break;
    }
}

void TfrmGL::N19Click()
{
    if (!AboutBox) {
        ownAboutBox_ = std::make_unique<TAboutBox>();
        AboutBox = ownAboutBox_.get();
    }
    AboutBox->exec();
}

// ---- The picture: save and copy ----------------------------------------------------

void TfrmGL::SavePictureClick() { AskForPicture(PictureAction::Save); }
void TfrmGL::CopyPictureClick() { AskForPicture(PictureAction::Copy); }
void TfrmGL::CopySvgClick() { AskForPicture(PictureAction::CopySvg); }

void TfrmGL::AskForPicture(PictureAction action)
{
    pendingPicture_ = action; // the last one asked for, if several wait
    RunWaitingPictureAction();
}

// Runs the waiting action once no drawing is running and the panel shows
// the picture of the drawing state whole; otherwise the end of the drawing,
// or of the paint that makes the picture whole, calls again.
void TfrmGL::RunWaitingPictureAction()
{
    if (pendingPicture_ == PictureAction::None || DrawState.Busy || pictureJobRunning_)
        return;
    const ShownPicture shown = PictureOnScreen(surface_->devicePixelRatio());
    if (!shownWhole_ || shown != drawnPicture_) {
        FormPaint();
        return;
    }
    const PictureAction action = std::exchange(pendingPicture_, PictureAction::None);
    if (ViewIsEmpty() || !shown.fractal) {
        QApplication::beep(); // no picture to keep
        return;
    }

    struct JobFlag {
        bool& running;
        explicit JobFlag(bool& flag) : running(flag) { running = true; }
        ~JobFlag() { running = false; }
    };
    {
        JobFlag job(pictureJobRunning_);
        switch (action) {
        case PictureAction::Save: SavePicture(shown); break;
        case PictureAction::Copy: CopyPicture(shown, false); break;
        case PictureAction::CopySvg: CopyPicture(shown, true); break;
        case PictureAction::None: break;
        }
    }
    // The panel again as it was, whatever the job's dialogs covered; and a
    // resize during the job is taken now.
    if (clientSizeTaken_)
        FormResize();
    RequestRepaint();
}

void TfrmGL::SavePicture(const ShownPicture& shown)
{
    SaveChoice choice;
    if (!AskWhereToSave(this, shown, choice))
        return;
    std::string failure;
    try {
        PictureJob job(this, RenderContext.get(), QStringLiteral("Сохранение рисунка…"));
        if (choice.format == OutputFormat::Png)
            job.WritePng(PngOptions(shown, choice.size), choice.path);
        else
            job.WriteSvg(SvgOptions(shown, SavedSvgLimit), choice.path);
        RememberSaveFolder(QFileInfo(choice.path).absolutePath());
        return;
    } catch (const ExportFailure& f) {
        if (f.status == ExitInterrupted)
            return; // cancelled: nothing was written
        failure = f.message;
    } catch (const std::bad_alloc&) {
        failure = "out of memory";
    }
    ShowPictureFailure(QStringLiteral("Рисунок не сохранён."), failure);
}

void TfrmGL::CopyPicture(const ShownPicture& shown, bool svg)
{
    auto mime = std::make_unique<QMimeData>();
    std::string failure;
    try {
        PictureJob job(this, RenderContext.get(), QStringLiteral("Копирование рисунка…"));
        if (svg) {
            // The SVG and, for programs that take no SVG, the same picture
            // as PNG, the panel's device pixels without the frame.
            mime->setData(QStringLiteral("image/svg+xml"),
                          job.Svg(SvgOptions(shown, CopiedSvgLimit)));
            mime->setImageData(job.Image(PngOptions(shown, shown.deviceSize)));
        } else {
            mime->setImageData(job.Image(PanelOptions(shown)));
        }
    } catch (const ExportFailure& f) {
        if (f.status == ExitInterrupted)
            return;
        failure = f.message;
    } catch (const std::bad_alloc&) {
        failure = "out of memory";
    }
    if (!failure.empty()) {
        ShowPictureFailure(QStringLiteral("Рисунок не скопирован."), failure);
        return;
    }
    QGuiApplication::clipboard()->setMimeData(mime.release()); // the clipboard owns it
}

void TfrmGL::ShowPictureFailure(const QString& what, const std::string& detail)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Узорград"), what, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("PictureFailure"));
    box.setInformativeText(QString::fromStdString(detail));
    box.exec();
}

// The bar's own keys, as a desktop scroll bar has them: Right and Down one
// step on, Left and Up one back, Page Down and Page Up ten, Home and End to
// the ends. (Qt's horizontal scroll bar would turn the arrows round.)
bool TfrmGL::ScrollBarKey(int qtKey)
{
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    switch (qtKey) {
    case Qt::Key_Right:
    case Qt::Key_Down: action = QAbstractSlider::SliderSingleStepAdd; break;
    case Qt::Key_Left:
    case Qt::Key_Up: action = QAbstractSlider::SliderSingleStepSub; break;
    case Qt::Key_PageDown: action = QAbstractSlider::SliderPageStepAdd; break;
    case Qt::Key_PageUp: action = QAbstractSlider::SliderPageStepSub; break;
    case Qt::Key_Home: action = QAbstractSlider::SliderToMinimum; break;
    case Qt::Key_End: action = QAbstractSlider::SliderToMaximum; break;
    default: return false;
    }
    ScrollBar1->triggerAction(action);
    return true;
}

void TfrmGL::closeEvent(QCloseEvent* event)
{
    // (A picture being saved keeps its own drawing state; its dialog holds
    // the window's input meanwhile.)
    if (DrawState.Busy && !pictureJobRunning_)
        DrawState.Depth = 1; // the running drawing finishes coarsely, at once
    QMainWindow::closeEvent(event);
}

bool TfrmGL::OwnsKeyReceiver(const QObject* receiver) const
{
    if (receiver == surface_ || receiver == windowHandle())
        return true;
    const auto* widget = qobject_cast<const QWidget*>(receiver);
    return widget && widget->window() == this;
}

// The client area's resizes run FormResize. Enter, Backspace and Escape act
// wherever the focus is inside this window; every other key goes on to its
// receiver, so the scroll bar keeps its own.
bool TfrmGL::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == centralWidget())
        FormResize();
    if (event->type() == QEvent::KeyPress && OwnsKeyReceiver(watched)) {
        const int qtKey = static_cast<QKeyEvent*>(event)->key();
        if (const std::uint16_t key = VirtualKey(qtKey)) {
            FormKeyDown(key);
            return true;
        }
        if (watched == ScrollBar1)
            return ScrollBarKey(qtKey);
    }
    return QMainWindow::eventFilter(watched, event);
}
