// The two ways the drawing reaches OpenGL give the same picture: batched
// (the model-view stack on the CPU, vertex arrays) and immediate mode (OpenGL's
// stack, a begin/end block per primitive). Each picture is painted as the
// window paints, into the real window's surface at its device pixel ratio,
// once through each binding, and read back from the back buffer before any
// swap; at most one pixel in 10,000 of the panel may differ. Then the same
// for L-systems of the collection, for a large PNG, and for the window itself
// as the screen shows it.

#include "core/draw_state.h"
#include "export/export_progress.h"
#include "export/exporter.h"
#include "gl/batching_gl_api.h"
#include "render/drawing_context.h"
#include "render/fractals.h"
#include "render/lsystem_view.h"
#include "render/paint.h"
#include "render/progress.h"
#include "render/renderer.h"
#include "window_fixture.h"

#include <QOpenGLContext>
#include <QtTest>

#include <GL/gl.h>

#include <atomic>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <span>
#include <utility>
#include <vector>

namespace {

// operator new calls in this process, for the check that a drawing allocates
// nothing per primitive.
std::atomic<long> NewCalls{0};

struct Difference {
    int differing = 0;
    int pixels = 0;
    // At most one pixel in `in` differs.
    bool AtMostOneIn(int in) const { return static_cast<long>(differing) * in <= pixels; }
    QByteArray Text() const
    {
        return QByteArray::number(differing) + " of " + QByteArray::number(pixels) +
               " pixels differ";
    }
};

// The panel's pixels as the window's paint leaves them in the back buffer,
// drawn through the binding from a copy of the window's drawing context,
// with no pump: nothing of the window runs in between.
QImage PaintPanel(MainWindow& form, std::unique_ptr<OpenGlTarget> target)
{
    if (!form.surface()->renderContext()->makeCurrent(form.surface()))
        return {};
    const qreal ratio = form.surface()->devicePixelRatio();
    DrawingContext drawing = form.drawing();
    drawing.Pump = nullptr;
    drawing.DrawingStarts = nullptr;
    drawing.Bind(*target);
    const PixelRect area = DrawingAreaInDevicePixels(drawing.State, ratio);
    target->SetLineScale(static_cast<float>(ratio));
    PaintView(drawing, {.viewport = area});
    target->Flush();
    QImage image(area.width, area.height, QImage::Format_RGBA8888);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(area.x, area.y, area.width, area.height, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    return image;
}

Difference Compare(const QImage& a, const QImage& b)
{
    Difference d;
    if (a.size() != b.size() || a.isNull())
        return {1, 0};
    d.pixels = a.width() * a.height();
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            d.differing += p[x] != q[x] ? 1 : 0;
    }
    return d;
}

// Pixels in colour, where the panel and its frame are grey and black: so
// that a row that draws nothing through both bindings is not taken for a match.
int Drawn(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            count += qRed(p) != qGreen(p) || qGreen(p) != qBlue(p) ? 1 : 0;
        }
    return count;
}

class QuietProgress final : public ExportProgress {
public:
    void Begin(std::uint64_t, const std::string&, std::function<std::string()>) override {}
    void Advance(std::uint64_t) override {}
    void Finish() override {}
};

// The binding with what it holds back in view.
class HeldBinding final : public BatchingGlApi {
public:
    std::vector<std::pair<float, float>> Held() const
    {
        std::vector<std::pair<float, float>> held;
        for (int i = 0; i < HeldVertices(); ++i)
            held.emplace_back(HeldVertex(i)->x, HeldVertex(i)->y);
        return held;
    }
};

using Steps = void (*)(GlApi& gl, bool whole);

// A primitive, given whole or as its calls.
void Give(GlApi& gl, bool whole, PrimitiveMode mode, std::initializer_list<GlApi::Vertex> vertices)
{
    if (whole) {
        gl.Primitive(mode, std::span(vertices.begin(), vertices.size()));
        return;
    }
    gl.Begin(mode);
    for (const GlApi::Vertex& v : vertices)
        gl.Vertex2f(v.x, v.y);
    gl.End();
}

void Turned(GlApi& gl)
{
    gl.Ortho(-2.0, 2.0, -1.5, 2.5, -1.0, 1.0);
    gl.PushMatrix();
    gl.Translatef(0.25f, -0.5f, 0.0f);
    gl.RotateZ(37.0f);
    gl.Scalef(0.7f, 1.3f, 1.0f);
}

const LSystemFile& Collection()
{
    static const LSystemFile file =
        ReadLSystemFile(UZORGRAD_SOURCE_DIR "/assets/lsystems/uzorgrad.l");
    return file;
}

} // namespace

