// The counts follow the drawing's recursion level by level: a character with
// a rule, read k levels above the leaves, costs what its rule's characters
// cost k - 1 levels above them; at the leaves every character is read as a
// command. Each rule is summed up once as a constant plus multiples of the
// ruled characters it holds, so a level costs one pass over those sums.
//
// A symbol whose rules are alternatives chosen by chance costs the most any
// of them costs: the counts are then the largest of any variant's drawing,
// as the limits need (every occurrence chooses on its own, so some variant
// takes the costliest alternative everywhere).

#include "lsystem_count.h"

#include <algorithm>
#include <utility>

namespace {

std::uint64_t Add(std::uint64_t a, std::uint64_t b)
{
    return a > SaturatedCount - b ? SaturatedCount : a + b;
}

std::uint64_t Multiply(std::uint64_t a, std::uint64_t b)
{
    if (a == 0 || b == 0)
        return 0;
    return a > SaturatedCount / b ? SaturatedCount : a * b;
}

enum class Measure { Commands, Segments };

// What one character read as a command adds.
std::uint64_t LeafCost(TurtleOp op, Measure measure)
{
    return measure == Measure::Commands ? 1 : (op == TurtleOp::Draw ? 1 : 0);
}

// What reading a character that is rewritten adds, beside its rule's cost.
std::uint64_t RewriteCost(Measure measure) { return measure == Measure::Commands ? 1 : 0; }

struct Term {
    unsigned char Symbol;
    std::uint64_t Times;
};

// Constant + Σ Times × value(Symbol) over the ruled characters.
struct Sum {
    std::uint64_t Constant = 0;
    std::vector<Term> Terms;
};

class Counter {
public:
    Counter(const LSystem& system, Measure measure) : system_(system)
    {
        for (int s = 0; s < 256; ++s) {
            const auto symbol = static_cast<unsigned char>(s);
            if (!system.HasRule(symbol))
                continue;
            ruled_.push_back(symbol);
            const std::uint8_t index = system.RuleIndex[symbol];
            const auto add = [&](const CommandString& rule) {
                Sum sum = Collect(rule, measure);
                sum.Constant = Add(sum.Constant, RewriteCost(measure));
                sums_[symbol].push_back(std::move(sum));
            };
            if (system.ByChance(index))
                for (const CommandString& rule : system.Chances[index].Alternatives)
                    add(rule);
            else
                add(system.Rules[index]);
            // A ruled character at the leaves is read as the command it is.
            const bool draws = symbol == 'f' || symbol == 'd';
            values_[symbol] = LeafCost(draws ? TurtleOp::Draw : TurtleOp::Variable, measure);
        }
        axiom_ = Collect(system.Axiom, measure);
    }

    // One level more above the leaves.
    void Step()
    {
        next_.clear();
        for (const unsigned char symbol : ruled_) {
            std::uint64_t most = 0;
            for (const Sum& sum : sums_[symbol])
                most = std::max(most, Evaluate(sum));
            next_.push_back(most);
        }
        for (std::size_t i = 0; i < ruled_.size(); ++i)
            values_[ruled_[i]] = next_[i];
    }

    std::uint64_t Total() const { return Evaluate(axiom_); }

    // The values of the ruled characters, the only ones that change.
    std::vector<std::uint64_t> Values() const
    {
        std::vector<std::uint64_t> v;
        for (const unsigned char symbol : ruled_)
            v.push_back(values_[symbol]);
        return v;
    }

private:
    Sum Collect(const CommandString& commands, Measure measure) const
    {
        std::array<std::uint64_t, 256> times{};
        Sum sum;
        for (const TurtleCommand& c : commands) {
            if (system_.HasRule(c.Symbol))
                ++times[c.Symbol];
            else
                sum.Constant = Add(sum.Constant, LeafCost(c.Op, measure));
        }
        for (int s = 0; s < 256; ++s)
            if (times[s] != 0)
                sum.Terms.push_back({static_cast<unsigned char>(s), times[s]});
        return sum;
    }

    std::uint64_t Evaluate(const Sum& sum) const
    {
        std::uint64_t total = sum.Constant;
        for (const Term& t : sum.Terms)
            total = Add(total, Multiply(t.Times, values_[t.Symbol]));
        return total;
    }

    const LSystem& system_;
    std::vector<unsigned char> ruled_;
    std::vector<std::uint64_t> next_;
    std::array<std::vector<Sum>, 256> sums_; // by symbol: its rule, or its alternatives
    std::array<std::uint64_t, 256> values_{};
    Sum axiom_;
};

std::uint64_t Count(const LSystem& system, int depth, Measure measure)
{
    Counter counter(system, measure);
    const int levels = std::clamp(depth, 0, MaxRewritings);
    for (int k = 0; k < levels; ++k)
        counter.Step();
    return counter.Total();
}

} // namespace

std::uint64_t CountCommands(const LSystem& system, int depth)
{
    return Count(system, depth, Measure::Commands);
}

std::uint64_t CountSegments(const LSystem& system, int depth)
{
    return Count(system, depth, Measure::Segments);
}

// Level by level; but once every ruled character's count grows by the same
// amount as one level before, it grows by that amount at every level after
// (the differences are rewritten by the same rules), and the total with it:
// the deepest depth then follows by division, so that the systems that grow
// slowly do not cost a thousand levels each. Not so where alternatives are
// chosen by chance: the costliest of them may change from one level to the
// next, and every level is counted.
int DeepestDepthWithin(const LSystem& system, std::uint64_t limit)
{
    Counter counter(system, Measure::Commands);
    const bool chance = system.HasChance();
    std::vector<std::uint64_t> before = counter.Values();
    std::vector<std::uint64_t> growth;
    std::uint64_t total = counter.Total();
    for (int depth = 1; depth <= MaxRewritings; ++depth) {
        counter.Step();
        const std::uint64_t next = counter.Total();
        if (next > limit)
            return depth - 1;
        const std::vector<std::uint64_t> now = counter.Values();
        const bool exact =
            std::ranges::none_of(now, [](std::uint64_t v) { return v == SaturatedCount; });
        std::vector<std::uint64_t> step(now.size());
        for (std::size_t i = 0; i < now.size(); ++i)
            step[i] = now[i] - before[i]; // counts never fall from one level to the next
        if (exact && !chance && depth >= 2 && step == growth) {
            const std::uint64_t increase = next - total;
            if (increase == 0)
                return MaxRewritings;
            const std::uint64_t more = (limit - next) / increase;
            return static_cast<int>(
                std::min<std::uint64_t>(static_cast<std::uint64_t>(MaxRewritings),
                                        static_cast<std::uint64_t>(depth) + more));
        }
        before = now;
        growth = std::move(step);
        total = next;
    }
    return MaxRewritings;
}
