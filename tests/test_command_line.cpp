// The viewer's command line, read before Qt starts: what it answers, what it
// passes on to Qt, what it refuses, and how a refused argument is shown.

#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using Action = ViewerCommandLine::Action;

// Builds an argument vector as main() would see it, with the program name in front, and hands it
// to the parser. The arguments come by value, so the strings that argv points into stay alive
// until the parser has returned.
ViewerCommandLine Parse(std::vector<std::string> args)
{
    // Comes before the pointers are taken: inserting at the front moves the strings, and pointers
    // collected earlier would no longer be valid.
    args.insert(args.begin(), "uzorgrad");
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr); // as main() gets it
    // The count takes in the program name but not the closing null: Parse({"-h"}) passes a count
    // of 2 with an array of three pointers.
    return ParseViewerCommandLine(static_cast<int>(args.size()), argv.data());
}

// One row of the table below. The name shows in failure messages and, cleaned of punctuation, in
// the test's own name, so it has to stay unique after that cleaning.
struct Case {
    const char* name;
    std::vector<std::string> args;
    Action action;
    // Compared on every row, not on refusals alone: a row that runs, helps or shows the version
    // expects it empty.
    std::string error; // for Refuse
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name with a failure;
// without it the struct would appear as raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ViewerCommandLineTest : public testing::TestWithParam<Case> {};

// Action and message are both checked with EXPECT, so a row that goes wrong in both reports both.
TEST_P(ViewerCommandLineTest, ActsAsAsked)
{
    const Case& c = GetParam();
    const ViewerCommandLine line = Parse(c.args);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.error, c.error);
}

// The tail shared by the messages for unknown options. It is a std::string so that a plain literal
// can be joined to it with +.
const std::string Unknown = "; --help lists the options";

