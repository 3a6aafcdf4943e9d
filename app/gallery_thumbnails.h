// The gallery's thumbnails: drawn by the exporter's library on worker threads
// of their own, never on the window's, and kept on disk, so that a second
// gallery shows them at once. A thumbnail's file is named by what determines
// its picture: the entry's pictureKey (the kind or the system's drawn part,
// and the depth), the size in device pixels, the device pixel ratio and the
// program's version.
//
//   window's thread                         PictureWorker (ThreadCount)
//    request(entries, size)
//    ├─ in the cache? ready(row) at once
//    └─ else a batch ─────────────────────▶ DrawThumbnail: a DrawingContext and an
//                                           OpenGL context of their own; the file
//    ◀── PictureWorker::ready ───────────── written beside the others
//    └─ ready(row)
#pragma once

#include "export/options.h"
#include "gallery_model.h"
#include "picture_worker.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

// The exporter's options for the entry's picture at the size.
ExportOptions ThumbnailOptions(const GalleryEntry& entry, QSize devicePixels,
                               double devicePixelRatio);
class ThumbnailMaker final : public QObject {
    Q_OBJECT

public:
    // Two: the exporter's surfaceless EGL display is shared by the pictures
    // drawn at once and ended by the last of them, so two workers draw side by
    // side, and the display goes on between their pictures rather than being
    // started anew for each. On 2 cores the first gallery comes in well under
    // half the time that one worker takes (bench/README.md).
    static constexpr int ThreadCount = 2;

    // Thumbnails are kept in `cacheFolder`; empty: the program's cache folder
    // (QStandardPaths::CacheLocation), in "thumbnails".
    // Destroyed, it stops the drawings and waits for its workers.
    explicit ThumbnailMaker(const QString& cacheFolder = {}, QObject* parent = nullptr);

    // The thumbnails of the entries at the size in device pixels: those in the
    // cache at once, before this returns; the others as they are drawn, each
    // by `ready`. What an earlier request still had to draw is dropped.
    void request(const std::vector<GalleryEntry>& entries, QSize devicePixels,
                 double devicePixelRatio);

    // Drops what is still to be drawn or handed over.
    void drop();

    const QString& cacheFolder() const { return folder_; }
    // The file that holds, or will hold, the entry's thumbnail.
    QString cacheFile(const GalleryEntry& entry, QSize devicePixels, double devicePixelRatio) const;
    // Pictures drawn since the maker was made (not those from the cache).
    std::uint64_t drawings() const { return drawings_.load(); }
    // Nothing left to draw or to hand over.
    bool idle() const { return worker_.idle(); }

signals:
    // The row's picture; a null image where it could not be drawn.
    void ready(int row, const QImage& image);
    // Everything asked for has come.
    void allReady();

private:
    QString folder_;
    std::atomic<std::uint64_t> drawings_{0}; // counted on the workers' threads
    PictureWorker worker_{ThreadCount};      // last: its workers end before the above
};
