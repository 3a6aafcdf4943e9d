#include "command_line.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Qt's own options, which QApplication takes out of the command line: those
// followed by a value, those that stand alone, and those whose value follows
// an '='. Qt reads each with one dash or two.
constexpr std::array<std::string_view, 16> QtValueOptions{
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry",
    "qwindowicon", "icon", "qwindowtitle", "title", "session", "display", "name", "visual",
    "style", "stylesheet"};
constexpr std::array<std::string_view, 5> QtFlagOptions{"reverse", "widgetcount", "nograb",
                                                        "dograb", "testability"};
constexpr std::array<std::string_view, 3> QtJoinedOptions{"style=", "stylesheet=",
                                                          "qmljsdebugger="};

bool Contains(const auto& names, std::string_view name)
{
    return std::ranges::find(names, name) != names.end();
}

ViewerCommandLine Refused(std::string error)
{
    ViewerCommandLine line;
    line.action = ViewerCommandLine::Action::Refuse;
    line.error = std::move(error);
    return line;
}

std::string Quoted(std::string_view arg) { return "'" + Printable(arg) + "'"; }

} // namespace

ViewerCommandLine ParseViewerCommandLine(int argc, const char* const* argv)
{
    ViewerCommandLine line;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
            line.arguments.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
        } else if (arg == "-h" || arg == "--help") {
            line.action = ViewerCommandLine::Action::Help;
            return line; // the rest does not matter: the user asked what to write
        } else if (arg == "-v" || arg == "--version") {
            line.action = ViewerCommandLine::Action::Version;
            return line;
        } else {
            const std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 1);
            if (Contains(QtFlagOptions, name) ||
                std::ranges::any_of(QtJoinedOptions,
                                    [&](std::string_view o) { return name.starts_with(o); }))
                continue;
            if (!Contains(QtValueOptions, name))
                return Refused("unknown option " + Quoted(arg) + "; --help lists the options");
            if (i + 1 == argc)
                return Refused("option " + Quoted(arg) + " needs a value");
            ++i;
        }
    }
    // The viewer opens no files: whatever is no option is a mistake.
    if (!line.arguments.empty())
        return Refused("unexpected argument " + Quoted(line.arguments.front()) +
                       "; the viewer takes no file names (--help lists the options)");
    return line;
}

std::string ViewerUsage()
{
    return "Usage: uzorgrad [QT-OPTION]...\n"
           "       uzorgrad --help | --version\n"
           "\n"
           "Opens the window of Uzorgrad (Узорград), the viewer of 21 recursive line\n"
           "fractals: Koch curves, trees, snowflakes, Sierpinski's napkin, dragons, a fern,\n"
           "a spiral and solar signs.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "  -v, --version  show the version and exit\n"
           "\n"
           "Qt's own options, such as -platform NAME, -display DISPLAY, -style STYLE and\n"
           "-reverse, are passed on to Qt.\n"
           "\n"
           "In the window:\n"
           "  menu \"Фрактал\"        one of the 21 fractals, from depth 1\n"
           "  Enter                one level deeper\n"
           "  Backspace            one level back, never below 1\n"
           "  Escape               close the window; during a drawing, cut it short\n"
           "  the bar at the top   the angle: drag or click it, or the arrow keys (1°),\n"
           "                       Page Up and Page Down (10°), Home and End\n"
           "  drag (any button)    move the picture\n"
           "  mouse wheel          zoom about the centre of the view\n"
           "  \"О программе\"        the About box\n"
           "\n"
           "uzorgrad-render(1) draws the same fractals into PNG and SVG files.\n";
}

std::string ViewerVersion(std::string_view version)
{
    std::string text = "uzorgrad ";
    text += version;
    text += "\n"
            "Copyright (c) 2026 Uzorgrad developers\n"
            "MIT License: free to use, change and share; there is NO WARRANTY.\n";
    return text;
}

std::string Printable(std::string_view text, std::size_t maxChars)
{
    static constexpr std::array<std::uint32_t, 5> Least{0, 0, 0x80, 0x800, 0x10000};
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++chars) {
        if (chars == maxChars) {
            out += "...";
            break;
        }
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        bool valid = length != 0 && i + length <= text.size();
        std::uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3Fu);
        }
        valid = valid && code >= Least[length] && code <= 0x10FFFF &&
                (code < 0xD800 || code > 0xDFFF);
        const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
        if (valid && !control) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            static constexpr char Hex[] = "0123456789ABCDEF";
            out += "\\x";
            out += Hex[lead >> 4];
            out += Hex[lead & 0xF];
            ++i;
        }
    }
    return out;
}

bool WriteAll(std::FILE* out, std::string_view text)
{
    return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}
