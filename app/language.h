// The language of the window's texts. The texts are written in Russian, the
// program's own language; an English translation is built in. Which one the
// window shows is read, before Qt starts, from --lang or from the locale
// variables, as programs translated with gettext read them. No Qt here, so
// that a test can try every case without an application object.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class UiLanguage { Russian, English };

// "ru" or "en", as --lang takes them; nullopt for any other text.
std::optional<UiLanguage> LanguageByCode(std::string_view code);
const char* LanguageCode(UiLanguage language);

// The variables that choose the language of messages, as the environment
// gives them; an unset variable reads as empty.
struct LocaleVariables {
    std::string language{};   // LANGUAGE: a list of languages, "fr:ru:en"
    std::string lcAll{};      // LC_ALL
    std::string lcMessages{}; // LC_MESSAGES
    std::string lang{};       // LANG
};

// The locale of messages is the first of LC_ALL, LC_MESSAGES and LANG that
// is set. If it is C or POSIX (or none is set), the texts stay Russian and
// LANGUAGE is not read. Otherwise the languages listed in LANGUAGE, or else
// the locale's own, are taken in order, and the first of them the program
// has texts in decides: Russian or English. A list with neither gives English.
UiLanguage ChooseLanguage(const LocaleVariables& variables);

// The variables of this process.
LocaleVariables ProcessLocaleVariables();
