/*
 * Runs a window where typing narrows a grid of thumbnails and Enter or a click picks one. The view
 * shows the filter, which lies over the model, so an index from the view is mapped to a row of the
 * model before its entry is read. The size and ratio last asked for are remembered, and thumbnails
 * are requested again only when these or the sources have changed. Enter and Escape do the same in
 * the search field, the view and the window itself.
 */
#include "gallery.h"

#include "gallery_thumbnails.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace {

// Room around a thumbnail in the grid, for its name below it.
constexpr QSize CellMargin{16, 44};
// Four columns by three rows of cells 176 by 176, with 40 and 60 added: 744 by 588.
constexpr QSize StartSize{4 * (Gallery::ThumbnailSize.width() + CellMargin.width()) + 40,
                          3 * (Gallery::ThumbnailSize.height() + CellMargin.height()) + 60};

// A frame the size of a thumbnail: empty while its picture is drawn, crossed
// where there is none.
QPixmap Placeholder(QSize devicePixels, double ratio, bool crossed)
{
    QPixmap p(devicePixels);
    // Set before the painter starts, so the drawing below is in thumbnail units: at ratio 2 the
    // pixmap has 320 by 264 pixels, but the box is still laid out in 160 by 132.
    p.setDevicePixelRatio(ratio);
    p.fill(QColor(242, 242, 242));
    QPainter painter(&p);
    painter.setPen(QPen(QColor(190, 190, 190), 1));
    // Half a unit in, so that a line one unit wide lies wholly inside the pixmap instead of being
    // cut by its edge.
    const QRectF box(0.5, 0.5, Gallery::ThumbnailSize.width() - 1.0,
                     Gallery::ThumbnailSize.height() - 1.0);
    painter.drawRect(box);
    if (crossed) {
        painter.drawLine(box.topLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomLeft());
    }
    return p;
}

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

Gallery::Gallery(QWidget* parent, const QString& cacheFolder)
    : QWidget(parent, Qt::Window), search_(new QLineEdit(this)), view_(new QListView(this)),
      model_(new GalleryModel(this)), filter_(new GalleryFilter(this)),
      maker_(new ThumbnailMaker(cacheFolder, this))
{
    setObjectName(QStringLiteral("Gallery"));
    setWindowTitle(tr("Галерея"));
    search_->setObjectName(QStringLiteral("GallerySearch"));
    search_->setPlaceholderText(tr("Поиск по названию"));
    search_->setClearButtonEnabled(true);
    view_->setObjectName(QStringLiteral("GalleryView"));
    view_->setViewMode(QListView::IconMode);
    view_->setMovement(QListView::Static);
    view_->setResizeMode(QListView::Adjust);
    view_->setIconSize(ThumbnailSize);
    view_->setGridSize(ThumbnailSize + CellMargin);
    view_->setUniformItemSizes(true);
    view_->setWordWrap(true);
    view_->setTextElideMode(Qt::ElideRight);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    filter_->setSourceModel(model_);
    view_->setModel(filter_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(search_);
    layout->addWidget(view_);
    resize(StartSize);
    setFocusProxy(search_);

    search_->installEventFilter(this);
    view_->installEventFilter(this);
    connect(search_, &QLineEdit::textChanged, this, &Gallery::searchChanged);
    connect(view_, &QListView::clicked, this, &Gallery::emitChosen);
    // The row given with a picture counts in the model, not in the filter, so a search typed
    // meanwhile doesn't misplace it.
    connect(maker_, &ThumbnailMaker::ready, model_, &GalleryModel::setThumbnail);
}

Gallery::~Gallery() = default;

void Gallery::setSources(const QStringList& files)
{
    sources_ = files;
    model_->setSources(sources_);
    sourcesRead_ = true;
    // The rows are new even if the screen is the same: without forgetting the size,
    // askForThumbnails would take its early return and request nothing for them.
    askedSize_ = {};
    chooseFirst();
    if (isVisible())
        askForThumbnails();
    else
        maker_->drop(); // its rows are gone
}

void Gallery::open()
{
    if (!sourcesRead_)
        setSources(sources_);
    // Has to come before windowHandle(), which may be null until the window is first shown. The
    // unique connection keeps repeated openings from adding the same slot again.
    show();
    // On a screen of another ratio the thumbnails are asked for at its size.
    connect(windowHandle(), &QWindow::screenChanged, this, &Gallery::askForThumbnails,
            Qt::UniqueConnection);
    raise();
    activateWindow();
    search_->setFocus(Qt::OtherFocusReason);
    search_->selectAll();
    if (!view_->currentIndex().isValid())
        chooseFirst();
    askForThumbnails();
}

QSize Gallery::devicePixelSize() const
{
    const double ratio = devicePixelRatioF();
    return {static_cast<int>(std::lround(ThumbnailSize.width() * ratio)),
            static_cast<int>(std::lround(ThumbnailSize.height() * ratio))};
}

void Gallery::askForThumbnails()
{
    const QSize size = devicePixelSize();
    const double ratio = devicePixelRatioF();
    if (size == askedSize_ && ratio == askedRatio_)
        return; // asked already, at this size
    askedSize_ = size;
    askedRatio_ = ratio;
    model_->setPlaceholders(Placeholder(size, ratio, false), Placeholder(size, ratio, true));
    maker_->request(model_->entries(), size, ratio);
}

const GalleryEntry* Gallery::current() const
{
    const QModelIndex shown = view_->currentIndex();
    if (!shown.isValid())
        return nullptr;
    // Points into the model's own list, so it holds only until the next setSources.
    return &model_->entry(filter_->mapToSource(shown).row());
}

void Gallery::searchChanged(const QString& text)
{
    filter_->setSearch(text);
    chooseFirst();
}

void Gallery::chooseFirst()
{
    // Invalid when the search leaves no row; the current index is then cleared, so that Enter
    // emits nothing.
    const QModelIndex first = filter_->index(0, 0);
    if (first.isValid())
        view_->setCurrentIndex(first);
    else
        view_->selectionModel()->clearCurrentIndex();
    view_->scrollToTop();
}

void Gallery::emitChosen(const QModelIndex& shown)
{
    if (!shown.isValid())
        return;
    // A copy: the slot may give the gallery new sources.
    const GalleryEntry entry = model_->entry(filter_->mapToSource(shown).row());
    emit chosen(entry);
}

bool Gallery::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || (watched != search_ && watched != view_))
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (IsEnter(key->key())) {
        emitChosen(view_->currentIndex());
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    // A key sent on to the view passes through this filter again, now with the view as `watched`,
    // so it skips this block and reaches the view's own handling. The field never sees these keys:
    // Left and Right move the choice, not the text cursor.
    if (watched == search_) {
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The arrows choose among the thumbnails while one types.
            QCoreApplication::sendEvent(view_, event);
            return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Gallery::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (IsEnter(event->key())) {
        emitChosen(view_->currentIndex());
        return;
    }
    QWidget::keyPressEvent(event);
}
