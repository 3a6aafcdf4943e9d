#include "window_place.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace {

// What saveGeometry gives, for restoreGeometry; and beside it the frame's
// rectangle at the time, which tells whether that place is still on a screen.
const QString PlaceKey = QStringLiteral("window/geometry");
const QString FrameKey = QStringLiteral("window/frame");

} // namespace

void RestoreWindowPlace(QWidget& window)
{
    const QSettings settings;
    const QRect frame = settings.value(FrameKey).toRect();
    if (!frame.isValid())
        return;
    // restoreGeometry would pull a place off every screen onto one; such a
    // place is ignored instead, as if nothing had been kept.
    bool onAScreen = false;
    for (const QScreen* screen : QGuiApplication::screens())
        onAScreen = onAScreen || screen->availableGeometry().intersects(frame);
    if (onAScreen)
        window.restoreGeometry(settings.value(PlaceKey).toByteArray());
}

void RememberWindowPlace(const QWidget& window)
{
    QSettings settings;
    settings.setValue(PlaceKey, window.saveGeometry());
    settings.setValue(FrameKey, window.frameGeometry());
}
