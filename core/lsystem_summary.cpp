// The summaries are folded over a rule's commands as the turtle would walk
// them, with every ruled character taken from the level below: its change of
// state composed onto the fold's, its radius added to the distance it starts
// at. '[' and ']' save and restore the fold's state, just as the turtle's.
//
// A radius so summed up is loose: each level adds the distance to a part's
// start to the part's own radius, and the slack grows with the levels (about
// √5 × the distance from start to end for Hilbert's curve, where √2 holds).
// So the radius is also worked out by walking the rule a few levels further
// down, as far as a few hundred characters allow, with the summaries taken
// only below that; the smaller of the two is kept. A tighter radius lets the
// walk stop rewriting a level earlier at the pixel: a quarter of the segments
// for Hilbert's curve.
//
// A symbol whose rules are alternatives chosen by chance expands differently
// at every occurrence. Its summary is folded over each alternative and the
// folds merged: the radius, the nesting and the step's range are the widest
// of any, it draws if any draws; and the change of state is the one all of
// them make, exactly, or else there is none to apply and the summary is not
// usable (every such expansion is walked). Alternatives that differ only
// within brackets, as the branches of a plant do, make the same change.

#include "lsystem_summary.h"

#include "lsystem_count.h"

#include <algorithm>

// The fold's state: the turtle's, in the frame of the expansion's start.
struct LSystemSummary::Place {
    double X = 0.0;
    double Y = 0.0;
    double Heading = 0.0;
    double Scale = 1.0;
    bool Swapped = false;
    bool SetsColor = false;
    int Color = 0;
};

namespace {

using Frame = LSystemSummary::Place;

// Characters walked for a tighter radius, at most, per expansion.
constexpr std::uint64_t ReachBudget = 400;
constexpr int DeepestReach = 12;

// Moves the fold's state across `e`.
void Advance(Frame& f, const ExpansionSummary& e)
{
    double cx = 1.0;
    double cy = 0.0;
    TurtleDirection(f.Heading, cx, cy);
    f.X += f.Scale * (e.Dx * cx - e.Dy * cy);
    f.Y += f.Scale * (e.Dx * cy + e.Dy * cx);
    f.Heading = NormalizedDegrees(f.Heading + e.Turn);
    f.Scale *= e.Scale;
    f.Swapped = f.Swapped != e.TogglesSwap;
    if (e.SetsColor) {
        f.SetsColor = true;
        f.Color = e.Color;
    } else {
        f.Color = (f.Color + e.Color) % LSystemPaletteSize;
    }
}

// Appends `e`, entered in state `f`, to the fold.
void Compose(ExpansionSummary& out, Frame& f, int nesting, const ExpansionSummary& e)
{
    if (!e.Usable) {
        out.Usable = false;
        return;
    }
    if (e.Draws) {
        out.Radius = std::max(out.Radius, std::hypot(f.X, f.Y) + f.Scale * e.Radius);
        out.Draws = true;
    }
    out.DrawsAlways = out.DrawsAlways || e.DrawsAlways;
    out.ScaleMin = std::min(out.ScaleMin, f.Scale * e.ScaleMin);
    out.ScaleMax = std::max(out.ScaleMax, f.Scale * e.ScaleMax);
    out.Nesting = std::max(out.Nesting, nesting + e.Nesting);
    Advance(f, e);
}

// Whether two summaries leave the turtle in the same state.
bool SameChange(const ExpansionSummary& a, const ExpansionSummary& b)
{
    return a.Dx == b.Dx && a.Dy == b.Dy && a.Turn == b.Turn && a.Scale == b.Scale &&
           a.TogglesSwap == b.TogglesSwap && a.SetsColor == b.SetsColor && a.Color == b.Color;
}

// The summary of a symbol of alternatives: `e` merged into `into`.
void Merge(ExpansionSummary& into, const ExpansionSummary& e)
{
    into.Usable = into.Usable && e.Usable && SameChange(into, e);
    into.Radius = std::max(into.Radius, e.Radius);
    into.ScaleMin = std::min(into.ScaleMin, e.ScaleMin);
    into.ScaleMax = std::max(into.ScaleMax, e.ScaleMax);
    into.Nesting = std::max(into.Nesting, e.Nesting);
    into.Draws = into.Draws || e.Draws;
    into.DrawsAlways = into.DrawsAlways && e.DrawsAlways;
}

bool Finite(const ExpansionSummary& e)
{
    return std::isfinite(e.Dx) && std::isfinite(e.Dy) && std::isfinite(e.Radius) &&
           std::isfinite(e.Scale) && e.Scale > 0.0 && !std::isnan(e.ScaleMin) &&
           !std::isnan(e.ScaleMax);
}

} // namespace

