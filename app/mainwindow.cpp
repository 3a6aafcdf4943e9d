// The main form: start-up and shutdown of the OpenGL surface, the paint
// cycle, pan and zoom, and the fractal controls.
//
//   Construction and FormCreate / FormDestroy
//   Paint cycle: FormResize, FormPaint
//   Pan and zoom: FormMouseDown, FormMouseUp, FormMouseMove, FormMouseWheel
//   Controls: the menu, StartFractal, ScrollBar1Change, FormKeyDown

#include "mainwindow.h"

#include "core/draw_state.h"
#include "core/pan_zoom.h"
#include "glsurface.h"
#include "pump.h"
#include "render/fractals.h"
#include "render/paint.h"
#include "render/renderer.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenuBar>
#include <QOpenGLContext>
#include <QScreen>
#include <QScrollBar>
#include <QSurfaceFormat>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Size of the client area below the menu bar at start, in logical pixels.
constexpr int StartClientWidth = 300;
constexpr int StartClientHeight = 281;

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

TfrmGL::TfrmGL()
{
    setWindowTitle(QStringLiteral("Узорград"));
    BuildMenu();

    auto* client = new QWidget(this);
    client->setAutoFillBackground(true);
    QPalette black = client->palette();
    black.setColor(QPalette::Window, Qt::black);
    client->setPalette(black);
    setCentralWidget(client);
    client->installEventFilter(this); // its resizes are the form's

    surface_ = new GlSurface;
    ConnectSurface();
    QWidget* container = QWidget::createWindowContainer(surface_, client);
    container->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(container);

    ScrollBar1 = new QScrollBar(Qt::Horizontal, client);
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    ScrollBar1->setAttribute(Qt::WA_NativeWindow);
    ScrollBar1->setGeometry(9, 12, 281, 16);
    ScrollBar1->setRange(0, 360);
    ScrollBar1->setSingleStep(1);
    ScrollBar1->setPageStep(10);
    ScrollBar1->setFocusPolicy(Qt::StrongFocus);
    ScrollBar1->raise();
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this] { ScrollBar1Change(); });
    setFocusProxy(ScrollBar1);
    ScrollBar1->setFocus();

    resize(StartClientWidth, StartClientHeight + menuBar()->sizeHint().height());
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());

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
    QAction* n19 = menuBar()->addAction(QStringLiteral("О программе"));
    n19->setObjectName(QStringLiteral("N19"));
    connect(n19, &QAction::triggered, this, [this] { N19Click(); });
}

void TfrmGL::ConnectSurface()
{
    connect(surface_, &GlSurface::paintRequested, this, &TfrmGL::FormPaint);
    connect(surface_, &GlSurface::mousePressed, this, &TfrmGL::FormMouseDown);
    connect(surface_, &GlSurface::mouseReleased, this, &TfrmGL::FormMouseUp);
    connect(surface_, &GlSurface::mouseMoved, this, &TfrmGL::FormMouseMove);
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
    RenderContext->create();
    if (RenderContext->makeCurrent(surface_)) {
        if (const int depth = OpenGlApi::MaxModelViewStackDepth(); depth > 0)
            modelViewStackDepth_ = depth;
    }

    BindGl(gl_);
    SetPumpHook(DispatchPendingEvents);
}

void TfrmGL::FormDestroy()
{
    SetPumpHook(nullptr);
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

void TfrmGL::FormPaint()
{
    if (DrawState.Busy)
        return; // a drawing is running: this paint is lost
    if (!RenderContext || !RenderContext->makeCurrent(surface_))
        return;
    if (!clientSizeTaken_)
        FormResize();

    const qreal ratio = surface_->devicePixelRatio();
    gl_.SetLineScale(static_cast<float>(ratio));
    PaintView({.viewport = DrawingAreaInDevicePixels(ratio)});

    if (surface_->isExposed()) {
        RenderContext->swapBuffers(surface_);
        ++swapCount_;
    }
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
        if (s.Busy)
            s.Depth = 1; // the running drawing finishes coarsely
        else
            close();
        break;
    default: break;
    }
}

void TfrmGL::N19Click()
{
    if (AboutBox)
        AboutBox->exec();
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
