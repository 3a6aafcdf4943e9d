// uzorgrad-render: any of Uzorgrad's fractals, or an L-system of a file, into
// a PNG picture or an SVG drawing, with the viewer's renderer. See --help.

#include "render_command.h"

int main(int argc, char* argv[])
{
    return RunRenderCommand(std::vector<std::string>(argv + 1, argv + argc));
}
