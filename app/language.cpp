/*
 * Chooses between Russian and English from a code or from locale variables. The choice works on a
 * plain struct of strings; only ProcessLocaleVariables() touches the environment.
 */
#include "language.h"

#include <cstdlib>

namespace {

// The language part of a locale name: "ru" of "ru_RU.UTF-8@euro".
std::string_view LanguagePart(std::string_view locale)
{
    // Without a separator the search gives npos, and substr keeps the whole name.
    return locale.substr(0, locale.find_first_of("_.@"));
}

// C and POSIX, with or without a codeset ("C.UTF-8"): the program's own language.
bool IsPlainLocale(std::string_view locale)
{
    const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
    return name.empty() || name == "C" || name == "POSIX";
}

std::string Variable(const char* name)
{
    // getenv gives null for an unset variable, from which no std::string may be built.
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

std::optional<UiLanguage> LanguageByCode(std::string_view code)
{
    if (code == "ru")
        return UiLanguage::Russian;
    if (code == "en")
        return UiLanguage::English;
    return std::nullopt;
}

const char* LanguageCode(UiLanguage language)
{
    return language == UiLanguage::Russian ? "ru" : "en";
}

UiLanguage ChooseLanguage(const LocaleVariables& v)
{
    // A variable set to empty is passed over like an unset one.
    const std::string& locale = !v.lcAll.empty()        ? v.lcAll
                                : !v.lcMessages.empty() ? v.lcMessages
                                                        : v.lang;
    if (IsPlainLocale(locale))
        return UiLanguage::Russian;
    // With LANG "ru_RU.UTF-8" and LANGUAGE "fr:en_US", "fr" is unknown, "en_US" is cut to "en",
    // and the answer is English.
    std::string_view list = v.language.empty() ? std::string_view(locale) : v.language;
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        if (const auto known = LanguageByCode(LanguagePart(list.substr(0, colon))))
            return *known;
        // After the last entry the list becomes empty, which ends the loop.
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return UiLanguage::English;
}

LocaleVariables ProcessLocaleVariables()
{
    return {.language = Variable("LANGUAGE"),
            .lcAll = Variable("LC_ALL"),
            .lcMessages = Variable("LC_MESSAGES"),
            .lang = Variable("LANG")};
}
