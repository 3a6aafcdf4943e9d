// The 21 fractals, in the order of the menu "Фрактал": the one table that the
// menu, its handlers, the command-line exporter and the depth limit read.
#pragma once

#include <array>
#include <string_view>

struct FractalInfo {
    const char* ItemName; // the menu item's object name, "N2" … "N32"
    const char* Caption;  // the menu caption, UTF-8
    const char* Slug;     // a short ASCII name, for the command line
    int Kind;             // DrawState.FractalKind
    int AngleDivisor;     // set by the row's handler; 0 for a plain row, which keeps it
    int BarMax;           // ScrollBar1's maximum after the choice
    bool UsesAngle;       // the generator reads AngleOffset
    bool Pumps;           // the generator lets window events through while it draws
    // Model-view stack entries the generator nests at depth D, counted from its
    // own first push: StackPerLevel × D + StackExtra.
    int StackPerLevel;
    int StackExtra;

    bool IsDivisorRow() const { return AngleDivisor != 0; }
    // Where the row's handler leaves the bar: the position of angle 0 for a
    // divisor row, the left end for a plain row.
    int BarPosition() const { return IsDivisorRow() ? BarMax / AngleDivisor : 0; }
};

extern const std::array<FractalInfo, 21> Fractals;

// nullptr for a kind outside 1 to 21.
const FractalInfo* FindFractal(int kind);
const FractalInfo* FindFractal(std::string_view slug);

// Model-view entries held below any generator: the base entry, the paint
// cycle's and DrawFractal's.
inline constexpr int StackEntriesBelowGenerators = 3;

// The deepest Depth at which the fractal of the kind nests within a stack of
// the given number of entries (OpenGL guarantees 32); at least 1.
int MaxDrawableDepth(int kind, int stackEntries);
