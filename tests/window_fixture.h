// Shared by the window tests: a fresh main window as at program start, pixel
// read-back of its client area as the screen shows it, and a GlApi spy that notes what each paint
// drew with.
#pragma once

#include "app/glsurface.h"
#include "app/mainwindow.h"
#include "app/pump.h"
#include "compositor_screen.h"
#include "core/draw_state.h"
#include "render/drawing_context.h"
#include "render/gl_api.h"

#include <QImage>
#include <QMenu>
#include <QMargins>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <chrono>
#include <memory>
#include <vector>

namespace test {

// The window a test drives: the one StartMainWindow built last.
inline MainWindow* ShownWindow = nullptr;
inline DrawingContext& WindowDrawing() { return ShownWindow->drawing(); }
inline TDrawState& WindowState() { return WindowDrawing().State; }

// The program's settings in a folder of the test program's own, never the
// user's (the harness gives each run its own too).
inline QSettings ProgramSettings()
{
    static QTemporaryDir folder;
    static const bool placed = [] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
        return true;
    }();
    (void)placed;
    return QSettings(QStringLiteral("uzorgrad"), QStringLiteral("uzorgrad"));
}

// The main window as the program builds it at start, with whatever settings
// earlier runs kept; shown, given the keyboard and painted as below. `glPath`:
// how its drawing reaches OpenGL.
inline std::unique_ptr<MainWindow> StartMainWindowAsKept(GlPath glPath = GlPath::Batched)
{
    SetPumpSlice(std::chrono::nanoseconds(0));
    auto form = std::make_unique<MainWindow>(glPath);
    ShownWindow = form.get();
    form->show();
    form->activateWindow(); // on Wayland the compositor decides, and weston does give it
    if (!QTest::qWaitFor([&form] { return form->isActiveWindow(); }) ||
        !QTest::qWaitForWindowExposed(form->surface()))
        return nullptr;
    QCoreApplication::processEvents();
    return form;
}

// The main window of a program that has just started, with no smoothing and
// no place kept, and a drawing context of its own: the window built
// (setUpRendering), shown, given the keyboard and painted: the panel, then
// the curve. Its pump asks the event loop at every pump, so that what a
// handler posts is handled at the very next pump; the pump's tests set the
// slice they test. `glPath`: how its drawing reaches OpenGL.
inline std::unique_ptr<MainWindow> StartMainWindow(GlPath glPath = GlPath::Batched)
{
    QSettings settings = ProgramSettings();
    settings.remove(QStringLiteral("view"));
    settings.remove(QStringLiteral("window"));
    return StartMainWindowAsKept(glPath);
}

// What the user sees of the client area below the menu bar, in device pixels:
// read from the X server, or from the compositor's screen when the tests run
// as a Wayland client of the harness's compositor.
// The items of one menu of the bar, by its name: "fileMenu", "fractalMenu",
// "lsystemMenu" or "viewMenu".
inline QList<QAction*> MenuItems(const MainWindow& form, const char* menu)
{
    const auto* found = form.findChild<QMenu*>(QString::fromLatin1(menu));
    return found ? found->actions() : QList<QAction*>{};
}

inline QImage GrabClient(const MainWindow& form)
{
    const QWidget* client = form.centralWidget();
    const QPoint inWindow = client->mapTo(&form, QPoint(0, 0));
    if (OnCompositorScreen()) {
        // A surface that Qt counts as hidden (the compositor slow to answer a
        // swap) is painted again when it shows: wait for that first.
        if (!QTest::qWaitFor([&form] { return form.surface()->isExposed(); }, 20000))
            return {};
        const QImage screen = SettledCompositorScreen();
        const QRect frame = WindowOnCompositorScreen(screen);
        if (frame.isEmpty())
            return {};
        const qreal ratio = form.devicePixelRatio();
        const QMargins margins = form.windowHandle()->frameMargins();
        const QPoint origin =
            frame.topLeft() + (QPoint(margins.left(), margins.top()) + inWindow) * ratio;
        return screen.copy(QRect(origin, client->size() * ratio));
    }
    return form.screen()
        ->grabWindow(form.winId(), inWindow.x(), inWindow.y(), client->width(), client->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// A client-area position on the surface, which lies below the bar's strip: for
// events sent to the surface.
inline QPoint OnSurface(const MainWindow& form, QPoint client)
{
    return client + form.centralWidget()->mapTo(&form, QPoint(0, 0)) - form.surface()->position();
}

// Picture pixel at client position (x, y), logical pixels.
inline QRgb PixelAt(const QImage& image, const MainWindow& form, double x, double y)
{
    const qreal ratio = form.surface()->devicePixelRatio();
    return image.pixel(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
}

inline bool IsColor(QRgb p, int r, int g, int b, int tolerance = 40)
{
    return std::abs(qRed(p) - r) <= tolerance && std::abs(qGreen(p) - g) <= tolerance &&
           std::abs(qBlue(p) - b) <= tolerance;
}

// Whether any pixel within `radius` of client position (x, y) is of the colour.
inline bool ColorNear(const QImage& image, const MainWindow& form, double x, double y, int r, int g,
                      int b, int radius = 2)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (IsColor(PixelAt(image, form, x + dx, y + dy), r, g, b))
                return true;
    return false;
}

// Client position of a world point under the current world window.
inline QPointF ClientPoint(double worldX, double worldY)
{
    const TDrawState& s = WindowState();
    return {s.MarginLeft + (worldX - s.WorldLeft) / s.PixelSize,
            s.MarginTop + (s.WorldTop - worldY) / s.PixelSize};
}

// Draws nothing; notes, for every paint that reaches the projection, the state
// the drawing starts from, and counts the fractal's primitives (those drawn
// after a projection, so not the panel's frame).
class PaintSpy final : public GlApi {
public:
    struct Paint {
        double angle;
        int depth;
        int kind;
    };
    std::vector<Paint> paints;
    int primitives = 0;
    int calls = 0;
    bool projected = false;

    void Viewport(int, int, int, int) override { ++calls; }
    void ClearColor(float, float, float, float) override { ++calls; }
    void ClearColorBuffer() override { ++calls; }
    void LoadIdentity() override
    {
        ++calls;
        projected = false;
    }
    void Ortho(double, double, double, double, double, double) override
    {
        ++calls;
        const TDrawState& s = Drawing().State; // of the drawing this spy is bound to
        paints.push_back({s.AngleOffset, s.Depth, s.FractalKind});
        projected = true;
    }
    void PushMatrix() override { ++calls; }
    void PopMatrix() override { ++calls; }
    void Translatef(float, float, float) override { ++calls; }
    void Rotatef(float, float, float, float) override { ++calls; }
    void Scalef(float, float, float) override { ++calls; }
    void Begin(PrimitiveMode) override
    {
        ++calls;
        primitives += projected ? 1 : 0;
    }
    void Vertex2f(float, float) override { ++calls; }
    void End() override { ++calls; }
    void Color3f(float, float, float) override { ++calls; }
    void PolygonMode(FaceSet, PolygonFill) override { ++calls; }
    void LineWidth(float) override { ++calls; }
    int ModelViewStackDepth() override { return 1; }

    std::vector<double> Angles() const
    {
        std::vector<double> a;
        for (const Paint& p : paints)
            a.push_back(p.angle);
        return a;
    }
};

} // namespace test
