// The turtle: one walk over the rules, told where its segments go by a sink
// (OpenGL line strips, or a bounding box).

#include "lsystem_turtle.h"

#include "core/draw_state.h"
#include "core/lsystem_count.h"
#include "drawing_context.h"
#include "gl_api.h"
#include "progress.h"
#include "renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

// clang-format off
// From 2 on, > steps through a rainbow of colours that stand out on the panel.
const std::array<PaletteColor, LSystemPaletteSize> LSystemPalette{{
    {0.0f, 0.0f, 1.0f},    //  0 blue
    {0.0f, 0.0f, 0.0f},    //  1 black
    {0.55f, 0.35f, 0.05f}, //  2 brown
    {0.6f, 0.0f, 0.0f},    //  3 dark red
    {0.9f, 0.1f, 0.1f},    //  4 red
    {1.0f, 0.5f, 0.0f},    //  5 orange
    {0.85f, 0.65f, 0.0f},  //  6 amber
    {0.5f, 0.5f, 0.0f},    //  7 olive
    {0.0f, 0.5f, 0.0f},    //  8 green
    {0.2f, 0.75f, 0.2f},   //  9 light green
    {0.0f, 0.5f, 0.5f},    // 10 teal
    {0.0f, 0.7f, 0.8f},    // 11 cyan
    {0.3f, 0.5f, 1.0f},    // 12 light blue
    {0.1f, 0.1f, 0.45f},   // 13 navy
    {0.6f, 0.0f, 0.6f},    // 14 purple
    {0.9f, 0.3f, 0.9f},    // 15 magenta
}};
// clang-format on

