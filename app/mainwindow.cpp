// The main window: the controls and the menu, the paint cycle's decisions,
// pan and zoom. The surface draws (glsurface.h), the picture's actions save
// and copy (picture_actions.h), the title is composed apart (window_title.h).
//
//   Construction and setUpRendering / tearDownRendering
//   Paint cycle: takeClientSize, paintNow
//   Pan and zoom: handleMousePress, handleMouseRelease, handleMouseMove, handleWheel
//   Controls: the menu, startFractal, angleBarChanged, handleKey; the
//   L-system items live in lsystem_controls.cpp

#include "mainwindow.h"

#include "about/aboutbox.h"
#include "angle_animation.h"
#include "core/deep_view.h"
#include "core/draw_state.h"
#include "core/pan_zoom.h"
#include "core/variation.h"
#include "editor_controls.h"
#include "link_actions.h"
#include "lsystem_editor.h"
#include "fractal_captions.h"
#include "glsurface.h"
#include "lsystem_controls.h"
#include "picture.h"
#include "pump.h"
#include "settings.h"
#include "variant_sheet.h"
#include "window_place.h"
#include "window_gone.h"
#include "window_title.h"
#include "render/deep_zoom.h"
#include "render/fractals.h"
#include "render/lsystem_view.h"
#include "render/paint.h"
#include "render/progress.h"
#include "render/renderer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMenuBar>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Size of the client area below the menu bar at start, in logical pixels.
constexpr int StartClientWidth = 300;
constexpr int StartClientHeight = 281;

// How often a long drawing's progress in the title is brought up to date.
constexpr int ProgressUpdateMs = 200;

} // namespace

// ---- Construction, setUpRendering and tearDownRendering ------------------------

MainWindow::MainWindow(GlPath glPath)
{
    title_ = new WindowTitle(*this);
    // Save and copy, with the background queue they hand their pictures to.
    pictures_ = std::make_unique<PictureActions>(*this);
    buildMenu();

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
    client->installEventFilter(this); // its resizes are the window's

    surface_ = new GlSurface(glPath);
    connectSurface();
    surfaceContainer_ = QWidget::createWindowContainer(surface_, client);
    surfaceContainer_->setFocusPolicy(Qt::NoFocus);
    // A surface of no height would not come back on Wayland once the window
    // is higher again: one row of pixels keeps it, and the client area at
    // least that high.
    surfaceContainer_->setMinimumHeight(1);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, BarStripHeight, 0, 0);
    layout->addWidget(surfaceContainer_);

    angleBar_ = new QScrollBar(Qt::Horizontal, client);
    angleBar_->setObjectName(QStringLiteral("angleBar"));
    angleBar_->setGeometry(9, 12, 281, 16);
    angleBar_->setRange(0, 360);
    angleBar_->setSingleStep(1);
    angleBar_->setPageStep(10);
    angleBar_->setFocusPolicy(Qt::StrongFocus);
    connect(angleBar_, &QScrollBar::valueChanged, this, [this] { angleBarChanged(); });
    setFocusProxy(angleBar_);
    angleBar_->setFocus();

    // It waits while a drawing runs (its ticks come through the drawing's
    // pumps), and while a save's file dialog is open.
    animation_ = new AngleAnimation(
        *angleBar_, [this] { return drawing_.State.Busy || pictures_->asking(); }, this);
    connect(animateItem_, &QAction::triggered, this, [this] { toggleAnimation(); });
    connect(animation_, &AngleAnimation::playingChanged, animateItem_, &QAction::setChecked);

    resize(StartClientWidth, StartClientHeight + menuBar()->sizeHint().height());
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    RestoreWindowPlace(*this);
    restoreState(DockPlaces()); // the editor's dock as it was left; hidden at first

    // Its time-outs are handled by the pumps of the drawing it watches.
    progressTimer_ = new QTimer(this);
    progressTimer_->setSingleShot(true);
    connect(progressTimer_, &QTimer::timeout, this, [this] { showProgress(); });

    // What waits for a drawing to end runs once the paint has returned.
    connect(this, &MainWindow::drawingFinished, pictures_.get(), &PictureActions::runWaiting,
            Qt::QueuedConnection);

    qApp->installEventFilter(this);
    setUpRendering();
    updateAnimationItem();
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
    pictures_.reset(); // the saves abandoned: their unfinished files removed
    tearDownRendering();
}

