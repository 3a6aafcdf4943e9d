// The sheet of variants in the window: twelve variants of the collection's
// bush by chance at depth 5, from the menu item until the twelfth picture is
// in, and how live the window stays meanwhile (bench/variants.sh runs it on
// 2 cores).
//
//   uzorgrad_variants_bench [--runs N] [--shot FILE.png]
//
// The first run opens the sheet ("Варианты…"), every later one asks for the
// next twelve. Meanwhile a timer every 5 ms on the window's thread, whose
// worst lateness is what a key pressed then would wait, and V pressed once,
// 20 ms in: the window's paint of the next variant, against the same paint
// with the sheet idle.

#include "app/lsystem_controls.h"
#include "app/mainwindow.h"
#include "app/variant_sheet.h"
#include "core/lsystem.h"
#include "render/lsystem_view.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int Depth = 5;

double Ms(const QElapsedTimer& clock) { return static_cast<double>(clock.nsecsElapsed()) / 1e6; }

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double PaintOfV(MainWindow& form)
{
    QElapsedTimer clock;
    clock.start();
    form.handleKey(Qt::Key_V);
    return Ms(clock);
}

struct Run {
    double sheetMs = 0;
    double worstLateMs = 0;
    double paintMs = 0; // V during the drawing
};

// Opens the sheet, or asks it for the next twelve, and waits for them.
Run Measure(MainWindow& form, bool first)
{
    Run r;
    QElapsedTimer clock;
    QElapsedTimer beat;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        r.worstLateMs = std::max(r.worstLateMs, Ms(beat) - 5.0);
        beat.restart();
    });
    QTimer::singleShot(20, [&] { r.paintMs = PaintOfV(form); });
    clock.start();
    if (first)
        form.variantsItem()->trigger();
    else
        form.variantSheet()->nextButton()->click();
    beat.start();
    ticker.start();
    VariantSheet* sheet = form.variantSheet();
    if (!sheet->complete()) {
        // A real event loop, as the program's: QTest's waits sleep between looks.
        QEventLoop loop;
        QObject::connect(sheet, &VariantSheet::allDrawn, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, [&loop] {
            std::fprintf(stderr, "uzorgrad_variants_bench: the variants did not come\n");
            loop.quit();
        });
        loop.exec();
    }
    r.sheetMs = Ms(clock);
    QTest::qWait(50); // the V of a fast sheet
    return r;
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
    const QString collection = LSystemControls::InstalledCollection();
    const LSystemFile file = ReadLSystemFile(collection.toStdString());
    const LSystem* bush = file.Find("Bush-by-chance");
    if (!bush) {
        std::fprintf(stderr, "uzorgrad_variants_bench: no bush by chance in the collection\n");
        return 1;
    }
    MainWindow form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    form.chooseLSystem(std::make_shared<const LSystem>(*bush));
    for (int d = 1; d < Depth; ++d)
        form.handleKey(Qt::Key_Return);
    std::vector<double> idlePaint;
    for (int i = 0; i < 5; ++i)
        idlePaint.push_back(PaintOfV(form));

    std::vector<double> sheet, late, paint;
    double firstMs = 0;
    for (int run = 0; run < runs; ++run) {
        const Run r = Measure(form, run == 0);
        if (run == 0)
            firstMs = r.sheetMs;
        else
            sheet.push_back(r.sheetMs);
        late.push_back(r.worstLateMs);
        paint.push_back(r.paintMs);
    }
    if (shot)
        form.variantSheet()->grab().save(QString::fromLocal8Bit(shot));
    std::printf("Sheet of variants: Bush-by-chance at depth %d, %d runs (the first opens the "
                "sheet, the others show the next twelve), medians (worst)\n",
                Depth, runs);
    const auto row = [](const char* what, const std::vector<double>& v, const char* target) {
        if (v.empty())
            return;
        std::printf("   %-48s %8.1f ms (%.1f)   %s\n", what, Median(v),
                    *std::max_element(v.begin(), v.end()), target);
    };
    row("opened: twelve variants in", {firstMs}, "target 1000");
    row("next twelve: twelve variants in", sheet, "target 1000");
    row("window's thread late, worst", late, "");
    row("window's paint of V, the sheet drawing", paint, "");
    row("window's paint of V, the sheet idle", idlePaint, "");
    return 0;
}
