/*
 * Builds the gallery's list of entries, the built-in fractals first and then the systems read from
 * files, and serves it to a view with a search over it. Each entry gets its caption, folded search
 * text, depth and a key made from what its picture depends on; a file that yields no system
 * becomes one entry telling why. The model keeps entries, pixmaps and images in three lists
 * matched by row, which are replaced together on a reset. Pictures arrive later, row by row, and
 * until then a placeholder stands in. The filter reads only the search text, through the model's
 * role.
 */
#include "gallery_model.h"

#include "core/lsystem_count.h"
#include "fractal_captions.h"
#include "render/fractals.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <span>

namespace {

// The 21 as the README's gallery shows them (scripts/gallery.sh), in the
// menu's order: its depth, and the view that frames the drawing with a margin
// in the panel's proportions, measured as the script measures it.
struct FractalThumbnail {
    int depth;
    // The bottom follows from the width and the proportions 231 to 280: Koch 3 is 2.24 wide, so
    // 2.24 * 0.825 = 1.848 high, from 0.924 down to -0.924.
    float left, right, top;
};
constexpr FractalThumbnail FractalThumbnails[] = {
    {5, -1.1200f, 1.1200f, 1.2090f},  // Koch 1
    {5, -1.1200f, 1.1200f, 1.2540f},  // Koch 2
    {4, -1.1200f, 1.1200f, 0.9240f},  // Koch 3
    {4, -1.0416f, 1.0416f, 0.8593f},  // Koch 4
    {8, -0.5936f, 0.5936f, 0.4897f},  // H-fractal
    {9, -1.1312f, 1.1312f, 0.9332f},  // tree
    {8, -0.5738f, 0.5938f, 0.1016f},  // binary tree
    {4, -1.0250f, 1.0250f, 0.7806f},  // snowflake
    {5, -1.3576f, 1.3576f, 1.1200f},  // snowflake 2
    {3, -1.1200f, 1.1200f, 0.9240f},  // Cantor dust
    {5, -1.1200f, 1.1200f, 1.2040f},  // Kremlin
    {6, -1.0114f, 1.0114f, 1.0794f},  // Sierpinski
    {9, -0.7482f, 0.8982f, 0.8491f},  // Heighway dragon
    {10, -1.0976f, 1.0976f, 1.2805f}, // dragon outward
    {10, -0.8213f, 0.8213f, 0.5526f}, // dragon inward
    {4, -0.9096f, 0.9096f, 0.7504f},  // Star of David
    {8, -0.8738f, 0.5038f, 0.4583f},  // fern
    {8, -1.0876f, 1.1076f, 0.9055f},  // spiral
    {5, -1.0996f, 1.0996f, 0.9072f},  // solar sign 1
    {5, -1.0996f, 1.0996f, 0.9072f},  // solar sign 2
    {5, -1.0996f, 1.0996f, 0.9072f},  // solar sign 3
};
// Checks the count only. Rows are matched by index, so a fractal moved in the one table has to be
// moved in the other too.
static_assert(std::size(FractalThumbnails) == std::tuple_size_v<decltype(Fractals)>);

// The context has to be the one in the QT_TRANSLATE_NOOP marks of the callers, or the lookup falls
// back to the text itself.
QString Translate(const char* text) { return QCoreApplication::translate("Gallery", text); }

void WriteCommands(QDataStream& out, const CommandString& commands)
{
    // The length goes first, so that the end of one string can't be taken for the start of what is
    // written next.
    out << static_cast<quint32>(commands.size());
    for (const TurtleCommand& c : commands)
        out << static_cast<quint8>(c.Op) << static_cast<quint8>(c.Symbol) << c.Value;
}

// Everything of the system that its drawing reads: the angle, the axiom and
// the rules by character. Its name, place and comments play no part.
QByteArray DrawnPart(const LSystem& system)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << static_cast<qint32>(system.AngleDivisor);
    WriteCommands(out, system.Axiom);
    // Going by character code makes the bytes independent of the order in which the rules were
    // written. The character goes before its rule, so the same rule for another character gives
    // other bytes.
    for (int symbol = 0; symbol < 256; ++symbol) {
        if (!system.HasRule(static_cast<unsigned char>(symbol)))
            continue;
        out << static_cast<quint8>(symbol);
        WriteCommands(out, system.Rule(static_cast<unsigned char>(symbol)));
    }
    return bytes;
}