namespace {

// The five titles of the menu bar in one row of the window's 300 pixels at
// start, in either language: each title a little narrower than the style
// makes it, its text whole.
class CompactMenuBarStyle final : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_MenuBarItem)
            s.rwidth() = std::max(size.width(), s.width() - Squeeze);
        return s;
    }

private:
    static constexpr int Squeeze = 8;
};

} // namespace

// The menu bar: "Файл" (the picture's items, quit), "Фрактал" (exactly the
// 21), "L-системы" (the user's systems), "Вид" (the modes), and "О
// программе", an item of the bar itself.
void MainWindow::buildMenu()
{
    auto* compact = new CompactMenuBarStyle;
    compact->setParent(menuBar()); // a widget's style is not its child by itself
    menuBar()->setStyle(compact);
    QMenu* fileMenu = menuBar()->addMenu(tr("Файл"));
    fileMenu->setObjectName(QStringLiteral("fileMenu"));
    QMenu* fractalMenu = menuBar()->addMenu(tr("Фрактал"));
    fractalMenu->setObjectName(QStringLiteral("fractalMenu"));
    QMenu* lsystemMenu = menuBar()->addMenu(tr("L-системы"));
    lsystemMenu->setObjectName(QStringLiteral("lsystemMenu"));
    QMenu* viewMenu = menuBar()->addMenu(tr("Вид"));
    viewMenu->setObjectName(QStringLiteral("viewMenu"));
    QAction* aboutItem = menuBar()->addAction(tr("О программе"));
    aboutItem->setObjectName(QStringLiteral("aboutItem"));
    connect(aboutItem, &QAction::triggered, this, [this] { showAbout(); });

    // ---- Файл: the picture, then quit ----
    const struct {
        const char* name;
        const char* caption;
        QKeySequence keys;
        void (PictureActions::*click)();
    } pictureItems[] = {
        {"SavePicture", QT_TR_NOOP("Сохранить рисунок…"), QKeySequence(QKeySequence::Save),
         &PictureActions::askToSave},
        {"SaveAnimation", QT_TR_NOOP("Сохранить анимацию…"), QKeySequence(),
         &PictureActions::askToSaveAnimation},
        {"CopyPicture", QT_TR_NOOP("Копировать рисунок"), QKeySequence(QKeySequence::Copy),
         &PictureActions::askToCopy},
        {"CopySvg", QT_TR_NOOP("Копировать как SVG"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), &PictureActions::askToCopySvg},
    };
    for (const auto& item : pictureItems) {
        QAction* action = fileMenu->addAction(tr(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        action->setShortcut(item.keys);
        connect(action, &QAction::triggered, pictures_.get(), item.click);
    }
    buildLinkItems(*fileMenu);
    fileMenu->addSeparator();
    QAction* quitItem = fileMenu->addAction(tr("Выход"));
    quitItem->setObjectName(QStringLiteral("Quit"));
    quitItem->setShortcut(QKeySequence(QKeySequence::Quit));
    quitItem->setMenuRole(QAction::QuitRole);
    connect(quitItem, &QAction::triggered, this, &QWidget::close);

    // ---- Фрактал: the 21, nothing else ----
    for (const FractalInfo& item : Fractals) {
        QAction* action = fractalMenu->addAction(FractalCaption(item));
        action->setObjectName(QString::fromLatin1(item.ItemName));
        connect(action, &QAction::triggered, this, [this, &item] { chooseFractal(item); });
    }

    // ---- L-системы: the user's systems ----
    lsystems_ = new LSystemControls(*lsystemMenu, *this, drawing_);
    lsystems_->setParent(this);
    connect(this, &MainWindow::drawingFinished, lsystems_, &LSystemControls::DrawingFinished,
            Qt::QueuedConnection);
    connect(lsystems_, &LSystemControls::systemChosen, this, &MainWindow::chooseLSystem);
    connect(lsystems_, &LSystemControls::redrawNeeded, this, &MainWindow::requestRepaint);

    // ---- Вид: the modes ----
    // Endless zoom: off at every start.
    endlessZoomItem_ = viewMenu->addAction(tr("Бесконечное приближение"));
    endlessZoomItem_->setObjectName(QStringLiteral("EndlessZoom"));
    endlessZoomItem_->setCheckable(true);
    endlessZoomItem_->setShortcut(QKeySequence(Qt::Key_Z));
    connect(endlessZoomItem_, &QAction::toggled, this, &MainWindow::setEndlessZoom);
    // Smoothing: a choice kept between runs.
    smoothingItem_ = viewMenu->addAction(tr("Сглаживание"));
    smoothingItem_->setObjectName(QStringLiteral("Smoothing"));
    smoothingItem_->setCheckable(true);
    smoothingItem_->setShortcut(QKeySequence(Qt::Key_A));
    smoothing_ = SmoothingChosen();
    smoothingItem_->setChecked(smoothing_);
    connect(smoothingItem_, &QAction::toggled, this, &MainWindow::setSmoothing);
    // The bend played by itself. Space is the key filter's, in this window
    // only; the shortcut here just shows it in the menu.
    animateItem_ = viewMenu->addAction(tr("Анимировать угол"));
    animateItem_->setObjectName(QStringLiteral("AnimateAngle"));
    animateItem_->setCheckable(true);
    animateItem_->setShortcut(QKeySequence(Qt::Key_Space));
    animateItem_->setShortcutContext(Qt::WidgetShortcut);

    // The L-system editor: its text's items at the top of "Файл", the
    // collection and the recent files in "L-системы", its dock in "Вид".
    editor_ = new EditorControls(*this, *fileMenu, *lsystemMenu, *viewMenu);
    // The variants of a system with chance, last in "L-системы".
    buildVariationItems(*lsystemMenu);
    // A link of a system typed in the editor carries the editor's text, and a
    // pasted text of systems goes into the editor.
    links_->setLSystemTextSource([this] {
        const LSystemEditor& editor = *editor_->editor();
        const bool fromEditor = drawing_.State.FractalKind == LSystemKind && editor.System() &&
                                editor.System() == SelectedLSystem(drawing_);
        return fromEditor ? editor.Text() : QString();
    });
    links_->setPastedTextTaker(
        [this](const QString& text) { return editor_->takePastedText(text); });
    // The gallery, a window of its own.
    buildGalleryItem(*viewMenu);
}

void MainWindow::connectSurface()
{
    connect(surface_, &GlSurface::exposed, this, &MainWindow::surfaceExposed);
    connect(surface_, &GlSurface::paintRequested, this, &MainWindow::paintNow);
    // The handlers take client-area positions; the surface lies below the strip.
    connect(surface_, &GlSurface::mousePressed, this, [this](int x, int y) {
        const QPoint p = surfaceContainer_->mapToParent(QPoint(x, y));
        handleMousePress(p.x(), p.y());
    });
    connect(surface_, &GlSurface::mouseReleased, this, &MainWindow::handleMouseRelease);
    connect(surface_, &GlSurface::mouseMoved, this, [this](int x, int y) {
        const QPoint p = surfaceContainer_->mapToParent(QPoint(x, y));
        handleMouseMove(p.x(), p.y());
    });
    connect(surface_, &GlSurface::wheelTurned, this, [this](int delta, int x, int y) {
        const QPoint p = surfaceContainer_->mapToParent(QPoint(x, y));
        handleWheelAt(delta, p.x(), p.y());
    });
    // Enter, Backspace and Escape are taken by the key filter before they
    // reach the surface. Whatever else is typed while the surface has the
    // focus goes to the angle scroll bar, which keeps its own keys.
    connect(surface_, &GlSurface::keyTyped, this, &MainWindow::angleBarKey);
}

void MainWindow::setUpRendering()
{
    InitDrawState(drawing_.State);
    surface_->setUpContext();
    drawing_.Bind(surface_->target());
    drawing_.Deep.StackEntries = surface_->deepStackEntries();
    drawing_.Pump = DispatchPendingEvents;
    drawing_.DrawingStarts = RestartPumpTiming;
}

void MainWindow::tearDownRendering()
{
    drawing_.Pump = nullptr;
    drawing_.DrawingStarts = nullptr;
    drawing_.Unbind();
    surface_->releaseContext();
}

// ---- Paint cycle -----------------------------------------------------------------

void MainWindow::takeClientSize()
{
    clientSizeTaken_ = true;
    SetClientSize(drawing_.State, centralWidget()->width(), centralWidget()->height());
}

void MainWindow::requestRepaint() { surface_->requestUpdate(); }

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
void MainWindow::surfaceExposed()
{
    const bool fractalSkipped = !drawing_.State.FirstPaintDone;
    paintNow();
    centralWidget()->repaint(0, 0, centralWidget()->width(), BarStripHeight);
    if (!fractalSkipped || !drawing_.State.FirstPaintDone)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, swapsThen = surface_->swapCount()] {
            if (surface_->swapCount() == swapsThen)
                paintNow();
        },
        Qt::QueuedConnection);
}

