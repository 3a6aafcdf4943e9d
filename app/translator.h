// The window's texts in the chosen language: the program's translation, built
// in from app/translations/, and Qt's own for its dialogs and buttons.
#pragma once

#include "language.h"

class QCoreApplication;

// Installs the translators on the application, which owns them. Russian, the
// language the texts are written in, needs only Qt's. Call it before any
// window is built. False if the program's translation was not found.
bool InstallTranslations(QCoreApplication& app, UiLanguage language);
