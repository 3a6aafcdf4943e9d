// "Сохранение рисунков": a small window of its own beside the main one,
// never modal, that lists the saves of the queue (save_queue.h), each with
// its progress and a button that cancels it. It shows once a save has run
// for half a second, or as soon as a second one waits, and goes when the
// last has ended; the main window's layout and title stay as they were
// (the title tells of the window's own drawing, and a strip in the window
// would change the drawing area).
#pragma once

#include <QWidget>

#include <functional>
#include <map>

class QLabel;
class QProgressBar;
class QVBoxLayout;
class SaveQueue;

class SaveProgressWindow final : public QWidget {
    Q_OBJECT

public:
    // A tool window of `parent`'s, kept up to date from the queue.
    // `closingWhenDone` tells whether the program waits for the saves to end
    // before it quits: the window is then shown whatever their length, with
    // a line that says so.
    SaveProgressWindow(SaveQueue& queue, std::function<bool()> closingWhenDone, QWidget* parent);

    // Brings the window up to date: the queue changed, or whether the
    // program closes when the saves are done.
    void update();

    // A save shows only once it has run this long.
    static constexpr int ShowAfterMs = 500;

private:
    void placeBesideParent();

    struct Row {
        QWidget* box = nullptr;
        QLabel* name = nullptr;
        QProgressBar* bar = nullptr;
    };
    SaveQueue& queue_;
    QVBoxLayout* rows_ = nullptr;
    QLabel* closingNote_ = nullptr;
    std::map<int, Row> shown_;
    std::function<bool()> closingWhenDone_;
};
