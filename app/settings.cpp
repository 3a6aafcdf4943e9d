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

} // namespace

Q_COREAPP_STARTUP_FUNCTION(NameSettings)

bool SmoothingChosen() { return QSettings().value(SmoothingKey, false).toBool(); }

void RememberSmoothing(bool on) { QSettings().setValue(SmoothingKey, on); }
