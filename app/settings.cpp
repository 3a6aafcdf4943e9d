/*
 * Keeps each remembered value under its own key through a QSettings made for that one call; a read
 * before the first write gives false, an empty list or an empty byte array.
 */
#include "settings.h"

#include <QCoreApplication>
#include <QSettings>
#include <QString>

namespace {

void NameSettings()
{
    QCoreApplication::setOrganizationName(QStringLiteral("uzorgrad"));
    QCoreApplication::setApplicationName(QStringLiteral("uzorgrad"));
}

const QString SmoothingKey = QStringLiteral("view/smoothing");
const QString RecentKey = QStringLiteral("lsystems/recent");
const QString DocksKey = QStringLiteral("window/docks");

} // namespace

// Qt runs the routine from the QCoreApplication constructor, so a default QSettings made before
// that would lack the names.
Q_COREAPP_STARTUP_FUNCTION(NameSettings)

bool SmoothingChosen() { return QSettings().value(SmoothingKey, false).toBool(); }

void RememberSmoothing(bool on) { QSettings().setValue(SmoothingKey, on); }

QStringList RecentLSystemFiles() { return QSettings().value(RecentKey).toStringList(); }

void RememberRecentLSystemFiles(const QStringList& paths)
{
    QSettings().setValue(RecentKey, paths);
}

QByteArray DockPlaces() { return QSettings().value(DocksKey).toByteArray(); }

void RememberDockPlaces(const QByteArray& state) { QSettings().setValue(DocksKey, state); }
