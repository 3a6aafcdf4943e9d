#include "translator.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

#include <memory>

namespace {

// Gives a translator that could load its file to the application.
bool Install(QCoreApplication& app, std::unique_ptr<QTranslator> translator, bool loaded)
{
    if (!loaded)
        return false;
    translator->setParent(&app);
    return QCoreApplication::installTranslator(translator.release());
}

} // namespace

bool InstallTranslations(QCoreApplication& app, UiLanguage language)
{
    const QLocale locale(language == UiLanguage::Russian ? QLocale::Russian : QLocale::English);
    QLocale::setDefault(locale);

    // Qt's own texts: the buttons of message boxes, the file dialog. Where
    // Debian's qt6-translations-l10n is missing they stay Qt's English.
    auto qt = std::make_unique<QTranslator>();
    const bool qtLoaded = qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                                   QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    Install(app, std::move(qt), qtLoaded);

    if (language == UiLanguage::Russian)
        return true; // the texts as written
    // The build compiles app/translations/uzorgrad_LANG.ts into the resources.
    auto own = std::make_unique<QTranslator>();
    const bool ownLoaded = own->load(
        QStringLiteral(":/i18n/uzorgrad_%1.qm").arg(QLatin1String(LanguageCode(language))));
    return Install(app, std::move(own), ownLoaded);
}
