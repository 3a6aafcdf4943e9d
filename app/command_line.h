// The viewer's command line, read before Qt is started, so that --help,
// --version and a mistyped option are answered without any display or
// window. Qt's own options (-platform, -display, -style, ...) are left for
// QApplication to take. Beside them: --lang, the language of the window, and
// a file of L-systems and the name of the system to show, or a link
// (uzorgrad:…, export/share_link.h) that reopens a picture; all optional.
#pragma once

#include "language.h"

#include "export/share_link.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ViewerCommandLine {
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Run;
    std::string error;                  // for Refuse: one line, without the program's name
    std::vector<std::string> arguments; // the arguments that are no options, in order:
                                        // FILE.l and NAME, at most
    std::optional<UiLanguage> language; // --lang; without it, the locale's (language.h)
    // An argument that begins with uzorgrad: (as the desktop passes a link
    // clicked elsewhere), read: its picture, or why it has none. A bad link
    // does not stop the program: the window starts as usual and says why.
    std::optional<LinkReading> link;
};

// argv[0] is the program; the rest are read in order, "--" ending the options.
ViewerCommandLine ParseViewerCommandLine(int argc, const char* const* argv);

// What --help and --version print. `version` is the project's version.
std::string ViewerUsage();
std::string ViewerVersion(std::string_view version);

// Writes `text` to `out` and flushes it: true when all of it got through.
bool WriteAll(std::FILE* out, std::string_view text);
