// The turtle: one walk over the rules, told where its segments go by a sink
// (OpenGL line strips, or a bounding box).

#include "lsystem_turtle.h"

#include "core/draw_state.h"
#include "core/lsystem_count.h"
#include "core/lsystem_summary.h"
#include "core/variation.h"
#include "drawing_context.h"
#include "gl_api.h"
#include "progress.h"
#include "renderer.h"

#include <algorithm>
#include <cmath>
#include <memory>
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

// Where a walk is in one rule (or the axiom): for the progress.
struct WalkPlace {
    const CommandString* Commands = nullptr;
    std::size_t Index = 0;
};

// Expansions of more commands than this are taken as of equal shares when the
// progress is worked out: a pump must not cost the length of a huge axiom.
constexpr std::size_t WeighedCommands = 64;

// A summed-up radius is off by rounding: this much more keeps it a bound.
constexpr double RadiusSlack = 1.0 + 1e-9;

bool SameOffset(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The summary of the system's rules at this angle, `cap` levels deep: the
// context's kept one where it is of the same system, angle and cap, else
// worked out (and kept, for the selected system).
std::shared_ptr<const LSystemSummary> SummaryFor(DrawingContext& c, const LSystem& system,
                                                 double offset, int cap)
{
    DrawingContext::KeptSummary& kept = c.ViewSummary;
    if (kept.Summary && kept.System.get() == &system && kept.Summary->MaxLevel() == cap &&
        SameOffset(kept.Summary->AngleOffset(), offset))
        return kept.Summary;
    auto made = std::make_shared<const LSystemSummary>(system, offset, cap);
    if (c.SelectedSystem.get() == &system)
        kept = {c.SelectedSystem, made};
    return made;
}

// Walks the system in the drawing context it is given: its state (Depth and
// the angle's offset, read afresh at every use), its pump and its progress.
template <typename Sink>
class Turtle {
public:
    Turtle(DrawingContext& context, const LSystem& system, Sink& sink)
        : context_(context), system_(system), sink_(sink), turn_(system.TurnDegrees()),
          halfTurn_(static_cast<double>(system.AngleDivisor / 2) * system.TurnDegrees()),
          chance_(system.HasChance()), root_(VariationRoot(context.Variation))
    {
        if (chance_)
            MarkKeyedRules();
    }

    void Run()
    {
        Pump();
        if (chance_)
            Walk<true>(system_.Axiom, 0, root_);
        else
            Walk<false>(system_.Axiom, 0, 0);
        sink_.Break();
    }

    // The walk for a view (DrawLSystemInView).
    void RunInView(const TurtleView& view, int maxLevel)
    {
        view_ = view;
        cap_ = std::clamp(maxLevel, 0, MaxRewritings);
        summaryLevels_ = cap_;
        path_.assign(static_cast<std::size_t>(cap_) + 1, {});
        DrawingContext& c = context_;
        depthAtStart_ = c.State.Depth;
        if constexpr (Sink::NotesProgress)
            if (c.ProgressLevel != 0)
                progressTotal_ = static_cast<double>(CountCommands(system_, c.ProgressLevel));
        Pump();
        cut_ = c.State.Depth < depthAtStart_;
        summary_ = SummaryFor(c, system_, c.State.AngleOffset, summaryLevels_);
        cap_ = std::min(cap_, summary_->ViewLevels());
        WalkInView(system_.Axiom, 0, root_);
        sink_.Break();
    }

    const TurtleStats& Stats() const { return stats_; }

private:
    // What the command at `index` of a rule or axiom of key `key` is
    // rewritten to, and its own key.
    const CommandString& Rewriting(std::uint8_t rule, std::uint64_t key, std::size_t index,
                                   std::uint64_t& own) const
    {
        if (!keyed_[rule])
            return system_.Rules[rule];
        own = OccurrenceKey(key, index);
        return system_.Rewriting(rule, own);
    }

    // The rules whose expansions make a choice somewhere, the only ones
    // whose occurrences need their keys: the others draw the same whatever
    // the keys below them would be.
    void MarkKeyedRules()
    {
        for (std::size_t r = 0; r < system_.Rules.size(); ++r) {
            keyed_[r] = system_.ByChance(static_cast<std::uint8_t>(r));
            chances_[r] = keyed_[r] ? &system_.Chances[r] : nullptr;
        }
        const auto reaches = [this](const CommandString& commands) {
            return std::ranges::any_of(commands, [this](const TurtleCommand& c) {
                const std::uint8_t rule = system_.RuleIndex[c.Symbol];
                return rule != LSystem::NoRule && keyed_[rule];
            });
        };
        for (bool grown = true; grown;) {
            grown = false;
            for (std::size_t r = 0; r < system_.Rules.size(); ++r)
                if (!keyed_[r] && reaches(system_.Rules[r]))
                    keyed_[r] = grown = true;
        }
    }

    // Lets window events through, as the generators do (PumpMessages).
    void Pump()
    {
        if (const PumpHook pump = context_.Pump)
            pump();
    }

    // Keys: the system has chance in it, and the occurrences' keys are
    // carried down (a walk of a system without keeps to its own loop).
    template <bool Keys>
    void Walk(const CommandString& commands, int level, std::uint64_t key)
    {
        stats_.DeepestLevel = std::max(stats_.DeepestLevel, level);
        for (const TurtleCommand& c : commands) {
            if (++sincePump_ >= TurtlePumpInterval) {
                sink_.Break(); // no strip stays open while events are handled
                Pump();
                sincePump_ = 0;
            }
            ++stats_.Commands;
            if constexpr (Sink::NotesProgress)
                NoteCommand();
            const std::uint8_t rule = system_.RuleIndex[c.Symbol];
            if (rule != LSystem::NoRule && level < std::min(context_.State.Depth, MaxRewritings)) {
                if constexpr (Keys) {
                    if (keyed_[rule]) {
                        const std::uint64_t own =
                            OccurrenceKey(key, static_cast<std::size_t>(&c - commands.data()));
                        const RuleChance* chance = chances_[rule];
                        Walk<true>(chance ? chance->Alternatives[chance->Choose(own)]
                                          : system_.Rules[rule],
                                   level + 1, own);
                    } else {
                        Walk<true>(system_.Rules[rule], level + 1, 0);
                    }
                } else {
                    Walk<false>(system_.Rules[rule], level + 1, 0);
                }
            } else {
                Execute(c);
            }
        }
    }

    // Rewrites where the expansion is on screen and larger than a pixel;
    // elsewhere applies the expansion's change of state, drawing its leaf
    // if it is on screen and draws in every variant (where only some do, it
    // is rewritten, to draw what the variant drawn draws). Characters read
    // at the cap, and all after a cut, are read as they are.
    void WalkInView(const CommandString& commands, int level, std::uint64_t key)
    {
        stats_.DeepestLevel = std::max(stats_.DeepestLevel, level);
        WalkPlace& place = path_[static_cast<std::size_t>(level)];
        place.Commands = &commands;
        for (std::size_t i = 0; i < commands.size(); ++i) {
            place.Index = i;
            if (++sincePump_ >= TurtlePumpInterval)
                PumpInView(level);
            ++stats_.Commands;
            const TurtleCommand& c = commands[i];
            const std::uint8_t rule = system_.RuleIndex[c.Symbol];
            if (rule == LSystem::NoRule || cut_ || level >= cap_) {
                Execute(c);
                continue;
            }
            const ExpansionSummary& e = summary_->Of(rule, cap_ - level, s_.Swapped);
            if (Summed(e)) {
                if (!e.Draws || OffView(e)) {
                    Apply(e);
                    ++stats_.Skipped;
                    continue;
                }
                if (e.Radius * s_.Step <= view_.Pixel && e.DrawsAlways) {
                    Leaf(e);
                    continue;
                }
            }
            std::uint64_t own = 0;
            const CommandString& rewriting = Rewriting(rule, key, i, own);
            WalkInView(rewriting, level + 1, own);
        }
    }

    // Whether applying the summary leaves the turtle where walking would:
    // the brackets within restore what they save, on the turtle's stack too,
    // and '@' never reaches the clamp.
    bool Summed(const ExpansionSummary& e) const
    {
        return e.Usable && unsaved_ == 0 &&
               stack_.size() + static_cast<std::size_t>(e.Nesting) <=
                   static_cast<std::size_t>(MaxTurtleStack) &&
               s_.Step * e.ScaleMin >= MinTurtleStep && s_.Step * e.ScaleMax <= MaxTurtleStep;
    }

    // Whether nothing the expansion draws can meet the view's box.
    bool OffView(const ExpansionSummary& e) const
    {
        const double r = e.Radius * s_.Step * RadiusSlack;
        const double dx = std::max({view_.MinX - s_.X, s_.X - view_.MaxX, 0.0});
        const double dy = std::max({view_.MinY - s_.Y, s_.Y - view_.MaxY, 0.0});
        return dx > r || dy > r || dx * dx + dy * dy > r * r;
    }

    void Apply(const ExpansionSummary& e)
    {
        if (!directionKnown_) {
            TurtleDirection(s_.Heading, dx_, dy_);
            directionKnown_ = true;
        }
        s_.X += s_.Step * (e.Dx * dx_ - e.Dy * dy_);
        s_.Y += s_.Step * (e.Dx * dy_ + e.Dy * dx_);
        if (e.Turn != 0.0)
            Turn(e.Turn);
        s_.Step = std::clamp(s_.Step * e.Scale, MinTurtleStep, MaxTurtleStep);
        s_.Swapped = s_.Swapped != e.TogglesSwap;
        s_.Color = e.SetsColor ? e.Color : (s_.Color + e.Color) % LSystemPaletteSize;
    }

    // The expansion as one segment from its start to its end.
    void Leaf(const ExpansionSummary& e)
    {
        const double x0 = s_.X;
        const double y0 = s_.Y;
        const int color = s_.Color;
        Apply(e);
        sink_.Segment(x0, y0, s_.X, s_.Y, color);
        ++stats_.Segments;
        ++stats_.Leaves;
    }

    void PumpInView(int level)
    {
        sink_.Break();
        Pump();
        sincePump_ = 0;
        const DrawingContext& c = context_;
        if (c.State.Depth < depthAtStart_)
            cut_ = true; // Escape
        if (!SameOffset(c.State.AngleOffset, summary_->AngleOffset()))
            summary_ = SummaryFor(context_, system_, c.State.AngleOffset, summaryLevels_);
        if constexpr (Sink::NotesProgress)
            NoteProgress(level);
    }

    // The share of the full walk's work that lies before the walk's place:
    // within each rule under way, the shares of its characters before the
    // one being rewritten, and of that one the share done below it.
    void NoteProgress(int level)
    {
        DrawingContext& c = context_;
        if (c.ProgressLevel == 0 || !(progressTotal_ > 0.0))
            return;
        double done = 0.0;
        double span = 1.0;
        for (int l = 0; l <= level && span > 1e-12; ++l) {
            const WalkPlace& place = path_[static_cast<std::size_t>(l)];
            const CommandString& commands = *place.Commands;
            const std::size_t size = commands.size();
            if (size > WeighedCommands) {
                done += span * static_cast<double>(place.Index) / static_cast<double>(size);
                span /= static_cast<double>(size);
                continue;
            }
            const int n = cap_ - l; // rewritings left for this rule's characters
            double before = 0.0;
            double current = 0.0;
            double total = 0.0;
            for (std::size_t j = 0; j < size; ++j) {
                const std::uint8_t rule = system_.RuleIndex[commands[j].Symbol];
                const double w = rule != LSystem::NoRule && n > 0 ? summary_->Work(rule, n)
                                                                  : summary_->CommandWork(n);
                if (j < place.Index)
                    before += w;
                else if (j == place.Index)
                    current = w;
                total += w;
            }
            if (!(total > 0.0))
                break;
            done += span * before / total;
            span *= current / total;
        }
        constexpr double MostCalls = 1e19;
        const double calls = std::min(1.0 + std::clamp(done, 0.0, 1.0) * progressTotal_, MostCalls);
        c.ProgressCalls = std::max(c.ProgressCalls, static_cast<std::uint64_t>(calls));
    }

    void Execute(const TurtleCommand& c)
    {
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
        case TurtleOp::TurnLeft: Turn(sign * (turn_ + context_.State.AngleOffset)); break;
        case TurtleOp::TurnRight: Turn(-sign * (turn_ + context_.State.AngleOffset)); break;
        case TurtleOp::TurnLeftBy: Turn(sign * c.Value); break;
        case TurtleOp::TurnRightBy: Turn(-sign * c.Value); break;
        case TurtleOp::TurnAround: Turn(halfTurn_); break;
        case TurtleOp::SwapTurns: s_.Swapped = !s_.Swapped; break;
        case TurtleOp::Push: Push(); break;
        case TurtleOp::Pop: Pop(); break;
        case TurtleOp::ScaleStep:
            s_.Step = std::clamp(s_.Step * c.Value, MinTurtleStep, MaxTurtleStep);
            break;
        case TurtleOp::SetColor: s_.Color = static_cast<int>(c.Value); break;
        case TurtleOp::ColorDown:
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
        s_.Heading = NormalizedDegrees(s_.Heading + degrees);
        directionKnown_ = false;
    }

    void Advance()
    {
        if (!directionKnown_) {
            TurtleDirection(s_.Heading, dx_, dy_);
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

    DrawingContext& context_;
    const LSystem& system_;
    Sink& sink_;
    const double turn_;
    const double halfTurn_;
    const bool chance_;                            // some rule is chosen by chance
    std::array<bool, 256> keyed_{};                // by rule index: its expansion makes a choice
    std::array<const RuleChance*, 256> chances_{}; // by rule index: its alternatives
    const std::uint64_t root_;                     // the axiom's key, of the variation code
    TurtleState s_;
    std::vector<TurtleState> stack_;
    std::uint64_t unsaved_ = 0; // pushes beyond MaxTurtleStack not yet popped
    bool directionKnown_ = false;
    // Unit vector of the heading, valid only while directionKnown_ is true.
    double dx_ = 1.0;
    double dy_ = 0.0;
    int sincePump_ = 0;
    TurtleStats stats_;

    // The walk for a view.
    TurtleView view_;
    int cap_ = 0;
    int summaryLevels_ = 0; // the levels asked for; cap_ may be fewer (ViewLevels)
    int depthAtStart_ = 0;
    bool cut_ = false;
    std::shared_ptr<const LSystemSummary> summary_;
    std::vector<WalkPlace> path_; // by level, to the walk's place
    double progressTotal_ = 0.0;  // the calls the progress counts to
};

// Joined segments of one colour go into one line strip.
class StripSink {
public:
    static constexpr bool NotesProgress = true; // the drawing's progress, in commands

    StripSink(DrawingContext& context, const TurtlePlacement& placement)
        : p_(placement), gl_(*context.Target)
    {
        SetColor(0);
    }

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
    DrawingContext& c = Drawing();
    StripSink sink(c, placement);
    Turtle turtle(c, system, sink);
    turtle.Run();
    return turtle.Stats();
}

TurtleBounds MeasureLSystem(const LSystem& system, TurtleStats* stats)
{
    BoundsSink sink;
    Turtle turtle(Drawing(), system, sink);
    turtle.Run();
    if (stats)
        *stats = turtle.Stats();
    return sink.Bounds();
}

TurtleStats DrawLSystemInView(const LSystem& system, const TurtlePlacement& placement,
                              const TurtleView& view, int maxLevel)
{
    DrawingContext& c = Drawing();
    StripSink sink(c, placement);
    Turtle turtle(c, system, sink);
    turtle.RunInView(view, maxLevel);
    return turtle.Stats();
}

TurtleBounds MeasureLSystemInView(const LSystem& system, const TurtleView& view, int maxLevel,
                                  TurtleStats* stats)
{
    BoundsSink sink;
    Turtle turtle(Drawing(), system, sink);
    turtle.RunInView(view, maxLevel);
    if (stats)
        *stats = turtle.Stats();
    return sink.Bounds();
}

double LSystemReach(const LSystem& system, int maxLevel)
{
    DrawingContext& c = Drawing();
    const auto summary =
        SummaryFor(c, system, c.State.AngleOffset, std::clamp(maxLevel, 0, MaxRewritings));
    const ExpansionSummary e = summary->OfCommands(system.Axiom, summary->ViewLevels(), false);
    return e.Usable ? e.Radius * RadiusSlack : HUGE_VAL;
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
