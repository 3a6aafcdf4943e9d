// The command line of uzorgrad-render: what to draw, how large, and where to.
#pragma once

#include "core/lsystem.h"
#include "export/options.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

struct FractalInfo;

// The largest --angle either way, in degrees: far beyond any turn meant, and
// still turned by the single-precision rotation to within a tenth of a degree.
inline constexpr int MaxAngleDegrees = 1000000;

// What the command line asks for: a drawing, the list, the help, or nothing
// but a complaint (one line, without the program's name).
struct ParsedCommandLine {
    enum class Action { Render, List, Help, Error } action = Action::Error;
    ExportOptions options;
    std::string error;
    // With --lsystem: the file read, whose systems --list lists.
    std::optional<LSystemFile> lsystems;
    // Faults that do not stop the drawing: other systems of the file that did not load.
    std::vector<std::string> warnings;
};

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The deepest depth the exporter draws the fractal at: the viewer's limit for
// OpenGL's guaranteed 32 model-view stack entries.
int ExportDepthLimit(const FractalInfo& fractal);

// The range the viewer's angle bar covers right after the fractal is chosen
// from the menu at start-up, in degrees.
struct AngleRange {
    int low;
    int high;
};
AngleRange DefaultAngleRange(const FractalInfo& fractal);

void PrintUsage(std::ostream& out);
void PrintFractalList(std::ostream& out);
// The good systems of an L-system file: name, depth range, angle.
void PrintLSystemList(std::ostream& out, const LSystemFile& file);