void* operator new(std::size_t size)
{
    ++NewCalls;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

class BatchingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> form_;

    // The picture in immediate mode against the batched one: at most one
    // pixel in 10,000 of the panel differs. A right-angled drawing at offset
    // 0 (`onGrid`) puts many line ends on pixel boundaries to within single
    // precision's rounding, which immediate mode decides one way or the other
    // and the batched double precision exactly: there one pixel in 1,000.
    void CompareRow(bool onGrid, bool drawsSomething = true)
    {
        const QImage immediate = PaintPanel(*form_, MakeOpenGlTarget(GlPath::Immediate));
        QVERIFY(!immediate.isNull());
        if (drawsSomething)
            QVERIFY(Drawn(immediate) > 0);
        const Difference d =
            Compare(immediate, PaintPanel(*form_, MakeOpenGlTarget(GlPath::Batched)));
        qInfo("%s", d.Text().constData());
        QVERIFY2(d.AtMostOneIn(onGrid ? 1000 : 10000), d.Text());
    }

private slots:
    void initTestCase()
    {
        form_ = test::StartMainWindow();
        QVERIFY(form_);
    }

    // Every fractal at depths 1 to 5 and at its deepest depth under 100,000
    // primitives; bent by -17 and +17 degrees where the bar bends it.
    void samePicture_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("depth");
        QTest::addColumn<double>("angle");
        const DrawingContext drawing;
        for (const FractalInfo& f : Fractals) {
            const int limit = MaxDrawableDepth(drawing, f.Kind, BatchingGlApi::Entries);
            int deepest = 1;
            while (deepest < limit && EstimatedPrimitives(drawing, f.Kind, deepest + 1) < 100000)
                ++deepest;
            for (int depth = 1; depth <= std::max(5, deepest); ++depth) {
                if (depth > limit || (depth > 5 && depth != deepest))
                    continue;
                for (const double angle : {-17.0, 0.0, 17.0}) {
                    if (angle != 0.0 && !f.UsesAngle)
                        continue;
                    QTest::addRow("%s depth %d angle %+g", f.Slug, depth, angle)
                        << f.Kind << depth << angle;
                }
            }
        }
    }

    void samePicture()
    {
        QFETCH(int, kind);
        QFETCH(int, depth);
        QFETCH(double, angle);
        TDrawState& s = form_->drawing().State;
        s.FractalKind = kind;
        s.Depth = depth;
        s.AngleOffset = angle;
        const bool rightAngled = kind == 15 || kind >= 19; // Snowflake 2, the solar signs
        // Some drawings have gone below a pixel by their deepest depth.
        CompareRow(rightAngled && angle == 0.0,
                   depth <= 5 && EstimatedPrimitives(form_->drawing(), kind, depth) >= 1.0);
    }

    void sameLSystemPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("depth");
        QTest::addColumn<double>("angle");
        const struct {
            const char* name;
            int depth;
        } systems[] = {{"Hilbert", 6}, {"Gosper", 4}, {"Koch-island", 3},
                       {"Penrose", 5}, {"Plant", 5},  {"Colour-tree", 6}};
        for (const auto& s : systems)
            for (const double angle : {-17.0, 0.0, 17.0})
                QTest::addRow("%s depth %d angle %+g", s.name, s.depth, angle)
                    << QString::fromLatin1(s.name) << s.depth << angle;
    }

    void sameLSystemPicture()
    {
        QFETCH(QString, name);
        QFETCH(int, depth);
        QFETCH(double, angle);
        const LSystem* system = Collection().Find(name.toStdString());
        QVERIFY2(system, qPrintable(name));
        DrawingContext& drawing = form_->drawing();
        SelectLSystem(drawing, std::make_shared<const LSystem>(*system));
        drawing.State.FractalKind = LSystemKind;
        drawing.State.Depth = std::min(depth, system->DeepestDepth);
        drawing.State.AngleOffset = angle;
        CompareRow(system->AngleDivisor == 4 && angle == 0.0);
        SelectLSystem(drawing, nullptr);
    }

    // A primitive given whole is held back exactly as its calls would hold
    // it, vertex for vertex, whatever its mode, inside an open primitive too.
    void wholePrimitiveAsItsCalls_data()
    {
        QTest::addColumn<void*>("steps");
        const auto row = [](const char* name, Steps steps) {
            QTest::newRow(name) << reinterpret_cast<void*>(steps);
        };
        row("segment", [](GlApi& gl, bool whole) {
            Turned(gl);
            Give(gl, whole, PrimitiveMode::LineStrip, {{0.0f, 0.0f}, {1.0f, 0.0f}});
        });
        row("strip of four", [](GlApi& gl, bool whole) {
            Turned(gl);
            Give(gl, whole, PrimitiveMode::LineStrip,
                 {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {0.3f, -0.2f}});
        });
        row("one vertex, none", [](GlApi& gl, bool whole) {
            Give(gl, whole, PrimitiveMode::LineStrip, {{0.5f, 0.5f}});
            Give(gl, whole, PrimitiveMode::LineStrip, {});
            Give(gl, whole, PrimitiveMode::LineStrip, {{0.0f, 0.0f}, {1.0f, 0.0f}});
        });
        row("triangle", [](GlApi& gl, bool whole) {
            Turned(gl);
            Give(gl, whole, PrimitiveMode::Triangles,
                 {{0.0f, 0.5f}, {0.4f, -0.2f}, {-0.4f, -0.2f}});
        });
        row("quad", [](GlApi& gl, bool whole) {
            Give(gl, whole, PrimitiveMode::Quads,
                 {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}});
        });
        row("polygon outlined", [](GlApi& gl, bool whole) {
            gl.PolygonMode(FaceSet::FrontAndBack, PolygonFill::Line);
            Give(gl, whole, PrimitiveMode::Polygon,
                 {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.2f, 0.8f}, {0.5f, 1.4f}, {-0.2f, 0.8f}});
        });
        row("inside an open strip", [](GlApi& gl, bool whole) {
            Turned(gl);
            gl.Begin(PrimitiveMode::LineStrip);
            gl.Vertex2f(-0.5f, -0.5f);
            Give(gl, whole, PrimitiveMode::LineStrip, {{0.0f, 0.0f}, {1.0f, 0.0f}});
            gl.Vertex2f(2.0f, 2.0f); // after the strip has ended: left out
            gl.End();
            Give(gl, whole, PrimitiveMode::LineStrip, {{0.0f, 1.0f}, {1.0f, 1.0f}});
        });
    }

    void wholePrimitiveAsItsCalls()
    {
        QFETCH(void*, steps);
        const auto draw = reinterpret_cast<Steps>(steps);
        HeldBinding byCalls, whole;
        draw(byCalls, false);
        draw(whole, true);
        QVERIFY(!byCalls.Held().empty());
        QCOMPARE(whole.Held(), byCalls.Held());
        QCOMPARE(whole.ModelViewStackDepth(), byCalls.ModelViewStackDepth());
    }

    // The binding holds a fixed array and a fixed stack: a drawing of 256
    // times the primitives makes no more allocations.
    void allocatesNothingPerPrimitive()
    {
        QVERIFY(form_->surface()->renderContext()->makeCurrent(form_->surface()));
        BatchingGlApi gl;
        DrawingContext drawing = form_->drawing();
        drawing.Pump = nullptr;
        drawing.DrawingStarts = nullptr;
        drawing.Bind(gl);
        drawing.State.FractalKind = 1;
        drawing.State.AngleOffset = 0.0;
        long calls[2] = {};
        const int depths[2] = {4, 8}; // 256 and 65,536 segments
        for (int i = 0; i < 2; ++i) {
            drawing.State.Depth = depths[i];
            const PixelRect area = DrawingAreaInDevicePixels(drawing.State, 1.0);
            PaintView(drawing, {.viewport = area}); // warm up
            gl.Flush();
            const long before = NewCalls.load();
            PaintView(drawing, {.viewport = area});
            gl.Flush();
            calls[i] = NewCalls.load() - before;
        }
        QCOMPARE(calls[1], calls[0]);
        // 65,536 segments of one colour go to OpenGL in a handful of draws.
        QVERIFY(gl.DrawCalls() < 100);
    }

    // A PNG of 4096 x 4096 pixels: several bands, each drawn with the
    // primitives that cannot touch it left out.
    void samePng()
    {
        ExportOptions o;
        o.fractal = FindFractal(1);
        o.depth = 7;
        o.angle = 17.0;
        o.width = o.height = 4096;
        NamePicture(o);
        QuietProgress progress;
        o.tuning.glPath = GlPath::Immediate;
        DrawingContext first;
        const QImage immediate = DrawImage(first, o, progress);
        o.tuning.glPath = GlPath::Batched;
        DrawingContext second;
        const QImage batched = DrawImage(second, o, progress);
        QCOMPARE(immediate.size(), QSize(4096, 4096));
        QVERIFY(Drawn(immediate) > 4096);
        const Difference d = Compare(immediate.convertToFormat(QImage::Format_RGB32),
                                     batched.convertToFormat(QImage::Format_RGB32));
        QVERIFY2(d.AtMostOneIn(10000), d.Text());
    }

    // The window built with either binding shows the same picture on the
    // screen: its own paint, flush and swap.
    void windowShowsSamePicture_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("depth");
        QTest::newRow("koch1 depth 5") << 1 << 5;
        QTest::newRow("sierpinski depth 5") << 8 << 5;
        QTest::newRow("binary-tree depth 6") << 18 << 6;
        QTest::newRow("spiral depth 8") << 17 << 8;
    }

    void windowShowsSamePicture()
    {
        QFETCH(int, kind);
        QFETCH(int, depth);
        form_.reset();
        QImage pictures[2];
        const GlPath paths[2] = {GlPath::Immediate, GlPath::Batched};
        for (int i = 0; i < 2; ++i) {
            SetPumpSlice(std::chrono::nanoseconds(0));
            auto form = std::make_unique<MainWindow>(paths[i]);
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form->surface()));
            QCoreApplication::processEvents();
            TDrawState& s = form->drawing().State;
            s.FirstPaintDone = true;
            s.FractalKind = kind;
            s.Depth = depth;
            form->paintNow();
            pictures[i] = test::GrabClient(*form);
            QVERIFY(!pictures[i].isNull());
        }
        const Difference d = Compare(pictures[0], pictures[1]);
        QVERIFY2(d.AtMostOneIn(10000), d.Text());
    }
};

QTEST_MAIN(BatchingTest)
#include "test_batching.moc"
