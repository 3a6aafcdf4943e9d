/*
 * Finds thumbnails among PNG files in a folder and has a PictureWorker draw those that are not
 * there. One pass over the entries sorts them: a picture on disk is announced inside the loop, the
 * others are gathered into a batch that starts after it. File names are hashes of what determines
 * the picture, so another size, depth or version simply leads to another file. The row travels
 * with each job as its key and comes back with the picture; it is the entry's position in the
 * vector given to request.
 */
#include "gallery_thumbnails.h"

#include "render/fractals.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

#include <utility>

#ifndef UZORGRAD_VERSION
#error "UZORGRAD_VERSION names the program's version: a new one draws its thumbnails anew"
#endif

namespace {

// The width of a thumbnail's lines, against the window's.
constexpr double ThumbnailLineScale = 0.5;

} // namespace

ExportOptions ThumbnailOptions(const GalleryEntry& entry, QSize devicePixels,
                               double devicePixelRatio)
{
    ExportOptions o;
    if (entry.type == GalleryEntry::Type::LSystem) {
        o.fractal = &LSystemFractal;
        o.lsystem = entry.system;
    } else {
        o.fractal = FindFractal(entry.kind);
    }
    NamePicture(o);
    o.depth = entry.depth;
    o.left = entry.view.left;
    o.right = entry.view.right;
    o.top = entry.view.top;
    o.width = devicePixels.width();
    o.height = devicePixels.height();
    // Lines of one pixel of the window's, at any ratio: at this size the
    // window's two would fill a drawing of thousands of segments.
    o.lineScale = static_cast<float>(ThumbnailLineScale * devicePixelRatio);
    // The line scale is relative to the window's own: at ratio 2 it is 0.5 * 2 = 1.0, at ratio 1
    // it is 0.5.
    o.devicePixelRatio = devicePixelRatio;
    return o;
}

ThumbnailMaker::ThumbnailMaker(const QString& cacheFolder, QObject* parent)
    : QObject(parent),
      folder_(cacheFolder.isEmpty()
                  ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                        QStringLiteral("/thumbnails")
                  : cacheFolder)
{
    // The check follows the forwarding, so allReady comes after the last picture.
    connect(&worker_, &PictureWorker::ready, this, [this](int row, const QImage& image) {
        emit ready(row, image);
        if (worker_.idle())
            emit allReady();
    });
}

QString ThumbnailMaker::cacheFile(const GalleryEntry& entry, QSize devicePixels,
                                  double devicePixelRatio) const
{
    // For 256 by 192 at ratio 2 the last part hashed is "size 256x192 ratio 2". Seventeen digits
    // tell any two ratios apart, and the hex digest is a valid file name whatever bytes pictureKey
    // holds.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayLiteral("uzorgrad " UZORGRAD_VERSION "\n"));
    hash.addData(entry.pictureKey);
    hash.addData("\nsize " + QByteArray::number(devicePixels.width()) + "x" +
                 QByteArray::number(devicePixels.height()) + " ratio " +
                 QByteArray::number(devicePixelRatio, 'g', 17));
    return folder_ + QLatin1Char('/') + QString::fromLatin1(hash.result().toHex()) +
           QStringLiteral(".png");
}

void ThumbnailMaker::request(const std::vector<GalleryEntry>& entries, QSize devicePixels,
                             double devicePixelRatio)
{
    worker_.drop(); // what an earlier request still had to draw
    std::vector<PictureWorker::Job> toDraw;
    QDir().mkpath(folder_);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const GalleryEntry& e = entries[i];
        if (!e.HasPicture())
            continue;
        // Entries without a picture are skipped but still counted, so the row matches the caller's
        // list.
        const int row = static_cast<int>(i);
        QString file = cacheFile(e, devicePixels, devicePixelRatio);
        QImage kept(file);
        // A missing or unreadable file gives a null image of size 0x0, which fails this test and
        // is drawn.
        if (kept.size() == devicePixels) {
            kept.setDevicePixelRatio(devicePixelRatio);
            emit ready(row, kept);
            continue;
        }
        // Counted and kept on disk on the worker's thread, as soon as drawn.
        auto keep = [this, file = std::move(file)](const QImage& image) {
            drawings_.fetch_add(1);
            // QSaveFile puts the file in place only on commit, so an interrupted or failed save
            // leaves no half-written PNG to be found later.
            QSaveFile saved(file);
            if (saved.open(QIODevice::WriteOnly) && image.save(&saved, "PNG"))
                saved.commit();
        };
        toDraw.push_back({.key = row,
                          .options = ThumbnailOptions(e, devicePixels, devicePixelRatio),
                          .afterDrawing = std::move(keep)});
    }
    worker_.start(std::move(toDraw));
    // With everything on disk no worker signal will follow, so the end is announced here, before
    // request returns.
    if (worker_.idle())
        emit allReady();
}

void ThumbnailMaker::drop() { worker_.drop(); }