LSystemSummary::LSystemSummary(const LSystem& system, double angleOffset, int maxLevel)
    : system_(system), offset_(angleOffset), maxLevel_(std::clamp(maxLevel, 0, MaxRewritings)),
      rules_(system.Rules.size()), turn_(system.TurnDegrees()),
      halfTurn_(static_cast<double>(system.AngleDivisor / 2) * system.TurnDegrees())
{
    const auto levels = static_cast<std::size_t>(maxLevel_) + 1;
    table_.resize(levels * rules_ * 2);
    work_.assign(levels * rules_, 1.0);
    commandWork_.assign(levels, 1.0);
    // How many levels below its own each rule is walked for its radius: the
    // characters of k levels, counted as CountCommands does, within budget.
    reachDepth_.assign(rules_, 0);
    {
        std::vector<std::uint64_t> cost(rules_, 0);
        std::vector<std::uint64_t> next(rules_, 0);
        for (std::size_t r = 0; r < rules_; ++r)
            cost[r] = system.Rules[r].size();
        for (int k = 1; k <= DeepestReach; ++k) {
            for (std::size_t r = 0; r < rules_; ++r) {
                std::uint64_t sum = 0;
                for (const TurtleCommand& c : system.Rules[r])
                    sum += system.HasRule(c.Symbol) ? cost[system.RuleIndex[c.Symbol]] : 1;
                next[r] = std::min(sum, ReachBudget + 1);
                if (next[r] <= ReachBudget)
                    reachDepth_[r] = k;
            }
            cost.swap(next);
        }
        for (std::size_t r = 0; r < rules_; ++r)
            if (system.ByChance(static_cast<std::uint8_t>(r)))
                reachDepth_[r] = 0;
    }
    bool chanceUsable = true;
    int chanceLevels = 0;
    for (int n = 1; n <= maxLevel_; ++n) {
        double most = 0.0;
        for (std::size_t r = 0; r < rules_; ++r) {
            const CommandString& rule = system.Rules[r];
            const auto index = static_cast<std::uint8_t>(r);
            const bool byChance = system.ByChance(index);
            for (const bool swapped : {false, true}) {
                if (byChance) {
                    const std::vector<CommandString>& alternatives = system.Chances[r].Alternatives;
                    ExpansionSummary e = OfCommands(alternatives.front(), n - 1, swapped);
                    for (std::size_t k = 1; k < alternatives.size(); ++k)
                        Merge(e, OfCommands(alternatives[k], n - 1, swapped));
                    chanceUsable = chanceUsable && e.Usable;
                    table_[Index(index, n) * 2 + (swapped ? 1 : 0)] = e;
                    continue;
                }
                ExpansionSummary e = OfCommands(rule, n - 1, swapped);
                if (e.Usable && e.Draws && reachDepth_[r] > 0 && n > 1) {
                    Frame at;
                    at.Swapped = swapped;
                    std::vector<Frame> saved;
                    double reach = std::hypot(e.Dx, e.Dy);
                    Reach(rule, n - 1, reachDepth_[r], at, saved, reach);
                    if (std::isfinite(reach))
                        e.Radius = std::min(e.Radius, reach);
                }
                table_[Index(index, n) * 2 + (swapped ? 1 : 0)] = e;
            }
            // A symbol of alternatives: the mean of their work.
            const auto workOf = [&](const CommandString& commands) {
                double sum = 0.0;
                for (const TurtleCommand& c : commands)
                    sum += system.HasRule(c.Symbol) ? Work(system.RuleIndex[c.Symbol], n - 1)
                                                    : CommandWork(n - 1);
                return sum;
            };
            double work = 0.0;
            if (byChance) {
                const std::vector<CommandString>& alternatives = system.Chances[r].Alternatives;
                for (const CommandString& alternative : alternatives)
                    work += workOf(alternative);
                work /= static_cast<double>(alternatives.size());
            } else {
                work = workOf(rule);
            }
            work_[Index(index, n)] = work;
            most = std::max(most, work);
        }
        // Each level in a unit of its own, so that nothing overflows.
        const double unit = most > 0.0 ? most : 1.0;
        for (std::size_t r = 0; r < rules_; ++r)
            work_[Index(static_cast<std::uint8_t>(r), n)] /= unit;
        commandWork_[static_cast<std::size_t>(n)] =
            commandWork_[static_cast<std::size_t>(n) - 1] / unit;
        if (chanceUsable)
            chanceLevels = n;
    }
    viewLevels_ = maxLevel_;
    if (system.HasChance())
        viewLevels_ = std::max(chanceLevels, std::min(system.DeepestDepth, maxLevel_));
}