namespace {

// The step length stays where every sum of steps is a finite double.
constexpr double MinStep = 1e-100;
constexpr double MaxStep = 1e100;

// Push copies this struct whole and Pop puts it back, so a field added here is saved and restored
// by '[' and ']' with no further code.
struct TurtleState {
    double X = 0.0;
    double Y = 0.0;
    double Heading = 0.0; // degrees, in [0, 360)
    double Step = 1.0;
    bool Swapped = false; // '!' in force
    int Color = 0;
};

// Degrees brought into [0, 360).
double Normalized(double degrees)
{
    // fmod keeps the sign of its argument: -450 gives -90, which the next step brings to 270.
    double h = std::fmod(degrees, 360.0);
    if (h < 0.0)
        h += 360.0;
    // A tiny negative angle such as -1e-20 rounds to exactly 360 once 360 is added; it has to
    // become 0 to stay in range and to match the exact test in Direction.
    return h >= 360.0 ? 0.0 : h;
}

// Exact at the quarter turns, so that right-angled curves stay on the grid.
void Direction(double degrees, double& dx, double& dy)
{
    // The exact comparisons rely on a heading from Normalized: 360 or -90 would fall through to
    // cos and sin, where cos of a quarter turn is about 6e-17 and not 0.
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

// A sink supplies Segment, Break and the constant NotesProgress. The constant is tested at compile
// time, so a measuring walk contains no progress call at all.
template <typename Sink>
class Turtle {
public:
    // The divisor is halved before the cast, so an odd one rounds down: with 5, '|' turns by two
    // steps and not by two and a half.
    Turtle(const LSystem& system, Sink& sink)
        : system_(system), sink_(sink), turn_(system.TurnDegrees()),
          halfTurn_(static_cast<double>(system.AngleDivisor / 2) * system.TurnDegrees())
    {
    }

    void Run()
    {
        // Walk pumps only at every 256th command, so this call lets even a shorter drawing handle
        // events once.
        PumpMessages();
        Walk(system_.Axiom, 0);
        // Closes the strip that the last segment left open.
        sink_.Break();
    }

    const TurtleStats& Stats() const { return stats_; }

private:
    // With axiom F, rule F to F+F and Depth 1, the F is read at level 0 and replaced, then its
    // three commands are read at level 1 and executed: 4 commands, 2 segments. A command that is
    // replaced is not executed itself.
    void Walk(const CommandString& commands, int level)
    {
        for (const TurtleCommand& c : commands) {
            if (++sincePump_ >= TurtlePumpInterval) {
                // The next Segment opens a new strip at its own start point, so the break leaves
                // no gap in the picture.
                sink_.Break(); // no strip stays open while events are handled
                PumpMessages();
                sincePump_ = 0;
            }
            ++stats_.Commands;
            if constexpr (Sink::NotesProgress)
                NoteCommand();
            const std::uint8_t rule = system_.RuleIndex[c.Symbol];
            // Depth can change inside PumpMessages above. MaxRewritings bounds the recursion even
            // if it is raised; if it is lowered, the levels already entered still finish their
            // remaining commands, but without expanding them.
            if (rule != LSystem::NoRule && level < std::min(Drawing().State.Depth, MaxRewritings))
                Walk(system_.Rules[rule], level + 1);
            else
                Execute(c);
        }
    }

    void Execute(const TurtleCommand& c)
    {
        // '!' mirrors the four left and right turns, while TurnAround ignores both the sign and
        // AngleOffset. With a turn of 90 and an offset of 5, a left turn from 0 gives 95 and a
        // right turn 265; in force, '!' exchanges the two.
        const double sign = s_.Swapped ? -1.0 : 1.0;
        switch (c.Op) {
        case TurtleOp::Variable: break;
        case TurtleOp::Draw: {
            const double x0 = s_.X;
            const double y0 = s_.Y;
            Advance();
            sink_.Segment(x0, y0, s_.X, s_.Y, s_.Color);
            ++stats_.Segments;
            break;
        }
        case TurtleOp::Move: Advance(); break;
        case TurtleOp::TurnLeft: Turn(sign * (turn_ + Drawing().State.AngleOffset)); break;
        case TurtleOp::TurnRight: Turn(-sign * (turn_ + Drawing().State.AngleOffset)); break;
        case TurtleOp::TurnLeftBy: Turn(sign * c.Value); break;
        case TurtleOp::TurnRightBy: Turn(-sign * c.Value); break;
        case TurtleOp::TurnAround: Turn(halfTurn_); break;
        case TurtleOp::SwapTurns: s_.Swapped = !s_.Swapped; break;
        case TurtleOp::Push: Push(); break;
        case TurtleOp::Pop: Pop(); break;
        // The clamp keeps repeated scaling from reaching 0 or infinity. From 1, the 333rd halving
        // would pass below 1e-100 and stops there, after which doubling as often no longer leads
        // back to 1.
        case TurtleOp::ScaleStep: s_.Step = std::clamp(s_.Step * c.Value, MinStep, MaxStep); break;
        // Taken without a wrap: the value must already be a valid palette index, because StripSink
        // indexes the palette with it unchecked.
        case TurtleOp::SetColor: s_.Color = static_cast<int>(c.Value); break;
        case TurtleOp::ColorDown:
            // The palette size is added first because % keeps a negative sign: from colour 1, down
            // 3 gives (1 + 16 - 3) % 16 = 14.
            s_.Color =
                (s_.Color + LSystemPaletteSize - static_cast<int>(c.Value)) % LSystemPaletteSize;
            break;
        case TurtleOp::ColorUp:
            s_.Color = (s_.Color + static_cast<int>(c.Value)) % LSystemPaletteSize;
            break;
        }
    }

    void Turn(double degrees)
    {
        s_.Heading = Normalized(s_.Heading + degrees);
        // The sine and cosine wait for the next Advance, so several turns in a row cost one
        // computation.
        directionKnown_ = false;
    }

    void Advance()
    {
        if (!directionKnown_) {
            Direction(s_.Heading, dx_, dy_);
            directionKnown_ = true;
        }
        s_.X += s_.Step * dx_;
        s_.Y += s_.Step * dy_;
    }

    void Push()
    {
        ++stats_.Pushes;
        // Pushes beyond the limit are only counted. They are the innermost ones, so Pop uses up
        // that count before it touches the stack, and each ']' still meets its own '['.
        if (stack_.size() == static_cast<std::size_t>(MaxTurtleStack)) {
            ++unsaved_;
            return;
        }
        stack_.push_back(s_);
        stats_.MaxNesting = std::max(stats_.MaxNesting, static_cast<int>(stack_.size()));
    }

    void Pop()
    {
        ++stats_.Pops;
        if (unsaved_ > 0) {
            --unsaved_;
            return;
        }
        // A ']' without a '[' changes nothing but the count of pops.
        if (stack_.empty())
            return;
        s_ = stack_.back();
        stack_.pop_back();
        // The cached direction is not part of the saved state and belongs to the heading just
        // replaced.
        directionKnown_ = false;
    }

    // Held by reference, as is the sink: both must outlive the turtle.
    const LSystem& system_;
    Sink& sink_;
    const double turn_;
    const double halfTurn_;
    TurtleState s_;
    std::vector<TurtleState> stack_;
    std::uint64_t unsaved_ = 0; // pushes beyond MaxTurtleStack not yet popped
    bool directionKnown_ = false;
    // Unit vector of the heading, valid only while directionKnown_ is true.
    double dx_ = 1.0;
    double dy_ = 0.0;
    int sincePump_ = 0;
    TurtleStats stats_;
};

// Joined segments of one colour go into one line strip.
class StripSink {
public:
    static constexpr bool NotesProgress = true; // the drawing's progress, in commands

    // Sends the start colour at once; Segment calls SetColor only on a difference from color_, so
    // colour 0 would otherwise never reach OpenGL.
    explicit StripSink(const TurtlePlacement& placement) : p_(placement), gl_(Gl()) { SetColor(0); }

    void Segment(double x0, double y0, double x1, double y1, int color)
    {
        // Exact comparison is enough: with no move or restore in between, the turtle passes back
        // the very doubles it ended the last segment with.
        if (open_ && (x0 != lastX_ || y0 != lastY_ || color != color_))
            Break();
        if (!open_) {
            // The colour is set while no strip is open, so each strip has a single colour.
            if (color != color_)
                SetColor(color);
            gl_.Begin(PrimitiveMode::LineStrip);
            Vertex(x0, y0);
            open_ = true;
        }
        Vertex(x1, y1);
        lastX_ = x1;
        lastY_ = y1;
    }

    void Break()
    {
        if (open_) {
            gl_.End();
            open_ = false;
        }
    }

private:
    void SetColor(int color)
    {
        const PaletteColor& c = LSystemPalette[static_cast<std::size_t>(color)];
        gl_.Color3f(c.R, c.G, c.B);
        color_ = color;
    }

    // Within ±1e30, so that no placement gives OpenGL an infinite vertex.
    void Vertex(double x, double y)
    {
        // Clamped as a double, before the cast: a float ends near 3.4e38, while one step alone may
        // be 1e100 long.
        constexpr double Far = 1e30;
        gl_.Vertex2f(static_cast<float>(std::clamp(p_.Scale * x + p_.OffsetX, -Far, Far)),
                     static_cast<float>(std::clamp(p_.Scale * y + p_.OffsetY, -Far, Far)));
    }

    TurtlePlacement p_;
    GlApi& gl_;
    bool open_ = false;
    double lastX_ = 0.0;
    double lastY_ = 0.0;
    int color_ = 0;
};

class BoundsSink {
public:
    static constexpr bool NotesProgress = false;
    void Segment(double x0, double y0, double x1, double y1, int)
    {
        b_.MinX = std::min({b_.MinX, x0, x1});
        b_.MaxX = std::max({b_.MaxX, x0, x1});
        b_.MinY = std::min({b_.MinY, y0, y1});
        b_.MaxY = std::max({b_.MaxY, y0, y1});
    }
    void Break() {}

    // Without a segment the box is still inside out, and the default, empty one is returned in
    // place of its infinities.
    TurtleBounds Bounds() const { return b_.MinX > b_.MaxX ? TurtleBounds{} : b_; }

private:
    // Starts inside out, so that the first segment sets all four sides.
    TurtleBounds b_{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
};

} // namespace

TurtleStats DrawLSystem(const LSystem& system, const TurtlePlacement& placement)
{
    StripSink sink(placement);
    Turtle turtle(system, sink);
    turtle.Run();
    return turtle.Stats();
}

TurtleBounds MeasureLSystem(const LSystem& system, TurtleStats* stats)
{
    BoundsSink sink;
    Turtle turtle(system, sink);
    // This walk pumps events too, so Depth and AngleOffset may change before it returns.
    turtle.Run();
    if (stats)
        *stats = turtle.Stats();
    return sink.Bounds();
}

TurtlePlacement FitTurtle(const TurtleBounds& bounds, double left, double right, double bottom,
                          double top, double margin)
{
    if (bounds.Empty())
        return {};
    const double width = bounds.MaxX - bounds.MinX;
    const double height = bounds.MaxY - bounds.MinY;
    const double roomX = (right - left) * (1.0 - 2.0 * margin);
    const double roomY = (top - bottom) * (1.0 - 2.0 * margin);
    // Infinity stands for no limit yet. A flat box is limited by its other side only; a single
    // point limits nothing and ends with scale 1.
    double scale = HUGE_VAL;
    if (width > 0.0 && roomX > 0.0)
        scale = std::min(scale, roomX / width);
    if (height > 0.0 && roomY > 0.0)
        scale = std::min(scale, roomY / height);
    if (!std::isfinite(scale) || !(scale > 0.0))
        scale = 1.0;
    const double centreX = bounds.MinX + width / 2.0;
    const double centreY = bounds.MinY + height / 2.0;
    // A box 0 to 1 by 0 to 0.5 in a rectangle -2 to 2 by -1 to 2 with margin 0.05 has room 3.6 by
    // 2.7, so the scale is min(3.6, 5.4) = 3.6 and the offsets are -1.8 and -0.4: x runs from -1.8
    // to 1.8.
    return {scale, (left + right) / 2.0 - scale * centreX, (bottom + top) / 2.0 - scale * centreY};
}
