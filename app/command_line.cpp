/*
 * Sorts the viewer's arguments in one pass into a ViewerCommandLine and builds the texts that
 * answer help and version requests. Help, version and refusals end the pass at once; Qt's own
 * options are only checked for form and skipped, and what remains is gathered as plain arguments.
 * Once the pass is over, those arguments are taken as a lone link or as at most a file and a name.
 * Parsing prints nothing: the outcome lies in the action and error fields, and text goes out
 * through WriteAll with a stream the caller picks.
 */
#include "command_line.h"

#include "core/message_text.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Qt's own options, which QApplication takes out of the command line: those
// followed by a value, those that stand alone, and those whose value follows
// an '='. Qt reads each with one dash or two.
constexpr std::array<std::string_view, 16> QtValueOptions{"platform",
                                                          "platformpluginpath",
                                                          "platformtheme",
                                                          "plugin",
                                                          "qwindowgeometry",
                                                          "geometry",
                                                          "qwindowicon",
                                                          "icon",
                                                          "qwindowtitle",
                                                          "title",
                                                          "session",
                                                          "display",
                                                          "name",
                                                          "visual",
                                                          "style",
                                                          "stylesheet"};
// These must match as whole names: "-reverse" passes, while "-reverse=1" falls through every table
// and is refused.
constexpr std::array<std::string_view, 5> QtFlagOptions{"reverse", "widgetcount", "nograb",
                                                        "dograb", "testability"};
// Matched as prefixes, the '=' included. So "-style=x" is taken as one argument, "-style x" goes
// through QtValueOptions and takes two, and "-stylex" fits neither.
constexpr std::array<std::string_view, 3> QtJoinedOptions{
    "style=", "stylesheet=", "qmljsdebugger="};

// Compares the whole name, case included. The container type is left open because the length of a
// std::array is part of its type, and the tables differ in length.
bool Contains(const auto& names, std::string_view name)
{
    return std::ranges::find(names, name) != names.end();
}

// Starts from an empty result, so a refusal carries nothing that was read before the error,
// neither a language nor arguments.
ViewerCommandLine Refused(std::string error)
{
    ViewerCommandLine line;
    line.action = ViewerCommandLine::Action::Refuse;
    line.error = std::move(error);
    return line;
}

} // namespace

// The first argument that ends the reading decides: "--help --bogus" shows the help, "--bogus
// --help" is refused. Too many plain arguments are noticed only after the loop, so "a b c
// --version" still gives the version. With nothing after the program's name, the action stays Run
// and the other fields stay empty.
ViewerCommandLine ParseViewerCommandLine(int argc, const char* const* argv)
{
    ViewerCommandLine line;
    bool optionsEnd = false;
    // The body moves i on by itself when an option's value is the next argument.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The size test comes first, so arg[0] is not read from an empty argument. An empty
        // argument and a lone "-" count as plain ones, and after "--" so does a name such as
        // "-x.l".
        if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
            line.arguments.emplace_back(arg);
            continue;
        }
        // Only the first "--" is swallowed; a second one is caught by the test above and kept as a
        // plain argument.
        if (arg == "--") {
            optionsEnd = true;
        } else if (arg == "-h" || arg == "--help") {
            line.action = ViewerCommandLine::Action::Help;
            return line; // the rest does not matter: the user asked what to write
        } else if (arg == "-v" || arg == "--version") {
            line.action = ViewerCommandLine::Action::Version;
            return line;
        } else if (arg == "--lang" || arg.starts_with("--lang=")) {
            // Both spellings end in the same lookup: "--lang=en" is cut after its 7 characters,
            // "--lang en" takes the next argument whatever it looks like. An empty code, from
            // "--lang=", is looked up too. When the option is repeated, the last value stands.
            std::string_view code;
            if (arg != "--lang")
                code = arg.substr(7);
            else if (i + 1 < argc)
                code = argv[++i];
            else
                return Refused("option '--lang' needs a value: ru or en");
            line.language = LanguageByCode(code);
            if (!line.language)
                return Refused("option '--lang' takes ru or en, not " + Quoted(code));
        } else {
            // Strips one dash or two, so "-style" and "--style" both become "style". A third dash
            // would stay in the name and match nothing.
            const std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 1);
            if (Contains(QtFlagOptions, name) ||
                std::ranges::any_of(QtJoinedOptions,
                                    [&](std::string_view o) { return name.starts_with(o); }))
                continue;
            // Reached after the flags and the joined forms have been ruled out, so a name missing
            // here is in none of the three tables.
            if (!Contains(QtValueOptions, name))
                return Refused("unknown option " + Quoted(arg) + "; --help lists the options");
            // Only the presence of a value is checked. The value is stepped over unread, so in
            // "-title --help" the second word is the title and no request for help.
            if (i + 1 == argc)
                return Refused("option " + Quoted(arg) + " needs a value");
            ++i;
        }
    }
    // A link stands alone; it is read here, before any window.
    const auto isLink = [](const std::string& a) { return LooksLikeLink(a); };
    // Looks through all plain arguments, those after "--" included, so a link is found in second
    // place too and refused beside a file, in either order.
    if (const auto first = std::ranges::find_if(line.arguments, isLink);
        first != line.arguments.end()) {
        if (line.arguments.size() > 1)
            return Refused("a link opens alone, without FILE.l, NAME or a second link "
                           "(--help lists the options)");
        // The link is read before the list is cleared, since first points into that list.
        // Afterwards the result holds either a link or plain arguments, not both.
        line.link = ReadLink(*first);
        line.arguments.clear();
        return line;
    }
    // A file of L-systems and the name of one of its systems, no more.
    if (line.arguments.size() > 2)
        return Refused("unexpected argument " + Quoted(line.arguments[2]) +
                       "; the viewer takes FILE.l and NAME at most (--help lists the options)");
    return line;
}

