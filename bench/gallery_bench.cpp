// The gallery's first opening from an empty cache and its second opening:
// when the 21 thumbnails and the collection's have come, and how long the
// window's thread was held meanwhile (bench/gallery.sh runs it on 2 cores).
//
//   uzorgrad_gallery_bench [--runs N] [--shot FILE.png]   (and FILE-end.png, scrolled down)
//
// A first opening: a gallery over a cache folder of its own, the sources set
// and opened; the clock from the call until the 21's thumbnails are all in the
// model, and until every thumbnail is. The window's thread meanwhile: a timer
// every 5 ms, whose worst lateness is what a key pressed then would wait. A
// second opening: a new gallery over the same folder; the clock from the call
// until every thumbnail is in the model, and until the window is shown.

#include "app/gallery.h"
#include "app/gallery_model.h"
#include "app/gallery_thumbnails.h"
#include "app/lsystem_controls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct FirstOpening {
    double openMs = 0;       // the call itself: setSources and open
    double fractalsMs = 0;   // the 21's thumbnails in
    double everythingMs = 0; // all of them
    double worstLateMs = 0;  // the window's thread, at worst, behind a 5 ms timer
    int drawn = 0;
};

struct SecondOpening {
    double thumbnailsMs = 0;
    double shownMs = 0;
    std::uint64_t drawn = 0;
};

// The 21 come first.
constexpr int FractalRows = 21;

bool Arrived(const GalleryModel& model, int rows)
{
    for (int row = 0; row < std::min(rows, model.rowCount()); ++row)
        if (model.entry(row).HasPicture() &&
            !model.index(row).data(GalleryModel::HasThumbnailRole).toBool())
            return false;
    return true;
}

double Ms(const QElapsedTimer& clock) { return static_cast<double>(clock.nsecsElapsed()) / 1e6; }

FirstOpening OpenFirst(const QString& cache, const QStringList& sources)
{
    FirstOpening r;
    Gallery gallery(nullptr, cache);
    QElapsedTimer clock;
    QElapsedTimer beat;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        r.worstLateMs = std::max(r.worstLateMs, Ms(beat) - 5.0);
        beat.restart();
    });
    clock.start();
    gallery.setSources(sources);
    gallery.open();
    r.openMs = Ms(clock);
    beat.start();
    ticker.start();
    QObject::connect(gallery.model(), &GalleryModel::dataChanged, [&] {
        if (r.fractalsMs == 0 && Arrived(*gallery.model(), FractalRows))
            r.fractalsMs = Ms(clock);
    });
    // A real event loop, as the program's: QTest's waits sleep between looks.
    if (!gallery.thumbnails()->idle()) {
        QEventLoop loop;
        QObject::connect(gallery.thumbnails(), &ThumbnailMaker::allReady, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, [&loop] {
            std::fprintf(stderr, "uzorgrad_gallery_bench: the thumbnails did not come\n");
            loop.quit();
        });
        loop.exec();
    }
    r.everythingMs = Ms(clock);
    if (r.fractalsMs == 0)
        r.fractalsMs = r.everythingMs;
    r.drawn = static_cast<int>(gallery.thumbnails()->drawings());
    return r;
}

SecondOpening OpenSecond(const QString& cache, const QStringList& sources, const char* shot)
{
    SecondOpening r;
    Gallery gallery(nullptr, cache);
    QElapsedTimer clock;
    clock.start();
    gallery.setSources(sources);
    gallery.open();
    if (!QTest::qWaitFor([&] { return Arrived(*gallery.model(), gallery.model()->rowCount()); },
                         60000))
        std::fprintf(stderr, "uzorgrad_gallery_bench: the cache did not serve them\n");
    r.thumbnailsMs = Ms(clock);
    r.shownMs = QTest::qWaitForWindowExposed(&gallery) ? Ms(clock) : -1.0;
    r.drawn = gallery.thumbnails()->drawings();
    if (shot) {
        QTest::qWait(200);
        const QString file = QString::fromLocal8Bit(shot);
        gallery.grab().save(file);
        gallery.view()->scrollToBottom(); // and the end of the grid beside it
        QTest::qWait(200);
        const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
        gallery.grab().save(dot < 0 ? file + QStringLiteral("-end")
                                    : file.left(dot) + QStringLiteral("-end") + file.mid(dot));
    }
    return r;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    int runs = 5;
    const char* shot = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc)
            shot = argv[++i];
    }
    QApplication app(argc, argv);
    const QStringList sources{LSystemControls::InstalledCollection()};
    if (sources.front().isEmpty()) {
        std::fprintf(stderr, "uzorgrad_gallery_bench: no collection beside the program\n");
        return 1;
    }
    std::vector<double> open, fractals, everything, late, thumbnails, shown;
    int entries = 0;
    int drawn = 0;
    std::uint64_t drawnSecond = 0;
    for (int run = 0; run < runs; ++run) {
        const QTemporaryDir cache;
        const FirstOpening first = OpenFirst(cache.path(), sources);
        const SecondOpening second =
            OpenSecond(cache.path(), sources, run == runs - 1 ? shot : nullptr);
        open.push_back(first.openMs);
        fractals.push_back(first.fractalsMs);
        everything.push_back(first.everythingMs);
        late.push_back(first.worstLateMs);
        thumbnails.push_back(second.thumbnailsMs);
        shown.push_back(second.shownMs);
        drawn = first.drawn;
        drawnSecond += second.drawn;
        GalleryModel model;
        model.setSources(sources);
        entries = model.rowCount();
    }
    std::printf("Gallery: %d entries, %d thumbnails drawn at the first opening, %llu at the "
                "second; %d runs, medians (worst)\n",
                entries, drawn, static_cast<unsigned long long>(drawnSecond), runs);
    const auto row = [](const char* what, const std::vector<double>& v, const char* target) {
        std::printf("   %-44s %8.1f ms (%.1f)   %s\n", what, Median(v),
                    *std::max_element(v.begin(), v.end()), target);
    };
    row("first opening: the call (setSources, open)", open, "");
    row("first opening: the 21 thumbnails", fractals, "target 1000");
    row("first opening: the collection's too", everything, "target 3000");
    row("first opening: window's thread late, worst", late, "");
    row("second opening: every thumbnail", thumbnails, "target 200");
    row("second opening: the window shown", shown, "");
    return 0;
}