void LSystemSummary::Reach(const CommandString& commands, int n, int depth, Place& at,
                           std::vector<Place>& saved, double& radius) const
{
    for (const TurtleCommand& c : commands) {
        if (c.Op == TurtleOp::Push) {
            saved.push_back(at);
            continue;
        }
        if (c.Op == TurtleOp::Pop) {
            if (saved.empty()) {
                radius = HUGE_VAL; // not reached: the summary would not be usable
                return;
            }
            at = saved.back();
            saved.pop_back();
            continue;
        }
        const bool rewritten = n > 0 && system_.HasRule(c.Symbol);
        if (rewritten && depth > 0 && !system_.ByChance(system_.RuleIndex[c.Symbol])) {
            Reach(system_.Rule(c.Symbol), n - 1, depth - 1, at, saved, radius);
            continue;
        }
        const ExpansionSummary e =
            rewritten ? Of(system_.RuleIndex[c.Symbol], n, at.Swapped) : OfCommand(c, at.Swapped);
        if (e.Draws)
            radius = std::max(radius, std::hypot(at.X, at.Y) + at.Scale * e.Radius);
        Advance(at, e);
    }
}

ExpansionSummary LSystemSummary::OfCommand(const TurtleCommand& c, bool swapped) const
{
    const double sign = swapped ? -1.0 : 1.0;
    ExpansionSummary e;
    switch (c.Op) {
    case TurtleOp::Variable: break;
    case TurtleOp::Draw:
        e.Dx = 1.0;
        e.Radius = 1.0;
        e.Draws = true;
        e.DrawsAlways = true;
        break;
    case TurtleOp::Move: e.Dx = 1.0; break;
    case TurtleOp::TurnLeft: e.Turn = NormalizedDegrees(sign * (turn_ + offset_)); break;
    case TurtleOp::TurnRight: e.Turn = NormalizedDegrees(-sign * (turn_ + offset_)); break;
    case TurtleOp::TurnLeftBy: e.Turn = NormalizedDegrees(sign * c.Value); break;
    case TurtleOp::TurnRightBy: e.Turn = NormalizedDegrees(-sign * c.Value); break;
    case TurtleOp::TurnAround: e.Turn = NormalizedDegrees(halfTurn_); break;
    case TurtleOp::SwapTurns: e.TogglesSwap = true; break;
    case TurtleOp::Push:
    case TurtleOp::Pop: e.Usable = false; break; // a bracket alone never balances
    case TurtleOp::ScaleStep:
        e.Scale = c.Value;
        e.ScaleMin = std::min(1.0, c.Value);
        e.ScaleMax = std::max(1.0, c.Value);
        break;
    case TurtleOp::SetColor:
        e.SetsColor = true;
        e.Color = static_cast<std::uint8_t>(c.Value);
        break;
    case TurtleOp::ColorDown:
        e.Color = static_cast<std::uint8_t>((LSystemPaletteSize - static_cast<int>(c.Value)) %
                                            LSystemPaletteSize);
        break;
    case TurtleOp::ColorUp: e.Color = static_cast<std::uint8_t>(c.Value); break;
    }
    return e;
}

ExpansionSummary LSystemSummary::OfCommands(const CommandString& commands, int n,
                                            bool swapped) const
{
    ExpansionSummary out;
    Frame f;
    f.Swapped = swapped;
    std::vector<Frame> saved;
    for (const TurtleCommand& c : commands) {
        if (c.Op == TurtleOp::Push) {
            saved.push_back(f);
            out.Nesting = std::max(out.Nesting, static_cast<int>(saved.size()));
            continue;
        }
        if (c.Op == TurtleOp::Pop) {
            if (saved.empty()) {
                out.Usable = false; // restores what was saved before the expansion
                break;
            }
            f = saved.back();
            saved.pop_back();
            continue;
        }
        const bool rewritten = n > 0 && system_.HasRule(c.Symbol);
        const auto nesting = static_cast<int>(saved.size());
        if (rewritten)
            Compose(out, f, nesting, Of(system_.RuleIndex[c.Symbol], n, f.Swapped));
        else
            Compose(out, f, nesting, OfCommand(c, f.Swapped));
        if (!out.Usable)
            break;
    }
    if (!saved.empty())
        out.Usable = false; // a '[' left open
    out.Dx = f.X;
    out.Dy = f.Y;
    out.Turn = f.Heading;
    out.Scale = f.Scale;
    out.TogglesSwap = f.Swapped != swapped;
    out.SetsColor = f.SetsColor;
    out.Color = static_cast<std::uint8_t>(f.Color);
    if (out.Draws)
        out.Radius = std::max(out.Radius, std::hypot(f.X, f.Y));
    if (!Finite(out))
        out.Usable = false;
    return out;
}
