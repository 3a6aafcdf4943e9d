// uzorgrad-render's own command line with the exporter's tuning set, for the
// tests that try every way of drawing a PNG on small pictures:
//
//   uzorgrad-render-tuned [TUNING...] -- ARGUMENTS of uzorgrad-render
//
//   gl=egl | gl=qt   that OpenGL alone
//   immediate        the drawing in immediate mode, on OpenGL's own stack, to
//                    compare the batched drawing with
//   tile=N           framebuffer tiles of at most N pixels a side
//   project          those tiles projected, as beyond the viewport
//   band=N           bands of N rows (more than the height: one band)
//   palette=seen     room in the palette for the first band's colours alone
//   palette=N        a palette of at most N colours
//   supersample      a smooth picture drawn at twice its size and averaged down
//   calls=all        every call of the drawing entered for every band, those
//                    that cannot reach it too

#include "export/cli/render_command.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool SetTuning(std::string_view setting, ExportTuning& tuning)
{
    const std::size_t eq = setting.find('=');
    const std::string_view name = setting.substr(0, eq);
    const std::string value(eq == setting.npos ? std::string_view() : setting.substr(eq + 1));
    const int number = std::atoi(value.c_str());
    if (name == "gl" && (value == "egl" || value == "qt"))
        tuning.openGl = value == "egl" ? OpenGlChoice::Egl : OpenGlChoice::Qt;
    else if (name == "tile" && number > 0)
        tuning.tileSide = number;
    else if (name == "immediate" && eq == setting.npos)
        tuning.glPath = GlPath::Immediate;
    else if (name == "project" && eq == setting.npos)
        tuning.projected = true;
    else if (name == "band" && number > 0)
        tuning.bandRows = number;
    else if (name == "palette" && value == "seen")
        tuning.paletteFromFirstBand = true;
    else if (name == "palette" && number > 0)
        tuning.paletteSlots = number;
    else if (name == "supersample" && eq == setting.npos)
        tuning.supersample = true;
    else if (name == "calls" && value == "all")
        tuning.enterEveryCall = true;
    else
        return false;
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    ExportTuning tuning;
    int i = 1;
    for (; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        if (!SetTuning(argv[i], tuning)) {
            std::fprintf(stderr, "uzorgrad-render-tuned: no such tuning: %s\n", argv[i]);
            return 2;
        }
    }
    if (i == argc) {
        std::fprintf(stderr, "uzorgrad-render-tuned: -- and uzorgrad-render's arguments missing\n");
        return 2;
    }
    return RunRenderCommand(std::vector<std::string>(argv + i + 1, argv + argc), tuning);
}