GalleryEntry Unreadable(const QString& path, const QString& why)
{
    GalleryEntry e;
    e.type = GalleryEntry::Type::UnreadableFile;
    e.file = path;
    const QString name = QFileInfo(path).fileName();
    e.caption = Translate(QT_TRANSLATE_NOOP("Gallery", "%1: файл не прочитан")).arg(name);
    e.searchText = FoldForSearch(name);
    e.problem = why;
    return e;
}

QString ErrorLines(const LSystemFile& file)
{
    QStringList lines;
    for (const LSystemError& e : file.Errors)
        lines << QString::fromUtf8(e.Text());
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString FoldForSearch(const QString& text)
{
    // Folding the case first turns Ё into ё, which the next line then catches: "Ёлка" becomes
    // "елка". Entries and typed words both have to pass through here to match.
    QString folded = text.toCaseFolded();
    folded.replace(QChar(0x0451), QChar(0x0435)); // ё → е
    return folded;
}

int GalleryDepth(const LSystem& system)
{
    const auto fits = [&system](int depth) {
        return CountCommands(system, depth) <= GalleryCommandLimit &&
               CountSegments(system, depth) <= GallerySegmentLimit;
    };
    if (!fits(1))
        return 0;
    // The counts grow with the depth (a rule that erases what it rewrites
    // is the rare exception, and gets a depth that fits, if not the
    // deepest): halving finds it in a few counts, each as long as the depth.
    int low = 1; // fits
    int high = std::min({system.DeepestDepth, MaxRewritings, GalleryMaxDepth});
    while (low < high) {
        // Rounds up, or low = 4, high = 5 would give 4 again and never end. With high = 10 and 6
        // the deepest that fits: 6 fits, 8 doesn't, 7 doesn't, and 6 is left.
        const int middle = low + (high - low + 1) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

std::vector<GalleryEntry> FractalEntries()
{
    std::vector<GalleryEntry> entries;
    for (std::size_t i = 0; i < Fractals.size(); ++i) {
        const FractalInfo& f = Fractals[i];
        GalleryEntry e;
        e.type = GalleryEntry::Type::Fractal;
        e.kind = f.Kind;
        e.caption = FractalCaption(f);
        // The line break keeps a typed word from matching across the end of one name and the start
        // of the other.
        e.searchText = FoldForSearch(QString::fromUtf8(f.Caption) + QLatin1Char('\n') +
                                     QString::fromUtf8(f.EnglishName));
        const FractalThumbnail& t = FractalThumbnails[i];
        e.depth = t.depth;
        e.view = {t.left, t.right, t.top};
        // Holds all that is chosen here for the picture, so a changed depth or view gives another
        // key.
        e.pictureKey = "fractal " + QByteArray::number(f.Kind) + " depth " +
                       QByteArray::number(e.depth) + " view " + QByteArray::number(t.left) + " " +
                       QByteArray::number(t.right) + " " + QByteArray::number(t.top);
        entries.push_back(std::move(e));
    }
    return entries;
}

std::vector<GalleryEntry> FileEntries(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {Unreadable(path, Translate(QT_TRANSLATE_NOOP("Gallery", "Файла нет.")))};
    if (!info.isFile())
        return {Unreadable(path, Translate(QT_TRANSLATE_NOOP("Gallery", "Это не файл.")))};
    const LSystemFile file = ReadLSystemFile(QFile::encodeName(path).toStdString());
    // Errors are told only when no system was read; a file with some good systems shows those.
    if (file.Systems.empty())
        return {Unreadable(
            path, Translate(QT_TRANSLATE_NOOP("Gallery", "В нём нет ни одной годной L-системы.")) +
                      QLatin1Char('\n') + ErrorLines(file))};
    std::vector<GalleryEntry> entries;
    const std::size_t shown = std::min(file.Systems.size(), GalleryMaxSystemsPerFile);
    for (const LSystem& system : std::span(file.Systems).first(shown)) {
        GalleryEntry e;
        e.type = GalleryEntry::Type::LSystem;
        e.file = path;
        e.systemName = QString::fromUtf8(system.Name);
        // A copy of its own, since `file` is gone when this function returns.
        e.system = std::make_shared<const LSystem>(system);
        e.caption = e.systemName; // a name from the file is not translated
        e.searchText = FoldForSearch(e.systemName);
        e.depth = GalleryDepth(system);
        // Base64 makes text of the raw bytes. Systems that differ only in name or comments get the
        // same key.
        if (e.HasPicture())
            e.pictureKey =
                "lsystem " + DrawnPart(system).toBase64() + " depth " + QByteArray::number(e.depth);
        else
            e.problem = Translate(
                QT_TRANSLATE_NOOP("Gallery", "Слишком велика для миниатюры на любой глубине."));
        entries.push_back(std::move(e));
    }
    return entries;
}

// ---- GalleryModel ------------------------------------------------------------------

GalleryModel::GalleryModel(QObject* parent) : QAbstractListModel(parent) {}

void GalleryModel::setSources(const QStringList& files)
{
    beginResetModel();
    entries_ = FractalEntries();
    QSet<QString> seen;
    for (const QString& path : files) {
        if (path.isEmpty())
            continue;
        // Empty for a file that doesn't exist, hence the absolute path instead. A link and its
        // target have one canonical path, so the file is listed once, at its first place.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        const QString same = canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
        if (seen.contains(same))
            continue;
        seen.insert(same);
        for (GalleryEntry& e : FileEntries(path))
            entries_.push_back(std::move(e));
    }
    pictures_.assign(entries_.size(), QPixmap());
    images_.assign(entries_.size(), QImage());
    endResetModel();
}

void GalleryModel::setPlaceholders(const QPixmap& waiting, const QPixmap& none)
{
    waiting_ = waiting;
    none_ = none;
    // Which rows show a placeholder isn't recorded, so all are announced. An empty list has no
    // last row to name.
    if (!entries_.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::DecorationRole});
}

void GalleryModel::setThumbnail(int row, const QImage& image)
{
    if (row < 0 || row >= rowCount())
        return;
    const auto at = static_cast<std::size_t>(row);
    images_[at] = image;
    pictures_[at] = QPixmap::fromImage(image);
    // Keeps a picture of 320 by 264 pixels at ratio 2 the size of a 160 by 132 thumbnail.
    pictures_[at].setDevicePixelRatio(image.devicePixelRatio());
    emit dataChanged(index(row), index(row), {Qt::DecorationRole, HasThumbnailRole});
}

QImage GalleryModel::thumbnail(int row) const
{
    return row >= 0 && row < rowCount() ? images_[static_cast<std::size_t>(row)] : QImage();
}

int GalleryModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: an entry has no rows under it.
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant GalleryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto at = static_cast<std::size_t>(index.row());
    const GalleryEntry& e = entries_[at];
    switch (role) {
    case Qt::DisplayRole: return e.caption;
    case Qt::ToolTipRole:
        return e.problem.isEmpty() ? e.caption : e.caption + QLatin1Char('\n') + e.problem;
    case Qt::DecorationRole:
        // The entry's own picture goes first; without one, the frame tells whether a picture is
        // still to come or there is none.
        if (!pictures_[at].isNull())
            return pictures_[at];
        return e.HasPicture() ? waiting_ : none_;
    case SearchRole: return e.searchText;
    case HasThumbnailRole: return !images_[at].isNull();
    default: return {};
    }
}

// ---- GalleryFilter -----------------------------------------------------------------

GalleryFilter::GalleryFilter(QObject* parent) : QSortFilterProxyModel(parent) {}

void GalleryFilter::setSearch(const QString& text)
{
    // Spaces alone give no words, and then every row passes.
    words_ = FoldForSearch(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    invalidateFilter();
}

bool GalleryFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QString text =
        sourceModel()->index(sourceRow, 0, sourceParent).data(GalleryModel::SearchRole).toString();
    // Each word has to occur somewhere, in any order and also inside a longer word: "3 кох" finds
    // "Кривая Коха 3".
    for (const QString& word : words_)
        if (!text.contains(word))
            return false;
    return true;
}
