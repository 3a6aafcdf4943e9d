// "Галерея": a window with a grid of thumbnails of everything the viewer
// draws (gallery_model.h), a search field above it, and the thumbnails drawn
// in the background (gallery_thumbnails.h). The search field has the focus;
// typing filters by the Russian and the English name; the first thumbnail
// shown is the chosen one until the arrow keys choose another; Enter, in the
// field too, or a click emits `chosen`; Escape closes the window.
//
// The main window makes one, gives it its sources (the collection and the
// recent files) before each opening, and opens what is chosen as its menu
// item would:
//
//   gallery_->setSources(collection, recentFiles);
//   gallery_->open();
//   connect(gallery_, &Gallery::chosen, this, [this](const GalleryEntry& e) {
//       e.type == GalleryEntry::Type::Fractal ? chooseFractal(e.kind)
//                                             : lsystems_->Open(e.file, e.systemName);
//   });
#pragma once

#include "gallery_model.h"

#include <QSize>
#include <QWidget>

class QLineEdit;
class QListView;
class ThumbnailMaker;

class Gallery final : public QWidget {
    Q_OBJECT

public:
    // A thumbnail's size in the window's own pixels: the drawing area's
    // proportions (280 by 231).
    static constexpr QSize ThumbnailSize{160, 132};

    // A window of its own (over `parent`, if one is given); its thumbnails
    // kept in `cacheFolder` (empty: the program's cache folder).
    explicit Gallery(QWidget* parent = nullptr, const QString& cacheFolder = {});
    ~Gallery() override;

    // The 21, then the systems of these files (the collection first); the
    // files are read again, so a changed one shows its new systems, and its
    // changed systems new thumbnails.
    void setSources(const QStringList& files);
    // Shows the window, raised, with the search field focused and its text
    // selected, the first entry shown chosen; the thumbnails asked for.
    void open();

    // The entry that Enter would emit; nullptr when none is shown.
    const GalleryEntry* current() const;

    QLineEdit* searchField() const { return search_; }
    QListView* view() const { return view_; }
    GalleryModel* model() const { return model_; }
    GalleryFilter* filter() const { return filter_; }
    ThumbnailMaker* thumbnails() const { return maker_; }
    // The thumbnail's size in device pixels on the window's screen.
    QSize devicePixelSize() const;

signals:
    void chosen(const GalleryEntry& entry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void searchChanged(const QString& text);
    void chooseFirst();
    void emitChosen(const QModelIndex& shown);
    void askForThumbnails();

    QLineEdit* search_;
    QListView* view_;
    GalleryModel* model_;
    GalleryFilter* filter_;
    ThumbnailMaker* maker_;
    QStringList sources_;
    bool sourcesRead_ = false;
    QSize askedSize_;
    double askedRatio_ = 0.0;
};