// The text is written out by hand and draws on no table or constant. The 8 s for the bend, for
// example, restates AngleAnimation::SweepMs (8000 ms), and the options restate the parser above,
// so a change there has to be repeated here.
std::string ViewerUsage()
{
    return "Usage: uzorgrad [--lang ru|en] [QT-OPTION]... [FILE.l [NAME] | LINK]\n"
           "       uzorgrad --help | --version\n"
           "\n"
           "Opens the window of Uzorgrad (Узорград), the viewer of 21 recursive line\n"
           "fractals: Koch curves, trees, snowflakes, Sierpinski's napkin, dragons, a fern,\n"
           "a spiral and solar signs. With a file of L-systems, it shows the system NAME\n"
           "of the file (its first system without a name) and watches the file. With a\n"
           "link (uzorgrad:1?…), it opens the very picture the link was made of; a link\n"
           "clicked on the desktop opens the same way.\n"
           "\n"
           "  --lang ru|en   the window in Russian or in English; without it, Russian\n"
           "                 where the first language of LANGUAGE (or of LC_ALL,\n"
           "                 LC_MESSAGES or LANG) that the program has is Russian, or\n"
           "                 the locale is C or POSIX, and English otherwise\n"
           "  -h, --help     show this help and exit\n"
           "  -v, --version  show the version and exit\n"
           "\n"
           "Qt's own options, such as -platform NAME, -display DISPLAY, -style STYLE and\n"
           "-reverse, are passed on to Qt.\n"
           "\n"
           "In the window, its menu as it reads in Russian (in English \"Fractal\",\n"
           "\"Open L-system…\", \"Save picture…\", \"Copy picture\", \"Copy as SVG\",\n"
           "\"Copy link\", \"Paste\", \"Endless zoom\", \"Smoothing\", \"About\"):\n"
           "  menu \"Фрактал\"        one of the 21 fractals, from depth 1; below them,\n"
           "                       \"Открыть L-систему…\" (Ctrl+O) and the file's systems\n"
           "  Enter                one level deeper\n"
           "  Backspace            one level back, never below 1\n"
           "  Escape               close the window; during a drawing, cut it short\n"
           "  the bar at the top   the angle: drag or click it, or the arrow keys (1°),\n"
           "                       Page Up and Page Down (10°), Home and End; for an\n"
           "                       L-system, -90° to 90° added to every + and - turn\n"
           "  drag (any button)    move the picture\n"
           "  mouse wheel          zoom about the centre of the view\n"
           "  Ctrl+S               save the picture as PNG or SVG (\"Сохранить рисунок…\")\n"
           "  \"Сохранить анимацию…\" save the bend's sweep as an animated GIF or WebP\n"
           "  Ctrl+C               copy the picture as shown (\"Копировать рисунок\")\n"
           "  Ctrl+Shift+C         copy it as SVG, and as PNG (\"Копировать как SVG\")\n"
           "  Ctrl+L               copy the picture's link, uzorgrad:1?… (\"Копировать\n"
           "                       ссылку\"): it reopens the very picture\n"
           "  Ctrl+V               paste (\"Вставить\"): a link opens its picture; the text\n"
           "                       of L-systems draws its first system\n"
           "  Z                    endless zoom on and off (\"Бесконечное приближение\"):\n"
           "                       the wheel zooms about the pointer without end, the\n"
           "                       depth follows the view down to the pixel, Enter and\n"
           "                       Backspace make it a level finer or coarser, and the\n"
           "                       title shows the deepest level drawn\n"
           "  A                    smooth lines on and off (\"Сглаживание\"), in the panel\n"
           "                       and in the PNGs saved and copied; kept, as the window's\n"
           "                       size and place are, for the next start\n"
           "  Space                play the bend: the bar sweeps its range by itself, 8 s\n"
           "                       from end to end (\"Анимировать угол\"); Space, Escape\n"
           "                       or any use of the bar stops it\n"
           "  V, Shift+V           for an L-system with chance in its rules, the next and\n"
           "                       the previous variant; the title shows its code\n"
           "  \"О программе\"        the About box\n"
           "\n"
           "uzorgrad-render(1) draws the same fractals into PNG and SVG files, and their\n"
           "bend into animated GIF and WebP files.\n";
}

std::string ViewerVersion(std::string_view version)
{
    // Appended in steps, as std::string has a += for a string_view. The result ends with a
    // newline, ready for WriteAll.
    std::string text = "uzorgrad ";
    text += version;
    text += "\n"
            "Copyright (c) 2026 Uzorgrad developers\n"
            "MIT License: free to use, change and share; there is NO WARRANTY.\n";
    return text;
}

bool WriteAll(std::FILE* out, std::string_view text)
{
    // With an item size of 1, fwrite returns the number of bytes taken, so a partial write shows
    // as a smaller count. The flush matters because output may sit in the stream's buffer, and an
    // error such as a full disk can surface only then. An empty text counts as written if the
    // flush succeeds. The stream stays open.
    return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}
