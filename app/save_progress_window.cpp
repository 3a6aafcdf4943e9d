/*
 * Keeps a row of widgets for each save or copy the queue lists, and shows, places or hides the
 * window to suit. The queue's changed signal runs update(), which takes a fresh list from
 * entries(), deletes the rows whose ids are gone, makes rows for new ids and refreshes them all.
 * shown_ holds the rows by id between updates. A cancel button only asks the queue to stop; its
 * row goes at a later update.
 */
#include "save_progress_window.h"

#include "save_queue.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>
#include <set>

namespace {

constexpr int Steps = 1000;
constexpr int MinimumWidth = 360;
constexpr int Gap = 12; // between it and the main window

} // namespace

SaveProgressWindow::SaveProgressWindow(SaveQueue& queue, std::function<bool()> closingWhenDone,
                                       QWidget* parent)
    : QWidget(parent, Qt::Tool), queue_(queue), closingWhenDone_(std::move(closingWhenDone))
{
    setObjectName(QStringLiteral("SaveProgress"));
    setWindowTitle(tr("Сохранение рисунков"));
    // It must not take the keyboard from the picture being explored.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMinimumWidth(MinimumWidth);
    auto* layout = new QVBoxLayout(this);
    rows_ = new QVBoxLayout;
    layout->addLayout(rows_);
    closingNote_ = new QLabel(tr("Программа закроется, когда рисунки будут сохранены."), this);
    closingNote_->setObjectName(QStringLiteral("ClosingNote"));
    closingNote_->setVisible(false);
    layout->addWidget(closingNote_);
    connect(&queue_, &SaveQueue::changed, this, &SaveProgressWindow::update);
}

void SaveProgressWindow::update()
{
    const bool closing = closingWhenDone_();
    closingNote_->setVisible(closing);
    const std::vector<SaveQueue::Entry> entries = queue_.entries();
    std::set<int> present;
    for (const SaveQueue::Entry& e : entries)
        present.insert(e.id);
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (present.count(it->first)) {
            ++it;
            continue;
        }
        // The box owns its label, bar and button, so this one delete takes the whole row, and Qt
        // takes the box out of rows_ by itself.
        delete it->second.box;
        it = shown_.erase(it);
    }

    for (const SaveQueue::Entry& e : entries) {
        // A new id gets an empty Row here; its null box tells that the widgets are still to be
        // made.
        Row& row = shown_[e.id];
        if (!row.box) {
            row.box = new QWidget(this);
            auto* line = new QHBoxLayout(row.box);
            line->setContentsMargins(0, 0, 0, 0);
            row.name = new QLabel(row.box);
            row.name->setToolTip(e.path);
            row.bar = new QProgressBar(row.box);
            row.bar->setObjectName(QStringLiteral("SaveProgressBar"));
            row.bar->setRange(0, Steps);
            auto* cancel = new QPushButton(tr("Отменить"), row.box);
            cancel->setObjectName(QStringLiteral("CancelSave"));
            cancel->setProperty("saveId", e.id);
            // The id is captured by value: e refers into a list that ends with this update, while
            // the button lives on.
            connect(cancel, &QPushButton::clicked, this, [this, id = e.id] { queue_.cancel(id); });
            line->addWidget(row.name, 1);
            line->addWidget(row.bar, 1);
            line->addWidget(cancel);
            row.box->setProperty("saveId", e.id);
            row.box->setProperty("path", e.path);
            rows_->addWidget(row.box);
        }
        const QString name = e.copy ? tr("Копирование рисунка…") : QFileInfo(e.path).fileName();
        //: A save waiting in the queue for the one before it to end
        row.name->setText(e.running ? name : tr("%1 (в очереди)").arg(name));
        row.bar->setValue(static_cast<int>(std::lround(e.progress * Steps)));
    }

    // entries() puts the running ones first, so the front one has the time that counts: a lone
    // save at 300 ms leaves the window hidden, at 500 ms it opens it. This only decides about
    // opening; an open window stays until the list is empty.
    const bool longEnough =
        entries.size() > 1 || (!entries.empty() && entries.front().runningMs >= ShowAfterMs);
    if (entries.empty())
        hide();
    else if ((longEnough || closing) && !isVisible()) {
        adjustSize();
        placeBesideParent();
        show();
    }
}

// Beside the main window, never over its picture: to its right where the
// screen has room, else to its left, else below it. (A Wayland compositor
// places it itself.)
void SaveProgressWindow::placeBesideParent()
{
    const QWidget* main = parentWidget();
    if (!main)
        return;
    const QRect frame = main->frameGeometry();
    const QScreen* screen = main->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    const QSize size = sizeHint().expandedTo(minimumSize());
    QPoint place(frame.right() + Gap, frame.top());
    // For example, on a screen from 0 to 1919, a frame from 400 to 1599 and a window 360 wide give
    // 1611 + 360 = 1971 on the right, too far, so it goes to 400 - 12 - 360 = 28.
    if (room.isValid() && place.x() + size.width() > room.right()) {
        place.setX(frame.left() - Gap - size.width());
        if (place.x() < room.left())
            place = QPoint(frame.left(), frame.bottom() + Gap);
    }
    move(place);
}