// Messages are compared whole, so the table also fixes how a hostile or endless argument is
// printed: the bytes 1B and 07 appear as the visible text \x1b and \x07, and an option of two
// dashes and 100,000 letters is cut after 60 characters, the dashes and 58 letters, with an
// ellipsis in place of the rest.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerCommandLineTest,
    testing::Values(
        Case{"nothing", {}, Action::Run, ""}, Case{"help", {"--help"}, Action::Help, ""},
        Case{"h", {"-h"}, Action::Help, ""}, Case{"version", {"--version"}, Action::Version, ""},
        Case{"v", {"-v"}, Action::Version, ""},
        // The first of them decides, as it would for a GNU program.
        Case{"help then bad", {"--help", "--bogus"}, Action::Help, ""},
        Case{"bad then help",
             {"--bogus", "--help"},
             Action::Refuse,
             "unknown option '--bogus'" + Unknown},
        Case{"version then help", {"-v", "-h"}, Action::Version, ""},
        // Qt's own options, with their values, are left for QApplication.
        Case{"platform", {"-platform", "offscreen"}, Action::Run, ""},
        Case{"platform, two dashes", {"--platform", "xcb"}, Action::Run, ""},
        Case{"display", {"-display", ":1"}, Action::Run, ""},
        Case{"style", {"-style", "fusion"}, Action::Run, ""},
        Case{"style=", {"-style=fusion"}, Action::Run, ""},
        Case{"reverse", {"-reverse"}, Action::Run, ""},
        Case{"several",
             {"-reverse", "-platform", "xcb", "-widgetcount", "-session", "s1"},
             Action::Run,
             ""},
        // A value that looks like an option is still Qt's value.
        Case{"title with a dash", {"-qwindowtitle", "--help"}, Action::Run, ""},
        Case{"platform without value",
             {"-platform"},
             Action::Refuse,
             "option '-platform' needs a value"},
        Case{"unknown long", {"--bogus"}, Action::Refuse, "unknown option '--bogus'" + Unknown},
        Case{"unknown short", {"-x"}, Action::Refuse, "unknown option '-x'" + Unknown},
        Case{"help with a value",
             {"--help=yes"},
             Action::Refuse,
             "unknown option '--help=yes'" + Unknown},
        Case{"platform=",
             {"-platform=xcb"},
             Action::Refuse,
             "unknown option '-platform=xcb'" + Unknown},
        // A file of L-systems and a name, with Qt's options anywhere.
        Case{"file", {"fern.l"}, Action::Run, ""},
        Case{"file and name", {"-reverse", "fern.l", "-style", "fusion", "Fern"}, Action::Run, ""},
        Case{"file after options end", {"--", "--help"}, Action::Run, ""},
        Case{"lone dash", {"-"}, Action::Run, ""},
        Case{"three",
             {"fern.l", "Fern", "more"},
             Action::Refuse,
             "unexpected argument 'more'; the viewer takes FILE.l and NAME at most (--help "
             "lists the options)"},
        // The window's language.
        Case{"lang", {"--lang", "en"}, Action::Run, ""},
        Case{"lang=", {"--lang=ru", "fern.l"}, Action::Run, ""},
        Case{"lang without value",
             {"--lang"},
             Action::Refuse,
             "option '--lang' needs a value: ru or en"},
        Case{"lang unknown",
             {"--lang", "de"},
             Action::Refuse,
             "option '--lang' takes ru or en, not 'de'"},
        Case{"lang= empty", {"--lang="}, Action::Refuse, "option '--lang' takes ru or en, not ''"},
        Case{"escape sequence",
             {"--\x1b]0;owned\x07"},
             Action::Refuse,
             "unknown option '--\\x1b]0;owned\\x07'" + Unknown},
        Case{"long",
             {"--" + std::string(100000, 'a')},
             Action::Refuse,
             "unknown option '--" + std::string(58, 'a') + "…'" + Unknown},
        Case{"link and a file",
             {"uzorgrad:1?k=1&d=2&a=0&w=-2,2,2", "fern.l"},
             Action::Refuse,
             "a link opens alone, without FILE.l, NAME or a second link (--help lists the "
             "options)"}),
    [](const testing::TestParamInfo<Case>& row) {
        // GoogleTest accepts letters, digits and underscores in these names and needs them unique,
        // so "platform, two dashes" becomes "platform__two_dashes". Two row names that differ in
        // punctuation alone would collide.
        std::string name = row.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Qt's option and its value are both dropped from the kept arguments, while a file name with a
// space stays one argument and the order of file and name is preserved.
TEST(ViewerCommandLine, KeepsTheFileAndTheName)
{
    const ViewerCommandLine line = Parse({"-platform", "xcb", "my file.l", "Hilbert"});
    EXPECT_EQ(line.arguments, (std::vector<std::string>{"my file.l", "Hilbert"}));
}

// A link, as the desktop passes it (after Qt's options, say), is read before
// any window: its picture, or why it has none; a bad one stops nothing.
TEST(ViewerCommandLine, ReadsALink)
{
    // Not const, because the same variable takes the result of the second link further down.
    ViewerCommandLine line =
        Parse({"-platform", "xcb", "uzorgrad:1?k=4&d=5&a=-12&b=168&w=-2,2,2&s=1"});
    EXPECT_EQ(line.action, Action::Run);
    EXPECT_TRUE(line.arguments.empty());
    // ASSERT rather than EXPECT: the lines below look inside the picture, so the test has to stop
    // here if there is none. The link's own message explains why.
    ASSERT_TRUE(line.link && line.link->picture) << (line.link ? line.link->message : "");
    EXPECT_EQ(line.link->picture->kind, 4);
    EXPECT_EQ(line.link->picture->depth, 5);
    EXPECT_EQ(line.link->picture->angle, -12.0);
    // The link carries the bar's position beside the angle, as b=168 and a=-12, and each has to
    // arrive in its own field.
    EXPECT_EQ(line.link->picture->barPosition, 168);
    EXPECT_TRUE(line.link->picture->smooth);

    // A link is recognised after "--" too. Version 9 yields a link without a picture but with a
    // fault, and the action is still Run.
    line = Parse({"--", "uzorgrad:9?k=1"});
    EXPECT_EQ(line.action, Action::Run);
    ASSERT_TRUE(line.link);
    EXPECT_FALSE(line.link->picture);
    EXPECT_EQ(line.link->fault, LinkFault::LaterVersion);

    // A plain file leaves the link itself empty, which differs from a link that is present but has
    // no picture.
    EXPECT_FALSE(Parse({"fern.l"}).link);
}

TEST(ViewerCommandLine, KeepsTheLanguage)
{
    // Empty means that the command line made no choice, which a caller can tell apart from an
    // explicit ru.
    EXPECT_EQ(Parse({}).language, std::nullopt);
    EXPECT_EQ(Parse({"--lang", "en", "fern.l"}).language, UiLanguage::English);
    EXPECT_EQ(Parse({"--lang=ru"}).language, UiLanguage::Russian);
    // The last one given counts, as with most programs.
    EXPECT_EQ(Parse({"--lang=ru", "--lang", "en"}).language, UiLanguage::English);
    // The option and its value are consumed: neither "--lang" nor "en" may be left over as a file
    // or a name.
    EXPECT_EQ(Parse({"--lang", "en", "fern.l"}).arguments, std::vector<std::string>{"fern.l"});
}

// The language of the window for the locale variables, as gettext reads them.
struct LocaleCase {
    const char* name;
    // Members a row leaves out keep their defaults. Designated initialisers have to follow the
    // order of declaration, so lcAll comes before lcMessages and lcMessages before lang.
    LocaleVariables variables;
    UiLanguage expected;
};

void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.name; }

class LanguageChoiceTest : public testing::TestWithParam<LocaleCase> {};

// The variables are passed as values, so the rows need no change to the environment of the test
// process.
TEST_P(LanguageChoiceTest, Chooses)
{
    EXPECT_EQ(ChooseLanguage(GetParam().variables), GetParam().expected);
}