void MainWindow::paintNow()
{
    if (drawing_.State.Busy) {
        // A drawing is running: this paint is not made now. If it was asked
        // for by a change of the picture, the drawing under way paints again
        // once it has ended.
        if (PictureOnScreen(drawing_, surface_->devicePixelRatio()) != drawnPicture_)
            shownWhole_ = false;
        return;
    }
    if (!surface_->makeCurrent())
        return;
    if (!clientSizeTaken_)
        takeClientSize();

    // Whatever changed the picture while it was drawn (the fractal, depth,
    // angle, view or size; the nested handlers act on the rest of the drawing
    // at once) is drawn again, whole, once the drawing has ended: one more
    // paint however many changes came, and again for changes during that one,
    // until the picture matches. Not after Escape or a close: they stop.
    // The title and the cursor of a long drawing stay on throughout.
    progressTimer_->start(longDrawingMs_);
    drawingCutShort_ = false;
    bool matches = false;
    for (;;) {
        drawnPicture_ = PictureOnScreen(drawing_, surface_->devicePixelRatio());
        const bool smoothAsked = smoothing_;
        if (surface_->paint(drawing_, smoothAsked))
            title_->noteNoSmoothing(); // where OpenGL offers no multisampling
        if (restartDepth_ > 0 && !drawingCutShort_)
            drawing_.State.Depth = restartDepth_; // cut short for an edit: drawn anew
        restartDepth_ = 0;
        matches = PictureOnScreen(drawing_, surface_->devicePixelRatio()) == drawnPicture_ &&
                  smoothing_ == smoothAsked; // turned on or off during the drawing
        if (matches || drawingCutShort_ || !surface_->makeCurrent())
            break;
    }
    shownWhole_ = matches;
    title_->setLevel(drawing_.Deep.On ? drawing_.Deep.Deepest : 0);
    showVariation();
    endLongDrawing();
    emit drawingFinished();
}

