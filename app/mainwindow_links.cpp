// The main window's part in links: the two items, and a link's picture put on
// the screen (the rest is link_actions.cpp).

#include "angle_animation.h"
#include "link_actions.h"
#include "mainwindow.h"
#include "window_title.h"

#include <QAction>
#include <QMenu>
#include <QScrollBar>
#include <QSignalBlocker>

void MainWindow::buildLinkItems(QMenu& file)
{
    links_ = new LinkActions(*this);
    QAction* copyLink = file.addAction(tr("Копировать ссылку"));
    copyLink->setObjectName(QStringLiteral("CopyLink"));
    copyLink->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(copyLink, &QAction::triggered, links_, &LinkActions::copyLink);
    // Ctrl+V where the picture has the focus: a text field of the window
    // (the editor's) takes its own paste first.
    QAction* paste = file.addAction(tr("Вставить"));
    paste->setObjectName(QStringLiteral("Paste"));
    paste->setShortcut(QKeySequence(QKeySequence::Paste));
    connect(paste, &QAction::triggered, links_, &LinkActions::paste);
}

void MainWindow::openLinkAtStart(const LinkReading& reading) { links_->openAtStart(reading); }

void MainWindow::showPicture(const SharedPicture& picture)
{
    animation_->stop();
    const BarPlacement bar = ApplyPicture(drawing_, picture);
    {
        // The bar stands where the link says; its handler would derive the
        // angle again from the position.
        const QSignalBlocker quiet(angleBar_);
        angleBar_->setMaximum(bar.maximum);
        angleBar_->setValue(bar.position);
    }
    {
        // Endless zoom's view is the link's, not one taken from the world window.
        const QSignalBlocker quiet(endlessZoomItem_);
        endlessZoomItem_->setChecked(drawing_.Deep.On);
    }
    title_->setLevel(0);
    {
        // The link's smoothing, for this picture; the choice kept for the
        // next start stays the user's.
        const QSignalBlocker quiet(smoothingItem_);
        smoothingItem_->setChecked(picture.smooth);
        smoothing_ = picture.smooth;
    }
    updateAnimationItem();
    paintNow();
}