constexpr UiLanguage Ru = UiLanguage::Russian;
constexpr UiLanguage En = UiLanguage::English;

// Russian is the answer for nothing set, C and POSIX; a real locale of another language gives
// English. The language part decides, not the country: ru_UA gives Russian and uk_UA English. A
// LANGUAGE list with no known entry, "de:fr", gives English even where LANG is Russian, so it does
// not fall back to LANG.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageChoiceTest,
    testing::Values(
        LocaleCase{"nothing set", {}, Ru}, LocaleCase{"LANG C", {.lang = "C"}, Ru},
        LocaleCase{"LANG POSIX", {.lang = "POSIX"}, Ru},
        LocaleCase{"LANG C UTF8", {.lang = "C.UTF-8"}, Ru},
        LocaleCase{"LANG ru", {.lang = "ru_RU.UTF-8"}, Ru},
        LocaleCase{"LANG ru UA", {.lang = "ru_UA.UTF-8"}, Ru},
        LocaleCase{"LANG en", {.lang = "en_US.UTF-8"}, En},
        LocaleCase{"LANG de", {.lang = "de_DE.UTF-8"}, En},
        LocaleCase{"LANG uk", {.lang = "uk_UA.UTF-8"}, En},
        LocaleCase{"LANG with modifier", {.lang = "ru_RU@euro"}, Ru},
        // LC_ALL over LC_MESSAGES over LANG.
        LocaleCase{"LC_ALL over LANG", {.lcAll = "en_GB.UTF-8", .lang = "ru_RU.UTF-8"}, En},
        LocaleCase{
            "LC_MESSAGES over LANG", {.lcMessages = "ru_RU.UTF-8", .lang = "en_US.UTF-8"}, Ru},
        LocaleCase{
            "LC_ALL over LC_MESSAGES", {.lcAll = "ru_RU.UTF-8", .lcMessages = "en_US.UTF-8"}, Ru},
        LocaleCase{"LC_ALL C", {.lcAll = "C", .lang = "en_US.UTF-8"}, Ru},
        // LANGUAGE lists languages in order; the first the program has counts.
        LocaleCase{"LANGUAGE ru", {.language = "ru", .lang = "en_US.UTF-8"}, Ru},
        LocaleCase{"LANGUAGE en", {.language = "en_GB:en", .lang = "ru_RU.UTF-8"}, En},
        LocaleCase{"LANGUAGE de then ru", {.language = "de:ru", .lang = "de_DE.UTF-8"}, Ru},
        LocaleCase{
            "LANGUAGE fr then en then ru", {.language = "fr:en:ru", .lang = "fr_FR.UTF-8"}, En},
        LocaleCase{"LANGUAGE none known", {.language = "de:fr", .lang = "ru_RU.UTF-8"}, En},
        LocaleCase{"LANGUAGE empty entries", {.language = "::ru:", .lang = "de_DE.UTF-8"}, Ru},
        // ... but not under a C locale, which is the program's own language.
        LocaleCase{"LANGUAGE under C", {.language = "en", .lang = "C"}, Ru},
        LocaleCase{"LANGUAGE with nothing set", {.language = "en"}, Ru}),
    [](const testing::TestParamInfo<LocaleCase>& row) {
        // The same cleaning as for the table above: "LANGUAGE de then ru" becomes
        // "LANGUAGE_de_then_ru".
        std::string name = row.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(ViewerTexts, HelpAndVersion)
{
    const std::string usage = ViewerUsage();
    EXPECT_TRUE(usage.starts_with("Usage: uzorgrad ")) << usage;
    // Each part may stand anywhere in the text; a missing one is named in the failure, and the
    // loop goes on to the next.
    for (const char* part : {"-h, --help", "-v, --version", "-platform", "Enter", "Backspace",
                             "Escape", "\"Фрактал\"", "\"О программе\"", "uzorgrad-render(1)",
                             "FILE.l [NAME]", "\"Открыть L-систему…\" (Ctrl+O)", "--lang ru|en",
                             "LANGUAGE", "LANG", "\"Сглаживание\"", "\"Бесконечное приближение\""})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    // No line wider than a terminal: characters counted, not UTF-8 bytes.
    std::size_t width = 0;
    for (const char ch : usage) {
        if (ch == '\n') {
            width = 0;
        } else if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) {
            // A UTF-8 continuation byte has 10 as its top two bits, so masking it with C0 gives 80
            // and it is not counted. "Ф" is the bytes D0 A4: D0 adds one to the width, A4 nothing.
            // The macro evaluates its argument once, so the increment inside it is sound.
            EXPECT_LE(++width, 80u) << usage;
        }
    }

    // Fixes the first line, newline included, and leaves the text after it free to change.
    EXPECT_TRUE(ViewerVersion("4.5.6").starts_with("uzorgrad 4.5.6\n"));
}

} // namespace