// A drawing that has lasted longDrawingMs_ shows the busy cursor over the
// drawing area and its progress in the title ("Узорград — 37 %"), brought up
// to date while it runs. The timer's time-outs come through the drawing's
// pumps, so this runs nested in the drawing.
void MainWindow::showProgress()
{
    if (!drawing_.State.Busy)
        return;
    if (animation_->isPlaying()) {
        // Frame after frame, the title would come and go: the moving
        // picture is the progress. Should the animation stop, this drawing
        // shows its own.
        progressTimer_->start(ProgressUpdateMs);
        return;
    }
    if (!title_->showsProgress())
        surface_->setCursor(Qt::BusyCursor);
    title_->setProgress(static_cast<int>(DrawingProgress(drawing_) * 100.0));
    progressTimer_->start(ProgressUpdateMs);
}

void MainWindow::endLongDrawing()
{
    progressTimer_->stop();
    if (!title_->showsProgress())
        return;
    title_->endProgress();
    surface_->unsetCursor();
}

void MainWindow::setSmoothing(bool on)
{
    if (smoothingItem_->isChecked() != on)
        smoothingItem_->setChecked(on); // comes back here through toggled
    if (smoothing_ == on)
        return;
    smoothing_ = on;
    RememberSmoothing(on);
    paintNow(); // during a drawing, the drawing's end asks for the paint
}

