#include "window_place.h"

#include <QByteArray>
#include <QDataStream>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <optional>

namespace {

const QString PlaceKey = QStringLiteral("window/geometry");

QSettings Settings() { return QSettings(QStringLiteral("uzorgrad"), QStringLiteral("uzorgrad")); }

// The frame's rectangle as QWidget::saveGeometry wrote it: after a magic
// number and two version numbers, the frame geometry as a QRect.
std::optional<QRect> SavedFrame(const QByteArray& saved)
{
    QDataStream in(saved);
    in.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    QRect frame;
    in >> magic >> major >> minor >> frame;
    if (in.status() != QDataStream::Ok || magic != 0x1D9D0CB || major < 2)
        return std::nullopt;
    return frame;
}

} // namespace

void RestoreWindowPlace(QWidget& window)
{
    const QByteArray saved = Settings().value(PlaceKey).toByteArray();
    const std::optional<QRect> frame = SavedFrame(saved);
    if (!frame || !frame->isValid())
        return;
    // restoreGeometry would pull a place off every screen onto one; such a
    // place is ignored instead, as if nothing had been kept.
    bool onAScreen = false;
    for (const QScreen* screen : QGuiApplication::screens())
        onAScreen = onAScreen || screen->availableGeometry().intersects(*frame);
    if (onAScreen)
        window.restoreGeometry(saved);
}

void RememberWindowPlace(const QWidget& window)
{
    Settings().setValue(PlaceKey, window.saveGeometry());
}
