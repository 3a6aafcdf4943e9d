// The 21 fractals, in the order of the menu "Фрактал": the one table that the
// menu and its handlers, the dispatcher, the command-line exporter, the depth
// limit and the tests read; and the row of the user's L-system, which the
// same machinery draws and sets up the bar for.
#pragma once

#include <array>
#include <string_view>

// Where DrawFractal lays a generator's base segment, (0,0)-(1,0) in the
// generator's frame, in the world before the projection.
enum class BasePlacement {
    Lying,   // from (-1,0) to (1,0)
    Upright, // from (0,-1) to (0,1): the snowflake stands on its base
    World,   // none: the generator draws in world coordinates itself
};

// The angle bar's position that gives angle 0: the bar at `position` sets
// AngleOffset to position - AngleZeroPosition(its maximum, AngleDivisor).
inline constexpr int AngleZeroPosition(int barMaximum, int angleDivisor)
{
    return barMaximum / angleDivisor;
}

struct FractalInfo {
    const char* ItemName;         // the menu item's object name, "N2" … "N32"
    const char* Caption;          // the menu caption, UTF-8, in the program's own language
    const char* EnglishName;      // the caption as the window's English translation has it
    const char* Slug;             // a short ASCII name, for the command line
    int Kind;                     // the drawing state's FractalKind
    void (*Generator)(int level); // draws the whole fractal when called with level 1
    BasePlacement Base = BasePlacement::Lying;

    // The angle bar: a divisor row sets AngleDivisor and puts the bar at the
    // position of angle 0; a plain row (divisor 0) keeps the divisor and
    // leaves the bar at its left end.
    int AngleDivisor = 0;
    int BarMax = 360;       // the angle bar's maximum after the choice
    bool UsesAngle = false; // the generator reads AngleOffset

    // Model-view stack entries the generator nests at depth D, counted from its
    // own first push: StackPerLevel × D + StackExtra.
    int StackPerLevel = 1;
    int StackExtra = 0;

    bool IsDivisorRow() const { return AngleDivisor != 0; }
    // Where the row's handler leaves the bar: the position of angle 0 for a
    // divisor row, the left end for a plain row.
    int BarPosition() const { return IsDivisorRow() ? AngleZeroPosition(BarMax, AngleDivisor) : 0; }
};

extern const std::array<FractalInfo, 21> Fractals;

// The selected L-system (render/lsystem_view.h), kind 22: a divisor row whose
// bar gives offsets of -90 to +90 degrees, 0 at the middle. Not one of the 21.
extern const FractalInfo LSystemFractal;

// Among the 21; nullptr for a kind outside 1 to 21.
const FractalInfo* FindFractal(int kind);
const FractalInfo* FindFractal(std::string_view slug);
// Among the 21 and the L-system row: what DrawFractal draws for the kind.
const FractalInfo* FindDrawable(int kind);

// Model-view entries held below any generator: the base entry, the paint
// cycle's and DrawFractal's.
inline constexpr int StackEntriesBelowGenerators = 3;

struct DrawingContext;

// The deepest Depth at which the fractal of the kind nests within a stack of
// the given number of entries (OpenGL guarantees GuaranteedStackEntries); at
// least 1. For the L-system, which keeps its own stack, the deepest depth of
// the context's selected system (core/lsystem_count.h) and of the one it is
// drawing, if any.
int MaxDrawableDepth(const DrawingContext& context, int kind, int stackEntries);
