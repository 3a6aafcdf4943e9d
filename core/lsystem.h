// L-systems as the classic `.l` files write them: a file of named systems,
// each an angle, an axiom and rewriting rules, read into commands for the
// turtle. Standard library only.
//
//   Name {            ; the brace may also stand on the next line
//     Angle 6         ; + and - turn by 360/6 degrees; "angle=6" too
//     Axiom F--F--F
//     F=F+F--F+F      ; a second rule for F continues this one
//   }
//
//   Weed {            ; rules with weights: alternatives, chosen by chance
//     Angle 16
//     Axiom F
//     F(2)=F[+F]F     ; with probability 2 / (2 + 1)
//     F(1)=F[-F]F     ; a weight of 0 is never chosen
//   }
//
// Which alternative an occurrence of a symbol takes follows from the drawing's
// variation code and the occurrence's place (core/variation.h,
// docs/variations.md): LSystem::Rewriting.
//
// Everything is case-insensitive and ';' starts a comment. A faulty system is
// reported with its file, line and column and skipped; the others load.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ---- Commands -----------------------------------------------------------------

enum class TurtleOp : std::uint8_t {
    Variable,    // any other character: draws nothing, rewritten by its rule
    Draw,        // F D: one step forward, drawing
    Move,        // G M: one step forward, not drawing
    TurnLeft,    // +  by the angle (and the bar's offset)
    TurnRight,   // -  by the angle (and the bar's offset)
    TurnLeftBy,  // \x  by x degrees
    TurnRightBy, // /x  by x degrees
    TurnAround,  // |   by N div 2 steps of the angle
    SwapTurns,   // !   swaps + with - and \ with /
    Push,        // [   saves position, heading, step, the ! state and colour
    Pop,         // ]   restores them
    ScaleStep,   // @x  multiplies the step length by x
    SetColor,    // Cn  colour n of the palette
    ColorDown,   // <n  n colours back
    ColorUp,     // >n  n colours on
};

struct TurtleCommand {
    TurtleOp Op;
    unsigned char Symbol; // the character, lower case: selects the rule
    double Value;         // degrees, step factor, or colour number or step (0..15)
};

using CommandString = std::vector<TurtleCommand>;

// Colours of the palette that Cn, <n and >n choose from; the turtle starts at 0.
inline constexpr int LSystemPaletteSize = 16;

// ---- Systems and files ------------------------------------------------------------

// Where something stands in a file: 1-based line and column (in characters).
struct SourcePosition {
    int Line = 0;
    int Column = 0;
};

// The alternatives of a symbol with two or more weighted rules of weight
// above 0, in the order of the file (those of weight 0 are left out, as they
// are never chosen): alternative k is taken where the key's fraction of
// Total falls below Bounds[k], the weights summed up to k.
struct RuleChance {
    std::vector<CommandString> Alternatives;
    std::vector<double> Weights;
    std::vector<double> Bounds;
    double Total = 0.0;

    // The alternative the occurrence of this key takes.
    std::size_t Choose(std::uint64_t key) const;
};

struct LSystem {
    std::string Name;     // as written
    SourcePosition Where; // of the name
    int AngleDivisor = 0; // N: + and - turn by 360 / N degrees
    CommandString Axiom;
    // Rules by character: an index into Rules, or NoRule. Rules are for
    // ASCII characters only, so an index fits a byte.
    static constexpr std::uint8_t NoRule = 0xFF;
    std::array<std::uint8_t, 256> RuleIndex{};
    std::vector<CommandString> Rules;
    // By rule index, for the symbols whose rules are alternatives chosen by
    // chance: Rules holds their first. Shorter than Rules, or an entry with
    // no alternatives, for a symbol of one rule; a symbol whose weighted
    // rules leave one alternative above weight 0 has that one as its rule.
    std::vector<RuleChance> Chances;
    // The deepest number of rewritings whose drawing stays within
    // MaxCommandsPerDrawing (lsystem_count.h); at least 1.
    int DeepestDepth = 1;

    double TurnDegrees() const { return 360.0 / AngleDivisor; }
    bool HasRule(unsigned char symbol) const { return RuleIndex[symbol] != NoRule; }
    const CommandString& Rule(unsigned char symbol) const { return Rules[RuleIndex[symbol]]; }

    // Whether the rule of this index is chosen by chance.
    bool ByChance(std::uint8_t rule) const
    {
        return rule < Chances.size() && !Chances[rule].Alternatives.empty();
    }
    // Whether any rule is: the drawing then depends on the variation code.
    bool HasChance() const;
    // What the occurrence of a symbol of this rule index whose key is `key`
    // (core/variation.h: OccurrenceKey) is rewritten to.
    const CommandString& Rewriting(std::uint8_t rule, std::uint64_t key) const
    {
        return ByChance(rule) ? Chances[rule].Alternatives[Chances[rule].Choose(key)] : Rules[rule];
    }
};

// One fault: the file, where in it, the system it spoils (empty for the
// file as a whole) and what is wrong.
struct LSystemError {
    std::string File;
    SourcePosition Where; // line 0: no particular place
    std::string System;
    std::string Message;

    // "FILE:LINE:COLUMN: system 'NAME': MESSAGE", the parts that are known;
    // what came from the file or the command line made printable
    // (core/message_text.h).
    std::string Text() const;
};

// A block of the text as the reading found it, good or faulty: a name with
// its '{', a '{' with no name, or a name with no '{' after it.
struct LSystemBlock {
    std::string Name;     // as written; empty for a '{' with no name
    SourcePosition Where; // of the name, or of the lone '{'
    int System = -1;      // its index in Systems if it is good
    int Error = -1;       // else the index in Errors of its first fault
};

struct LSystemFile {
    std::string File;             // the name used in the messages
    std::vector<LSystem> Systems; // the good ones, in the order of the file
    std::vector<LSystemError> Errors;
    std::vector<LSystemBlock> Blocks; // every block, in the order of the file

    // The system of that name, letter case ignored; nullptr if there is none.
    const LSystem* Find(std::string_view name) const;
    // Every error's Text(), one a line.
    std::string ErrorText() const;
};

// Files larger than this are refused unread.
inline constexpr std::size_t MaxLSystemFileBytes = std::size_t{1} << 20;
// Deepest nesting of '[' within one axiom or rule.
inline constexpr int MaxBracketNesting = 256;

// Reads every system of the text; fileName is only used in the messages.
LSystemFile ParseLSystems(std::string_view text, std::string fileName);

// Reads the file and parses it. A file that cannot be read, is larger than
// MaxLSystemFileBytes or is not text gives one error and no systems.
LSystemFile ReadLSystemFile(const std::string& path);

// The error for a name that is not among the file's good systems.
LSystemError NameNotInFile(const LSystemFile& file, std::string_view name);

// The block a text cursor on that line (1-based) stands for: the one it is
// in, or else the nearest one above it, or the first if none is above;
// nullptr if the text has no block.
const LSystemBlock* BlockAtLine(const LSystemFile& file, int line);

// Letter case of ASCII ignored, as everywhere in the files.
bool SameName(std::string_view a, std::string_view b);
