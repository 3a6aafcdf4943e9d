// The L-system editor in the window (bench/editor.sh):
//   1. Keystrokes while a drawing of about ten seconds runs (Koch 1 deep):
//      a helper thread posts a key press to the editor's text every 50 ms;
//      the time from the post to the text holding the character.
//   2. From the last keystroke of a change to the new picture: for every
//      system of the collection, at the deepest depth within 100,000
//      segments, a letter typed into its name (the system then draws anew);
//      the time from the key to the end of the paint, less the editor's pause.

#include "app/editor_controls.h"
#include "app/glsurface.h"
#include "app/lsystem_controls.h"
#include "app/lsystem_editor.h"
#include "app/mainwindow.h"
#include "app/pump.h"
#include "core/lsystem.h"
#include "core/lsystem_count.h"
#include "render/fractals.h"
#include "render/lsystem_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::ranges::sort(v);
    const auto at = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(at, v.size() - 1)];
}

void KeystrokesDuringADrawing(MainWindow& form, LSystemEditor& editor)
{
    TDrawState& s = form.drawing().State;
    form.chooseFractal(*FindFractal(1));
    // The depth of about ten seconds: Koch 1 multiplies by four a level.
    int depth = 6;
    for (;;) {
        s.Depth = depth;
        QElapsedTimer t;
        t.start();
        form.paintNow();
        const double ms = static_cast<double>(t.elapsed());
        if (ms * 4 > 10000.0 || depth >= form.depthLimit()) {
            if (ms < 5000.0 && depth < form.depthLimit())
                ++depth;
            break;
        }
        ++depth;
    }
    s.Depth = depth;
    editor.SetText(QString());
    QPlainTextEdit* text = editor.TextEdit();
    text->setFocus();

    std::mutex lock;
    std::vector<Clock::time_point> posted;
    std::vector<double> latencies;
    const auto changed = QObject::connect(text, &QPlainTextEdit::textChanged, text, [&] {
        const Clock::time_point now = Clock::now();
        const std::lock_guard guard(lock);
        const auto n = static_cast<std::size_t>(text->document()->characterCount() - 1);
        while (latencies.size() < n && latencies.size() < posted.size())
            latencies.push_back(Ms(now - posted[latencies.size()]));
    });
    std::atomic<bool> stop = false;
    std::thread typist([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        while (!stop) {
            {
                const std::lock_guard guard(lock);
                posted.push_back(Clock::now());
            }
            QCoreApplication::postEvent(text, new QKeyEvent(QEvent::KeyPress, Qt::Key_A,
                                                            Qt::NoModifier, QStringLiteral("a")));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    QElapsedTimer t;
    t.start();
    form.paintNow();
    const double drawing = static_cast<double>(t.elapsed());
    stop = true;
    typist.join();
    QCoreApplication::processEvents();
    QObject::disconnect(changed);
    const std::lock_guard guard(lock);
    std::printf("1. Keystrokes in the editor during a drawing: Koch 1 at depth %d, %.1f s\n", depth,
                drawing / 1000.0);
    std::printf(
        "   keys %zu   to the text: median %.2f ms   99th percentile %.2f ms   max %.2f ms\n",
        latencies.size(), Percentile(latencies, 0.5), Percentile(latencies, 0.99),
        Percentile(latencies, 1.0));
    editor.SetText(QString());
}

void ChangeToPicture(MainWindow& form, LSystemEditor& editor)
{
    const QString path = LSystemControls::InstalledCollection();
    const LSystemFile collection = ReadLSystemFile(QFile::encodeName(path).toStdString());
    std::printf("\n2. From the last keystroke to the new picture, less the pause of %d ms\n",
                LSystemEditor::PauseMilliseconds);
    std::printf("   %-22s %5s %9s %10s\n", "system", "depth", "segments", "ms");
    std::vector<double> all;
    bool finished = false;
    QObject::connect(&form, &MainWindow::drawingFinished, &form, [&] { finished = true; });
    for (const LSystem& system : collection.Systems) {
        if (system.HasChance())
            continue; // a variant of its own at each depth; the counts are of the most
        int depth = 1;
        while (depth < system.DeepestDepth && CountSegments(system, depth + 1) <= 100'000)
            ++depth;
        // The collection in the editor, the cursor in the system; its picture
        // at that depth, settled.
        const QString name = QString::fromStdString(system.Name);
        if (!editor.Open(path, name) || !editor.System() || editor.System()->Name != system.Name)
            continue;
        QTest::qWait(50);
        form.drawing().State.Depth = depth;
        form.paintNow();
        QPlainTextEdit* edit = editor.TextEdit();
        edit->moveCursor(QTextCursor::EndOfWord); // a letter more in the name, and back
        std::vector<double> times;
        for (int run = 0; run < 3; ++run) {
            finished = false;
            const Clock::time_point key = Clock::now();
            QTest::keyClick(edit, run % 2 == 0 ? Qt::Key_Z : Qt::Key_Backspace, Qt::NoModifier);
            while (!finished && Ms(Clock::now() - key) < 20000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            times.push_back(Ms(Clock::now() - key) - LSystemEditor::PauseMilliseconds);
        }
        const double best = *std::ranges::min_element(times);
        all.push_back(best);
        std::printf("   %-22s %5d %9llu %10.1f\n", system.Name.c_str(), depth,
                    static_cast<unsigned long long>(CountSegments(system, depth)), best);
    }
    std::printf("   over %zu systems: median %.1f ms, max %.1f ms\n", all.size(),
                Percentile(all, 0.5), Percentile(all, 1.0));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    MainWindow form;
    form.show();
    if (!QTest::qWaitForWindowExposed(form.surface()))
        return 1;
    QTest::qWait(200);
    EditorControls& controls = *form.editorControls();
    controls.setShown(true);
    QTest::qWait(200);
    KeystrokesDuringADrawing(form, *controls.editor());
    ChangeToPicture(form, *controls.editor());
    controls.editor()->TextEdit()->document()->setModified(false);
    LSystemEditor::RemoveRecovery();
    return 0;
}