int MainWindow::smoothSamples() const { return smoothing_ ? surface_->smoothSamples() : 0; }

void MainWindow::setEndlessZoom(bool on)
{
    if (endlessZoomItem_->isChecked() != on)
        endlessZoomItem_->setChecked(on); // comes back here through toggled
    DeepZoom& deep = drawing_.Deep;
    if (deep.On == on)
        return;
    // A drawing under way ends coarsely; the paint after it shows the change.
    if (deep.Drawing)
        CutDeepDrawingShort(drawing_);
    deep.On = on;
    deep.Deepest = 0;
    if (on) {
        // From the world window shown now; leaving, it is shown as it was.
        deep.View = DeepViewOf(drawing_.State);
        deep.Detail = 0;
    }
    title_->setLevel(0);
    paintNow(); // during a drawing, the drawing's end asks for the paint
}

// ---- Pan and zoom ----------------------------------------------------------------

void MainWindow::handleMousePress(int x, int y)
{
    drawing_.State.Dragging = true;
    drawing_.State.DragX = x;
    drawing_.State.DragY = y;
}

void MainWindow::handleMouseRelease() { drawing_.State.Dragging = false; }

void MainWindow::handleMouseMove(int x, int y)
{
    if (!drawing_.State.Dragging)
        return;
    const bool moved = drawing_.Deep.On ? DeepPanTo(drawing_.Deep.View, drawing_.State, x, y)
                                        : PanTo(drawing_.State, x, y);
    if (moved)
        requestRepaint();
}

void MainWindow::handleWheel(int wheelDelta)
{
    if (drawing_.Deep.On) {
        const TDrawState& s = drawing_.State;
        handleWheelAt(wheelDelta, s.MarginLeft + s.ViewWidth / 2, s.MarginTop + s.ViewHeight / 2);
        return;
    }
    if (ZoomBy(drawing_.State, WheelZoomFactor(wheelDelta)))
        requestRepaint();
}

void MainWindow::handleWheelAt(int wheelDelta, int x, int y)
{
    if (!drawing_.Deep.On) {
        handleWheel(wheelDelta);
        return;
    }
    if (DeepZoomAt(drawing_.Deep.View, drawing_.State, x, y, DeepWheelScale(wheelDelta)))
        requestRepaint();
}

// ---- Fractal selection and controls ------------------------------------------------

void MainWindow::startFractal()
{
    drawing_.State.Depth = 1;
    drawing_.State.AngleOffset = 0.0;
    angleBar_->setMaximum(360);
    angleBar_->setValue(0); // paints through angleBarChanged if the bar moves
    paintNow();             // the window's synchronous repaint
}

void MainWindow::chooseFractal(const FractalInfo& item)
{
    animation_->stop();
    drawing_.State.FractalKind = item.Kind;
    startFractal();
    if (item.IsDivisorRow()) {
        drawing_.State.AngleDivisor = item.AngleDivisor;
        angleBar_->setMaximum(item.BarMax);
        angleBar_->setValue(item.BarPosition()); // always moves the bar: angle 0, and a paint
    }
    updateAnimationItem();
}

void MainWindow::chooseLSystem(std::shared_ptr<const LSystem> system)
{
    SelectLSystem(drawing_, std::move(system));
    SetLSystemVariation(drawing_, DefaultVariation); // another system starts at its first variant
    chooseFractal(LSystemFractal);
}

void MainWindow::showEditedLSystem(std::shared_ptr<const LSystem> system)
{
    TDrawState& s = drawing_.State;
    if (!system)
        return;
    if (s.FractalKind != LSystemKind) {
        chooseLSystem(std::move(system));
        return;
    }
    const int depth = std::clamp(restartDepth_ > 0 ? restartDepth_ : s.Depth, 1,
                                 std::max(1, system->DeepestDepth));
    SelectLSystem(drawing_, std::move(system));
    if (s.Busy) {
        // The running drawing ends at once, as after Escape, and the paint
        // that runs it draws the new system at `depth` next.
        restartDepth_ = depth;
        s.Depth = 1;
        if (drawing_.Deep.Drawing)
            CutDeepDrawingShort(drawing_);
        return;
    }
    s.Depth = depth;
    paintNow();
}

