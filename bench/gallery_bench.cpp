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
//
// Keys meanwhile: the main window beside the gallery, as the program has it,
// gets Enter and Backspace in turn every 100 ms through the X server while
// the first opening's thumbnails draw; each is timed from its sending until
// the window's key handling takes it (the input table's "Enter->handler").

#include "app/gallery.h"
#include "app/gallery_model.h"
#include "app/gallery_thumbnails.h"
#include "app/lsystem_controls.h"
#include "app/mainwindow.h"
#include "bench_util.h"
#include "x_link.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct FirstOpening {
    double openMs = 0;       // the call itself: setSources and open
    double fractalsMs = 0;   // the 21's thumbnails in
    double everythingMs = 0; // all of them
    double worstLateMs = 0;  // the window's thread, at worst, behind a 5 ms timer
    int drawn = 0;
    std::vector<double> keyMs; // each key sent -> the window's key handling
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

// Notes when each Enter and Backspace reaches the window's key handling.
// Installed on the application after the main window, so it sees every key
// event just before the window's filter hands it to handleKey.
class KeyWatch final : public QObject {
public:
    explicit KeyWatch(const MainWindow& form) : window_(form.windowHandle()) {}
    std::vector<std::int64_t> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched == window_) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Backspace)
                seen.push_back(bench::NowNs());
        }
        return false;
    }

private:
    const QWindow* window_; // where the window's keys come in first
};

// Sends Enter and Backspace in turn to the window every 100 ms through the X
// server until stopped; notes when each was sent.
class KeySender {
public:
    explicit KeySender(unsigned long window)
        : thread_([this, window] {
              XLink x;
              for (int i = 0; x.IsOpen() && !stop_; ++i) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
                  if (stop_)
                      break;
                  sent_.push_back(bench::NowNs());
                  x.SendKey(window, i % 2 == 0 ? XLink::Key::Return : XLink::Key::Backspace);
              }
          })
    {
    }
    // Stops, and gives the times of the keys sent.
    std::vector<std::int64_t> Stop()
    {
        stop_ = true;
        thread_.join();
        return sent_;
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::int64_t> sent_; // the sender's until Stop
    std::thread thread_;
};

FirstOpening OpenFirst(MainWindow& form, const QString& cache, const QStringList& sources)
{
    FirstOpening r;
    Gallery gallery(&form, cache);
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
    QObject::connect(gallery.model(), &GalleryModel::dataChanged, [&] {
        if (r.fractalsMs == 0 && Arrived(*gallery.model(), FractalRows))
            r.fractalsMs = Ms(clock);
    });
    // Back to the picture once the gallery is up, as a click on it would,
    // and keys pressed there.
    if (!QTest::qWaitFor([&gallery] { return gallery.isActiveWindow(); }, 2000))
        std::fprintf(stderr, "uzorgrad_gallery_bench: the gallery did not take the keyboard\n");
    form.activateWindow();
    if (!QTest::qWaitFor([&form] { return form.isActiveWindow(); }, 2000))
        std::fprintf(stderr, "uzorgrad_gallery_bench: the main window did not take the keyboard\n");
    KeyWatch watch(form);
    qApp->installEventFilter(&watch);
    KeySender keys(static_cast<unsigned long>(form.winId()));
    beat.start();
    ticker.start();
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
    const std::vector<std::int64_t> sent = keys.Stop();
    QTest::qWait(50); // the last key's way through
    qApp->removeEventFilter(&watch);
    for (std::size_t i = 0; i < std::min(sent.size(), watch.seen.size()); ++i)
        r.keyMs.push_back(bench::Ms(watch.seen[i] - sent[i]));
    if (sent.size() != watch.seen.size())
        std::fprintf(stderr, "uzorgrad_gallery_bench: %zu keys sent, %zu handled\n", sent.size(),
                     watch.seen.size());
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
    // The main window as the program shows it, painted, with the keyboard.
    MainWindow form;
    form.show();
    form.activateWindow();
    if (!QTest::qWaitFor([&form] { return form.isActiveWindow(); }) ||
        !QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "uzorgrad_gallery_bench: the main window was not shown\n");
        return 1;
    }
    {
        // The first key a process gets sets up its keyboard handling: not timed.
        XLink x;
        if (x.IsOpen())
            x.SendKey(static_cast<unsigned long>(form.winId()), XLink::Key::Shift);
        QTest::qWait(200);
    }
    const QStringList sources{LSystemControls::InstalledCollection()};
    if (sources.front().isEmpty()) {
        std::fprintf(stderr, "uzorgrad_gallery_bench: no collection beside the program\n");
        return 1;
    }
    std::vector<double> open, fractals, everything, late, thumbnails, shown, keys;
    int entries = 0;
    int drawn = 0;
    std::uint64_t drawnSecond = 0;
    for (int run = 0; run < runs; ++run) {
        const QTemporaryDir cache;
        const FirstOpening first = OpenFirst(form, cache.path(), sources);
        keys.insert(keys.end(), first.keyMs.begin(), first.keyMs.end());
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
    if (!keys.empty()) {
        const bool met = Median(keys) <= 2 && *std::max_element(keys.begin(), keys.end()) <= 5;
        std::printf("   %-44s %8.2f ms (%.2f)   target 2 (5); %zu keys: %s\n",
                    "first opening: a key sent -> its handler", Median(keys),
                    *std::max_element(keys.begin(), keys.end()), keys.size(),
                    met ? "met" : "MISSED");
    }
    row("second opening: every thumbnail", thumbnails, "target 200");
    row("second opening: the window shown", shown, "");
    return 0;
}
