// What rewriting a symbol n times does, worked out from the rules without
// expanding anything: where the turtle ends up, how it is turned, flipped and
// scaled, what colour it is left in, and a radius about the start that holds
// everything the expansion draws. A drawing that goes only as deep as the
// screen shows (render/lsystem_turtle.h, DrawLSystemInView) passes over an
// expansion wholly off screen by applying its change of state, and draws an
// expansion smaller than a pixel as one segment.
//
// A symbol whose rules are alternatives chosen by chance is summed up over
// all of them (lsystem_summary.cpp): the bounds hold for every variant, the
// change of state only where all alternatives make the same one.
//
// Everything is in the turtle's own frame at the expansion's start: lengths
// in units of its step there, x along its heading, y to its left. Level n
// is built from level n - 1 over each rule's commands, so the table costs
// (levels × the rules' length), however large the drawing.
#pragma once

#include "lsystem.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

// The turtle's step stays within these, so that every sum of steps is a
// finite double: '@' clamps it.
inline constexpr double MinTurtleStep = 1e-100;
inline constexpr double MaxTurtleStep = 1e100;

// Degrees brought into [0, 360).
inline double NormalizedDegrees(double degrees)
{
    double h = std::fmod(degrees, 360.0);
    if (h < 0.0)
        h += 360.0;
    return h >= 360.0 ? 0.0 : h;
}

// The unit vector of a heading; exact at the quarter turns, so that
// right-angled curves stay on the grid.
inline void TurtleDirection(double degrees, double& dx, double& dy)
{
    if (degrees == 0.0) {
        dx = 1.0, dy = 0.0;
    } else if (degrees == 90.0) {
        dx = 0.0, dy = 1.0;
    } else if (degrees == 180.0) {
        dx = -1.0, dy = 0.0;
    } else if (degrees == 270.0) {
        dx = 0.0, dy = -1.0;
    } else {
        const double radians = degrees * (std::numbers::pi / 180.0);
        dx = std::cos(radians);
        dy = std::sin(radians);
    }
}

// The change of the turtle's state across one expansion, as a similarity of
// its frame, with what it draws bounded.
struct ExpansionSummary {
    double Dx = 0.0;       // where it ends, from where it starts:
    double Dy = 0.0;       // in steps, x ahead and y to the left
    double Turn = 0.0;     // heading change, degrees in [0, 360)
    double Scale = 1.0;    // the step at the end over the step at the start
    double ScaleMin = 1.0; // the least and the greatest step reached within,
    double ScaleMax = 1.0; // over the start's (the step's clamp must not act)
    // Every segment drawn, and the end if anything is drawn, lies within
    // Radius steps of the start: so does the segment from start to end.
    double Radius = 0.0;
    int Nesting = 0;          // the deepest '[' nesting within
    std::uint8_t Color = 0;   // SetsColor: the colour at the end; else the shift
    bool SetsColor = false;   // (mod LSystemPaletteSize)
    bool TogglesSwap = false; // an odd number of '!'
    bool Draws = false;       // any segment at all
    // A segment whatever the alternatives of a system with chance in its
    // rules choose (without chance: Draws). Only such an expansion may be
    // drawn as one segment from its start to its end: where some variant
    // draws nothing within, the segment would be a mark of its own.
    bool DrawsAlways = false;
    // False when the expansion cannot be summed up: its brackets do not
    // balance (a ']' that would restore what was saved outside it, or a '['
    // left open), or a figure is beyond the doubles. Such an expansion is
    // always walked.
    bool Usable = true;
};

class LSystemSummary {
public:
    // For turns of the system's angle plus `angleOffset` degrees, every
    // symbol with a rule rewritten 1 to maxLevel times (0 to MaxRewritings).
    LSystemSummary(const LSystem& system, double angleOffset, int maxLevel);

    double AngleOffset() const { return offset_; }
    int MaxLevel() const { return maxLevel_; }
    // The most rewritings a drawing for a view should make: MaxLevel(), but
    // for a system with chance in its rules whose alternatives stop making
    // one change of state from some level on (their expansions are then
    // walked, not passed over): that level, or the system's DeepestDepth if
    // deeper, so that the walk stays within what a drawing at a depth reads.
    int ViewLevels() const { return viewLevels_; }

    // The symbol whose rule is `rule` (an LSystem::RuleIndex) rewritten n
    // times, 1 ≤ n ≤ MaxLevel(), entered with '!' in force (swapped) or not.
    const ExpansionSummary& Of(std::uint8_t rule, int n, bool swapped) const
    {
        return table_[Index(rule, n) * 2 + (swapped ? 1 : 0)];
    }
    // A command read as it is.
    ExpansionSummary OfCommand(const TurtleCommand& c, bool swapped) const;
    // Commands of which each symbol with a rule is rewritten n times (0: all
    // read as they are), as the axiom is at the start of a drawing.
    ExpansionSummary OfCommands(const CommandString& commands, int n, bool swapped) const;

    // Shares of work, for a drawing's progress: the characters a full walk
    // of the symbol rewritten n times reads, in a unit of that level's own
    // (only ratios within one level mean anything); and a command read as it
    // is, in the same unit. n from 0.
    double Work(std::uint8_t rule, int n) const { return work_[Index(rule, n)]; }
    double CommandWork(int n) const { return commandWork_[static_cast<std::size_t>(n)]; }

    struct Place; // a walk's state within an expansion, in the frame of its start

private:
    std::size_t Index(std::uint8_t rule, int n) const
    {
        return static_cast<std::size_t>(n) * rules_ + rule;
    }
    // The radius of the commands' expansion walked `depth` levels further
    // down, from the state `at` on, added to `radius`.
    void Reach(const CommandString& commands, int n, int depth, Place& at,
               std::vector<Place>& saved, double& radius) const;

    const LSystem& system_;
    double offset_;
    int maxLevel_;
    int viewLevels_ = 0;
    std::size_t rules_;
    double turn_;                         // the system's angle, in degrees
    double halfTurn_;                     // '|': N div 2 of them
    std::vector<ExpansionSummary> table_; // by level, rule and '!' state
    std::vector<double> work_;            // by level and rule
    std::vector<double> commandWork_;     // by level
    std::vector<int> reachDepth_;         // by rule: how far down Reach goes
};