void MainWindow::offerRecoveryAtStart()
{
    connect(
        surface_, &GlSurface::exposed, editor_, [this] { editor_->offerRecovery(); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void MainWindow::openLSystemAtStart(const QString& path, const QString& name)
{
    connect(
        surface_, &GlSurface::exposed, this,
        [this, path, name] { openLSystemWhenIdle(path, name); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

// Not in the middle of a drawing: once it has finished.
void MainWindow::openLSystemWhenIdle(const QString& path, const QString& name)
{
    if (drawing_.State.Busy)
        connect(
            this, &MainWindow::drawingFinished, this,
            [this, path, name] { openLSystemWhenIdle(path, name); },
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    else
        lsystems_->Open(path, name);
}

void MainWindow::angleBarChanged()
{
    TDrawState& s = drawing_.State;
    s.AngleOffset = angleBar_->value() - AngleZeroPosition(angleBar_->maximum(), s.AngleDivisor);
    paintNow();
}

int MainWindow::depthLimit() const
{
    const TDrawState& s = drawing_.State;
    int limit = MaxDrawableDepth(drawing_, s.FractalKind, surface_->modelViewStackDepth());
    if (s.Busy)
        limit = std::min(limit, MaxDrawableDepth(drawing_, RunningKind(drawing_),
                                                 surface_->modelViewStackDepth()));
    return limit;
}

bool MainWindow::handleKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    TDrawState& s = drawing_.State;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (drawing_.Deep.On) // endless zoom: the threshold a level finer
            drawing_.Deep.Detail = std::min(drawing_.Deep.Detail + 1, DeepFinest);
        else if (s.Depth < depthLimit())
            ++s.Depth;
        paintNow();
        break;
    case Qt::Key_Backspace:
        if (drawing_.Deep.On) // a level coarser
            drawing_.Deep.Detail = std::max(drawing_.Deep.Detail - 1, DeepCoarsest);
        else
            s.Depth = std::max(1, s.Depth - 1);
        paintNow();
        break;
    case Qt::Key_Space: toggleAnimation(); break;
    case Qt::Key_V: // the next variant, with Shift the one before
        if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        return showVariant((modifiers & Qt::ShiftModifier)
                               ? PreviousVariation(LSystemVariation(drawing_))
                               : NextVariation(LSystemVariation(drawing_)));
    case Qt::Key_Escape:
        if (animation_->isPlaying()) {
            animation_->stop(); // and nothing else: the drawing under way goes on
        } else if (s.Busy) {
            s.Depth = 1;               // the running drawing finishes coarsely
            if (drawing_.Deep.Drawing) // in endless zoom too
                CutDeepDrawingShort(drawing_);
            drawingCutShort_ = true;  // and is not drawn again
            pictures_->dropWaiting(); // nor does anything wait for it
        } else {
            close();
        }
        break;
    default: return false;
    }
    return true;
}

void MainWindow::toggleAnimation()
{
    if (animateItem_->isEnabled())
        animation_->toggle();
    animateItem_->setChecked(animation_->isPlaying());
}

void MainWindow::updateAnimationItem()
{
    const FractalInfo* shown = FindDrawable(drawing_.State.FractalKind);
    const bool bends = shown && shown->UsesAngle;
    if (!bends)
        animation_->stop();
    animateItem_->setEnabled(bends);
}

// ---- Variants --------------------------------------------------------------------

void MainWindow::buildVariationItems(QMenu& lsystems)
{
    lsystems.addSeparator();
    //: The item of the L-system menu that shows twelve variants of a system with chance in it
    variantsItem_ = lsystems.addAction(tr("Варианты…"));
    variantsItem_->setObjectName(QStringLiteral("Variants"));
    variantsItem_->setEnabled(false); // for a system with chance in it
    connect(variantsItem_, &QAction::triggered, this, &MainWindow::showVariantSheet);
}

bool MainWindow::showsChance() const
{
    return drawing_.State.FractalKind == LSystemKind && SelectedLSystemHasChance(drawing_);
}

bool MainWindow::showVariant(const std::string& code)
{
    if (!showsChance() || !SetLSystemVariation(drawing_, code))
        return false;
    paintNow(); // during a drawing, the drawing's end asks for the paint
    return true;
}

void MainWindow::showVariantSheet()
{
    if (!showsChance())
        return;
    if (!variantSheet_) {
        variantSheet_ = new VariantSheet(this);
        connect(variantSheet_, &VariantSheet::variantChosen, this,
                [this](const QString& code) { showVariant(code.toStdString()); });
    }
    variantSheet_->showVariants(SelectedLSystem(drawing_), LSystemVariation(drawing_),
                                drawing_.State.Depth, drawing_.State.AngleOffset);
    variantSheet_->show();
    variantSheet_->raise();
    variantSheet_->activateWindow();
}

// After every paint: the code in the title, and the sheet, while it is open,
// of the system and depth on screen (a click there keeps both).
void MainWindow::showVariation()
{
    const bool chance = showsChance();
    title_->setVariation(chance ? QString::fromStdString(LSystemVariation(drawing_)) : QString());
    if (variantsItem_)
        variantsItem_->setEnabled(chance);
    if (!variantSheet_ || !variantSheet_->isVisible())
        return;
    if (!chance)
        variantSheet_->hide();
    else if (variantSheet_->system() != SelectedLSystem(drawing_) ||
             variantSheet_->depth() != drawing_.State.Depth)
        variantSheet_->showVariants(SelectedLSystem(drawing_), LSystemVariation(drawing_),
                                    drawing_.State.Depth, drawing_.State.AngleOffset);
}

void MainWindow::showAbout()
{
    if (!aboutBox_) {
        ownAboutBox_ = std::make_unique<AboutBox>();
        aboutBox_ = ownAboutBox_.get();
    }
    aboutBox_->exec();
}

// The bar's own keys, as a desktop scroll bar has them: Right and Down one
// step on, Left and Up one back, Page Down and Page Up ten, Home and End to
// the ends. (Qt's horizontal scroll bar would turn the arrows round.)
bool MainWindow::angleBarKey(int qtKey)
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
    angleBar_->triggerAction(action);
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The text first: a cancel there leaves the saves running as they were.
    // (A window destroyed from outside asks nothing: the recovery copy keeps
    // the text.)
    if ((!WindowGone(*this) && !editor_->mayClose()) || !pictures_->letWindowClose()) {
        event->ignore();
        return;
    }
    // (The saves and copies in the background draw in contexts of their own.)
    if (drawing_.State.Busy) {
        drawing_.State.Depth = 1; // the running drawing finishes coarsely, at once
        if (drawing_.Deep.Drawing)
            CutDeepDrawingShort(drawing_);
        drawingCutShort_ = true;
    }
    if (variantSheet_)
        variantSheet_->close();
    RememberWindowPlace(*this);
    RememberDockPlaces(saveState());
    QMainWindow::closeEvent(event);
}

bool MainWindow::ownsKeyReceiver(const QObject* receiver) const
{
    if (editor_->ownsWidget(receiver) || (receiver == windowHandle() && editor_->focusInDock()))
        return false; // the editor's keys are its own
    if (receiver == surface_ || receiver == windowHandle())
        return true;
    const auto* widget = qobject_cast<const QWidget*>(receiver);
    return widget && widget->window() == this;
}

// The client area's resizes run takeClientSize. Enter, Backspace and Escape act
// wherever the focus is inside this window; every other key goes on to its
// receiver, so the scroll bar keeps its own.
bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == centralWidget())
        takeClientSize();
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        (ownsKeyReceiver(watched) || editor_->ownsWidget(watched)) &&
        editor_->editorKey(*static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() == QEvent::KeyPress && ownsKeyReceiver(watched)) {
        const int qtKey = static_cast<QKeyEvent*>(event)->key();
        if (qtKey == Qt::Key_Space && static_cast<QKeyEvent*>(event)->isAutoRepeat())
            return true; // held down, Space would turn the animation on and off
        if (handleKey(static_cast<Qt::Key>(qtKey), static_cast<QKeyEvent*>(event)->modifiers()))
            return true;
        if (watched == angleBar_)
            return angleBarKey(qtKey);
    }
    return QMainWindow::eventFilter(watched, event);
}
