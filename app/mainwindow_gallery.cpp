// The main window's gallery: its item in "Вид" (Ctrl+G), the files it shows,
// and what it opens. The gallery itself is gallery.h; its thumbnails are
// drawn on threads of their own, so the window, its picture and its keys stay
// live while they come.

#include "gallery.h"
#include "lsystem_controls.h"
#include "mainwindow.h"
#include "render/fractals.h"

#include <QAction>
#include <QMenu>

void MainWindow::buildGalleryItem(QMenu& view)
{
    QAction* item = view.addAction(tr("Галерея"));
    item->setObjectName(QStringLiteral("Gallery"));
    item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    connect(item, &QAction::triggered, this, &MainWindow::openGallery);
}

QStringList MainWindow::gallerySources() const
{
    QStringList files;
    for (const QString& file : {LSystemControls::InstalledCollection(), lsystems_->FilePath()})
        if (!file.isEmpty())
            files << file; // one given twice is shown once
    return files;
}

void MainWindow::openGallery()
{
    if (!gallery_) {
        gallery_ = new Gallery(this);
        connect(gallery_, &Gallery::chosen, this, &MainWindow::openFromGallery);
    }
    // Read anew at every opening: a file changed since shows what it holds now.
    gallery_->setSources(gallerySources());
    gallery_->open();
}

void MainWindow::openFromGallery(const GalleryEntry& entry)
{
    // As the entry's menu item opens it: one of the 21 at depth 1 with its
    // angle reset, a system through its file (which shows a file's errors).
    if (entry.type == GalleryEntry::Type::Fractal) {
        if (const FractalInfo* item = FindFractal(entry.kind))
            chooseFractal(*item);
    } else {
        lsystems_->Open(entry.file, entry.systemName);
    }
    // The picture chosen is in front, with the keyboard, as after a menu.
    gallery_->close();
    raise();
    activateWindow();
}
