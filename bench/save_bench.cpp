/*
 * Times a key press and a repaint of the window in two phases, first with no save running and then
 * while the save queue writes a poster, and prints the two side by side. Both phases go through
 * the same sampling helper, so their figures compare. The window and the poster share one drawing
 * state, whose depth is raised only while the poster's options are built. Events must be processed
 * throughout, since the queue is polled from them.
 */
#include "save_bench.h"

#include "app/mainwindow.h"
#include "app/picture.h"
#include "app/save_queue.h"
#include "core/draw_state.h"
#include "export/options.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int WindowDepth = 7;
constexpr int PosterDepth = 10;
constexpr int PosterSide = 16384;

double Ms(const std::function<void()>& act)
{
    const auto start = std::chrono::steady_clock::now();
    act();
    // Waits until OpenGL has carried out its commands; without it the time could cover little more
    // than handing them over.
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

struct Samples {
    std::vector<double> enter;
    std::vector<double> paint;
};

// One Enter and one paint; Backspace between, so that every Enter goes from
// the same depth.
void Sample(MainWindow& form, Samples& into)
{
    into.enter.push_back(Ms([&] { form.handleKey(Qt::Key_Return); }));
    form.handleKey(Qt::Key_Backspace);
    into.paint.push_back(Ms([&] { form.paintNow(); }));
    QCoreApplication::processEvents(); // the queue's poll among them
}

// Takes a copy, so sorting leaves the caller's samples in order. An even count gives the upper of
// the middle two: 1, 2, 3, 4 gives 3.
double Median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Max(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::ranges::max_element(v); }

void Row(const char* what, const std::vector<double>& quiet, const std::vector<double>& saving)
{
    // The floor of 1e-9 keeps the division defined when the quiet median is 0, as it is for no
    // samples.
    std::printf("   %-22s %9.2f %9.2f %12.2f %12.2f %7.2f\n", what, Median(quiet), Max(quiet),
                Median(saving), Max(saving), Median(saving) / std::max(Median(quiet), 1e-9));
}

} // namespace

void MeasureBackgroundSave(MainWindow& form, int runs)
{
    // 3 runs give 15 samples; 0 or fewer still give 5.
    const int samples = std::max(5, runs * 5);
    TDrawState& s = form.drawing().State;
    s.FractalKind = 1;
    s.Depth = PosterDepth;
    const ExportOptions poster = PngOptions(
        PictureOnScreen(form.drawing(), form.devicePixelRatio()), QSize(PosterSide, PosterSide));
    s.Depth = WindowDepth;
    // An untimed paint, so that the change of depth falls outside the first sample.
    form.paintNow();

    Samples quiet;
    for (int i = 0; i < samples; ++i)
        Sample(form, quiet);

    const QTemporaryDir dir;
    QElapsedTimer saveClock;
    saveClock.start();
    form.pictures()->saveQueue()->add(poster, dir.filePath(QStringLiteral("poster.png")));
    Samples saving;
    while (!form.pictures()->saveQueue()->idle()) { // for as long as the save runs
        Samples one;
        Sample(form, one);
        // A sample the save did not outlast is dropped whole. If that is the first one, the saving
        // columns print 0.
        if (form.pictures()->saveQueue()->idle())
            break; // it may have ended during this one
        saving.enter.push_back(one.enter.front());
        saving.paint.push_back(one.paint.front());
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // as a user's pace
    }
    while (!form.pictures()->saveQueue()->idle())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Read after the last sample, so it can run past the save's end by part of a sample or a
    // pause.
    const qint64 savingMs = saveClock.elapsed();

    std::printf("9. Saving in the background: Koch 1 at depth %d in the window, Enter (its paint\n"
                "   included) and paintNow, each with glFinish, %d times with no save and %zu\n"
                "   times, 50 ms apart, while a %d x %d poster of Koch 1 at depth %d is saved\n"
                "   (in %lld ms)\n",
                WindowDepth, samples, saving.enter.size(), PosterSide, PosterSide, PosterDepth,
                static_cast<long long>(savingMs));
    std::printf("   %-22s %9s %9s %12s %12s %7s\n", "ms", "median", "max", "saving med",
                "saving max", "ratio");
    Row("Enter (handleKey)", quiet.enter, saving.enter);
    Row("paintNow", quiet.paint, saving.paint);

    // The poster alone, for its own time with nothing else running.
    QElapsedTimer aloneClock;
    aloneClock.start();
    form.pictures()->saveQueue()->add(poster, dir.filePath(QStringLiteral("alone.png")));
    // The wait also keeps the temporary directory alive until the file is written, as it is
    // removed on return.
    while (!form.pictures()->saveQueue()->idle())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::printf("   the poster with the window idle: %lld ms\n",
                static_cast<long long>(aloneClock.elapsed()));
}
