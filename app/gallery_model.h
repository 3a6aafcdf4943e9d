// What the gallery shows: one entry for each of the 21 fractals, in the menu's
// order, at a depth that shows its character; one for each system of the
// collection and of the other files given, at the deepest depth that stays
// under GallerySegmentLimit segments; one for a file none of whose systems
// can be read. The model holds the entries and their thumbnails, the filter
// keeps the entries whose Russian or English name holds what was typed.
#pragma once

#include "core/lsystem.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The most segments a thumbnail of an L-system draws, and the most commands
// its turtle reads (lsystem_count.h).
inline constexpr std::uint64_t GallerySegmentLimit = 50'000;
inline constexpr std::uint64_t GalleryCommandLimit = 2'000'000;
// Deeper than this a thumbnail is not drawn: a system that grows by a
// character a level would otherwise go on to the thousandth.
inline constexpr int GalleryMaxDepth = 128;
// The systems of a file the gallery shows at most, the first ones: enough for
// any collection, and a file of tens of thousands is read in well under 0.1 s.
inline constexpr std::size_t GalleryMaxSystemsPerFile = 1000;

struct GalleryEntry {
    enum class Type {
        Fractal,       // one of the 21: `kind`
        LSystem,       // a system of `file`: `systemName`, `system`
        UnreadableFile // `file`, none of whose systems can be read: `problem` says why
    };
    Type type = Type::Fractal;
    int kind = 0;                          // 1 to 21
    QString file;                          // the path as given
    QString systemName;                    // as written in the file
    std::shared_ptr<const LSystem> system; // as read, as the L-system items show it
    QString caption;                       // in the window's language
    QString searchText; // the Russian and the English name, folded (FoldForSearch)
    QString problem;    // why there is no picture, for the tooltip
    int depth = 0;      // of the thumbnail; 0: none is drawn
    // A fractal's world window, as the exporter takes it (its bottom follows
    // from the size); an L-system is fitted to the picture.
    struct View {
        float left = -2.0f, right = 2.0f, top = 2.0f;
    } view;
    // What determines the picture but for its size: the kind, or the system's
    // angle, axiom and rules, and the depth. Empty where none is drawn.
    QByteArray pictureKey;

    bool HasPicture() const { return depth > 0; }
};

// Lower case, ё as е: how both the names and what is typed are compared.
QString FoldForSearch(const QString& text);

// The deepest depth, up to GalleryMaxDepth, at which the system's drawing
// holds at most GallerySegmentLimit segments and GalleryCommandLimit
// commands; 0 where even depth 1 holds more.
int GalleryDepth(const LSystem& system);

// The 21 in the menu's order.
std::vector<GalleryEntry> FractalEntries();
// The systems of the file, in its order (the first GalleryMaxSystemsPerFile); a file with none that
// can be read (missing, not a file, too large, no good system) gives one UnreadableFile entry.
// Reads only regular files, so that nothing waits on a pipe or device.
std::vector<GalleryEntry> FileEntries(const QString& path);

class GalleryModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        SearchRole = Qt::UserRole + 1, // the entry's searchText
        HasThumbnailRole,              // its picture has come
    };

    explicit GalleryModel(QObject* parent = nullptr);

    // The 21, then the systems of each file, in the order given; a file given
    // twice (by any of its names) is shown once.
    void setSources(const QStringList& files);
    const std::vector<GalleryEntry>& entries() const { return entries_; }
    const GalleryEntry& entry(int row) const { return entries_.at(static_cast<std::size_t>(row)); }

    // What stands for a picture until it comes, and where there is none; at
    // the thumbnail's size.
    void setPlaceholders(const QPixmap& waiting, const QPixmap& none);
    void setThumbnail(int row, const QImage& image);
    // The thumbnail shown for the row; a null image until it has come.
    QImage thumbnail(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<GalleryEntry> entries_;
    std::vector<QPixmap> pictures_; // null: not come, or none
    std::vector<QImage> images_;
    QPixmap waiting_;
    QPixmap none_;
};

// The entries whose searchText holds every word typed, folded alike.
class GalleryFilter final : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit GalleryFilter(QObject* parent = nullptr);
    void setSearch(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QStringList words_;
};
