// Reading `.l` files.
//
//   Words       the text cut into words with their line and column
//   Commands    an axiom's or rule's text into turtle commands
//   Parser      blocks, statements, the checks of a finished system
//   Files       reading with its limits, names

#include "lsystem.h"
#include "lsystem_count.h"
#include "core/message_text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <utility>

namespace {

// ---- Words ----------------------------------------------------------------------

struct Word {
    // A view into the text being parsed, not a copy: a word is valid only while that text lives.
    std::string_view Text;
    SourcePosition Where;
};

bool IsBlank(unsigned char c)
{
    // 0x1A: the end-of-file mark some old files carry.
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == 0x1A;
}

// In UTF-8 every byte of a character after its first has the form 10xxxxxx. Leaving these out
// makes a column count characters, not bytes.
bool IsContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

// The column of the byte at `index` of a word, counting characters.
int ColumnAt(const Word& w, std::size_t index)
{
    // For a word "é=F" at column 5, index 2 is the '=' and gives column 6, as the two bytes of é
    // count once. An index past the end gives the column just after the word.
    int column = w.Where.Column;
    for (std::size_t i = 0; i < index && i < w.Text.size(); ++i)
        if (!IsContinuationByte(static_cast<unsigned char>(w.Text[i])))
            ++column;
    return column;
}

// Words are runs of anything but blanks, line ends, braces and comments;
// each brace is a word of its own.
std::vector<Word> SplitWords(std::string_view text)
{
    std::vector<Word> words;
    int line = 1;
    int column = 1;
    std::size_t i = 0;
    // Skipped without moving the column, so the first visible character is still at column 1.
    if (text.starts_with("\xEF\xBB\xBF")) // a byte-order mark
        i = 3;
    // Names exactly the characters that the other branches below handle. A word therefore ends
    // where another branch takes over, and every pass of the loop moves forward.
    const auto isBreak = [](unsigned char c) {
        return IsBlank(c) || c == '\n' || c == '\r' || c == ';' || c == '{' || c == '}';
    };
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\r') {
            ++line;
            column = 1;
            // CR LF counts as one line end, and so does a CR or an LF alone; otherwise the line
            // numbers in messages would double for files with CR LF.
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        } else if (c == ';') {
            // Stops before the line end, which the next pass counts. The column need not advance,
            // as nothing else can follow on this line.
            while (i < text.size() && text[i] != '\n' && text[i] != '\r')
                ++i;
        } else if (IsBlank(c)) {
            ++column;
            ++i;
        } else if (c == '{' || c == '}') {
            words.push_back({text.substr(i, 1), {line, column}});
            ++column;
            ++i;
        } else {
            const std::size_t start = i;
            const int startColumn = column;
            while (i < text.size() && !isBreak(static_cast<unsigned char>(text[i]))) {
                if (!IsContinuationByte(static_cast<unsigned char>(text[i])))
                    ++column;
                ++i;
            }
            words.push_back({text.substr(start, i - start), {line, startColumn}});
        }
    }
    return words;
}

// ---- Commands -----------------------------------------------------------------------

struct Fault {
    SourcePosition Where;
    std::string Message;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits with at most one point among them, at least one digit: "2", "1.5",
// ".5", "5.". Returns the length, 0 if there is no number here.
std::size_t DecimalLength(std::string_view s)
{
    // Takes neither sign nor exponent: "1e5" has length 1, so in a command string the 'e' after
    // the number stays a variable. "1.2.3" has length 3 and "." has length 0.
    std::size_t i = 0;
    bool digit = false;
    while (i < s.size() && IsDigit(s[i])) {
        ++i;
        digit = true;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) {
            ++i;
            digit = true;
        }
    }
    return digit ? i : 0;
}

std::optional<double> ParseDecimal(std::string_view s)
{
    double value = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The number must take up the whole of `s`. from_chars would also accept exponents, "inf" and
    // "nan", so the callers first measure the text with DecimalLength. A number out of a double's
    // range gives no value.
    if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// An axiom or rule: the commands with the place each came from.
struct CommandText {
    // Commands[i] came from Where[i]: the two grow together in Compile, and CheckBrackets relies
    // on the shared index to place its messages.
    CommandString Commands;
    std::vector<SourcePosition> Where;
    SourcePosition Head; // of a rule: where its (first) line begins
};

bool IsCommandCharacter(char c)
{
    // These characters can have no rule of their own. F, D, G and M are left out on purpose: they
    // are commands too, but ReadRule lets them be rewritten.
    switch (AsciiLower(c)) {
    case '+':
    case '-':
    case '/':
    case '\\':
    case '@':
    case '|':
    case '!':
    case 'c':
    case '<':
    case '>':
    case '[':
    case ']': return true;
    default: return false;
    }
}

// Appends the commands of `text`, which is `word` from byte `from` on.
std::optional<Fault> Compile(const Word& word, std::size_t from, CommandText& out)
{
    // Appends to what `out` already holds, which is how a second line continues a rule. After a
    // fault the commands read so far stay in `out`, but the caller then gives up the whole block.
    // Brackets are not checked here, because a pair may open on one line and close on the next;
    // Finish does that.
    const std::string_view text = word.Text;
    std::size_t i = from;
    // Moves only forward, together with `i`, so that the columns of a long word cost one pass over
    // it in total and not a recount from its start for each command.
    std::size_t counted = from; // the column is known up to this byte
    int column = ColumnAt(word, from);
    while (i < text.size()) {
        const char c = AsciiLower(text[i]);
        for (; counted < i; ++counted)
            if (!IsContinuationByte(static_cast<unsigned char>(text[counted])))
                ++column;
        const SourcePosition where{word.Where.Line, column};
        // The lower-case character is kept as the symbol even where the command gets a meaning
        // below, since rules are looked up by symbol: an F may both draw and be rewritten.
        TurtleCommand command{TurtleOp::Variable, static_cast<unsigned char>(c), 0.0};
        ++i;
        switch (c) {
        case 'f':
        case 'd': command.Op = TurtleOp::Draw; break;
        case 'g':
        case 'm': command.Op = TurtleOp::Move; break;
        case '+': command.Op = TurtleOp::TurnLeft; break;
        case '-': command.Op = TurtleOp::TurnRight; break;
        case '|': command.Op = TurtleOp::TurnAround; break;
        case '!': command.Op = TurtleOp::SwapTurns; break;
        case '[': command.Op = TurtleOp::Push; break;
        case ']': command.Op = TurtleOp::Pop; break;
        case '\\':
        case '/': {
            command.Op = c == '\\' ? TurtleOp::TurnLeftBy : TurtleOp::TurnRightBy;
            // The minus sign is taken here because DecimalLength knows digits and a point only.
            // "/-22.5" has sign 1 and length 4, and gives a right turn by -22.5 degrees.
            const std::size_t sign = i < text.size() && text[i] == '-' ? 1 : 0;
            const std::size_t length = DecimalLength(text.substr(i + sign));
            const auto value =
                length == 0 ? std::nullopt : ParseDecimal(text.substr(i, sign + length));
            if (!value)
                return Fault{where, std::string("malformed number after '") + c +
                                        "': it takes degrees, e.g. " + c + "30 or " + c + "22.5"};
            command.Value = *value;
            i += sign + length;
            break;
        }
        case '@': {
            command.Op = TurtleOp::ScaleStep;
            bool invert = false;
            bool root = false;
            bool repeated = false;
            while (i < text.size() && (AsciiLower(text[i]) == 'i' || AsciiLower(text[i]) == 'q')) {
                // Picks the flag of this letter, so that one test finds a letter given twice:
                // "@II2" is refused. Either order is accepted, and "@QI2" means the same as
                // "@IQ2": the root of 2 is 1.414, its inverse 0.707.
                bool& flag = AsciiLower(text[i]) == 'i' ? invert : root;
                repeated = repeated || flag;
                flag = true;
                ++i;
            }
            const std::size_t length = DecimalLength(text.substr(i));
            const auto value = length == 0 ? std::nullopt : ParseDecimal(text.substr(i, length));
            if (repeated || !value || *value <= 0.0)
                return Fault{where, "malformed number after '@': it takes a positive factor, "
                                    "e.g. @.5, @1.5, @I3 (1/3), @Q2 (square root), @IQ2"};
            double factor = *value;
            if (root)
                factor = std::sqrt(factor);
            if (invert)
                factor = 1.0 / factor;
            // Checked again after the arithmetic, since the inverse of a tiny factor can overflow
            // to infinity although the factor itself was finite and above 0.
            if (!std::isfinite(factor) || factor <= 0.0)
                return Fault{where, "the factor after '@' is out of range"};
            command.Value = factor;
            i += length;
            break;
        }
        case 'c':
        case '<':
        case '>': {
            command.Op = c == 'c' ? TurtleOp::SetColor
                                  : (c == '<' ? TurtleOp::ColorDown : TurtleOp::ColorUp);
            std::size_t length = 0;
            while (i + length < text.size() && IsDigit(text[i + length]))
                ++length;
            // 64 bits wide, and a number with too many digits for that is a fault, not cut short.
            std::uint64_t number = 0;
            const auto [end, ec] =
                std::from_chars(text.data() + i, text.data() + i + length, number);
            if (length == 0 || ec != std::errc{})
                return Fault{where, std::string("malformed number after '") + c +
                                        "': it takes a whole number of colours, e.g. " + c + "2"};
            // Colours go round the palette, so whole rounds are dropped: a number equal to
            // LSystemPaletteSize becomes 0, and one more than it becomes 1.
            command.Value = static_cast<double>(number % LSystemPaletteSize);
            i += length;
            break;
        }
        default: break; // a variable: rewritten by its rule if it has one
        }
        out.Commands.push_back(command);
        out.Where.push_back(where);
    }
    return std::nullopt;
}

// Every ']' closes an earlier '[' of the same text, and every '[' is closed.
std::optional<Fault> CheckBrackets(const CommandText& text)
{
    // The places of the '[' still open, innermost last. As the axiom and each rule are balanced by
    // themselves, putting a rule in place of a character keeps the whole string balanced at any
    // depth.
    std::vector<SourcePosition> open;
    for (std::size_t i = 0; i < text.Commands.size(); ++i) {
        if (text.Commands[i].Op == TurtleOp::Push) {
            // Tested before the push: exactly MaxBracketNesting open brackets are allowed, and the
            // next one is the fault. The limit is on one text as written, not on the nesting that
            // rewriting builds up.
            if (open.size() == static_cast<std::size_t>(MaxBracketNesting))
                return Fault{text.Where[i],
                             "'[' nested more than " + std::to_string(MaxBracketNesting) + " deep"};
            open.push_back(text.Where[i]);
        } else if (text.Commands[i].Op == TurtleOp::Pop) {
            if (open.empty())
                return Fault{text.Where[i], "unbalanced ']': no '[' before it to close"};
            open.pop_back();
        }
    }
    // Reports the innermost bracket left open: for "[F[F" that is the second one.
    if (!open.empty())
        return Fault{open.back(), "'[' is never closed"};
    return std::nullopt;
}

std::string At(const SourcePosition& p) { return "line " + std::to_string(p.Line); }

// ---- Parser -----------------------------------------------------------------------------

bool IsNameCharacter(unsigned char c)
{
    // Bytes from 0x80 up are let through, so that names in UTF-8 pass; ReadBlock also holds the
    // name against Printable.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(static_cast<char>(c)) ||
           c == '&' || c == '-' || c == '_' || c == '.' || c >= 0x80;
}

// The weighted rules of one symbol, while its block is read.
struct WeightedRules {
    SourcePosition Where; // of the first
    // Weights[k] belongs to Alternatives[k], in the order of the lines. Weights of 0 are still
    // kept here; Finish leaves them out.
    std::vector<double> Weights;
    std::vector<CommandText> Alternatives;
};

// A system while its block is read.
struct Block {
    LSystem System;
    // The place reported when the '}' is missing, as the end of the file would not tell which
    // system was left open.
    SourcePosition Brace;
    // An index and not a pointer, because Blocks grows while systems are read and may move its
    // elements.
    std::size_t Index = 0; // in the file's Blocks
    std::optional<SourcePosition> AngleAt;
    std::optional<SourcePosition> AxiomAt;
    CommandText Axiom;
    // Keyed by the lower-case character. A character stands in Rules or in Weighted but not in
    // both: ReadRule refuses to mix rules with and without weights.
    std::map<unsigned char, CommandText> Rules;
    std::map<unsigned char, WeightedRules> Weighted;
};

// Walks the words once with the cursor i_: Run calls ReadTopLevel until the words run out, which
// hands each named block to ReadBlock; that reads it line by line with ReadStatement, and Finish
// checks the whole and stores it. A fault drops the system it stands in and is noted in Errors,
// and reading goes on behind it, so that one bad system does not cost the others. Run moves the
// result out, so a Parser serves for one run.
class Parser {
public:
    // The words point into `text`, which must outlive the parser.
    Parser(std::string_view text, std::string file) : words_(SplitWords(text))
    {
        result_.File = std::move(file);
    }

    LSystemFile Run()
    {
        // Room for a system per '{', so that the systems are never moved.
        result_.Systems.reserve(static_cast<std::size_t>(
            std::ranges::count_if(words_, [](const Word& w) { return w.Text == "{"; })));
        // Each call consumes at least one word, whatever it finds, so the loop ends.
        while (i_ < words_.size())
            ReadTopLevel();
        // Only for a file with nothing in it but blanks and comments; where an error has been
        // noted, that one says more.
        if (result_.Systems.empty() && result_.Errors.empty())
            FileError({}, "the file holds no L-system: write one as  Name { Angle 6  Axiom F  "
                          "F=F+F--F+F }");
        return std::move(result_);
    }

private:
    bool Is(std::size_t index, std::string_view text) const
    {
        // An index past the end is simply no match, so the callers can look one word ahead without
        // a check of their own.
        return index < words_.size() && words_[index].Text == text;
    }

    void FileError(SourcePosition where, std::string message)
    {
        result_.Errors.push_back({result_.File, where, {}, std::move(message)});
    }

    void SystemError(const Block& block, SourcePosition where, std::string message)
    {
        // The error goes in first, as MarkFaulty takes the index of the last one.
        result_.Errors.push_back({result_.File, where, block.System.Name, std::move(message)});
        MarkFaulty(block.Index);
    }

    // A block begins: its name, or its '{' if it has none.
    std::size_t AddBlock(std::string_view name, SourcePosition where)
    {
        result_.Blocks.push_back({std::string(name), where});
        return result_.Blocks.size() - 1;
    }

    // The last error is the block's, if it has none yet.
    void MarkFaulty(std::size_t index)
    {
        LSystemBlock& block = result_.Blocks[index];
        // A negative index means no error yet; the first one noted for a block stays.
        if (block.Error < 0)
            block.Error = static_cast<int>(result_.Errors.size()) - 1;
    }

    // Past the next '}', which is consumed.
    void SkipBlock()
    {
        // Braces do not nest in this format: the first '}' ends the skipping. Without one, the
        // cursor stops at the end of the words.
        while (i_ < words_.size() && !Is(i_, "}"))
            ++i_;
        if (i_ < words_.size())
            ++i_;
    }

    // Outside any block: a name and its '{', or something to pass over.
    void ReadTopLevel()
    {
        const Word& w = words_[i_];
        if (w.Text == "}") {
            FileError(w.Where, "'}' with no system open to close");
            ++i_;
            return;
        }
        if (w.Text == "{") {
            FileError(w.Where, "'{' with no name before it");
            MarkFaulty(AddBlock({}, w.Where));
            ++i_;
            SkipBlock();
            return;
        }
        // A lone word gets an entry in Blocks too, so that BlockAtLine can lead from its line to
        // the error.
        if (!Is(i_ + 1, "{")) {
            result_.Errors.push_back(
                {result_.File, w.Where, std::string(w.Text), "expected '{' after the name"});
            MarkFaulty(AddBlock(w.Text, w.Where));
            // Pass over what is not a system, up to the next block or '}'.
            ++i_;
            // Stops at a word with '{' behind it, since that is the name of the next system. For
            // "foo bar Bush {" the error is noted once, at foo, bar is passed over, and Bush is
            // read as usual.
            while (i_ < words_.size() && !Is(i_, "}") && !Is(i_ + 1, "{") && !Is(i_, "{"))
                ++i_;
            // This '}' belongs to what was passed over; left in place, it would be reported a
            // second time as closing nothing.
            if (Is(i_, "}"))
                ++i_;
            return;
        }
        ReadBlock();
    }

    void ReadBlock()
    {
        Block block;
        block.System.Name = std::string(words_[i_].Text);
        block.System.Where = words_[i_].Where;
        block.Brace = words_[i_ + 1].Where;
        // Entered before any check, so that a system that turns out faulty still has its block to
        // carry the error.
        block.Index = AddBlock(block.System.Name, block.System.Where);
        i_ += 2;

        const auto nameCharacter = [](char c) {
            return IsNameCharacter(static_cast<unsigned char>(c));
        };
        // Names go into menus, lists and messages: printable, and short enough.
        const std::string& name = block.System.Name;
        // Printable changes a name that cannot be shown as it stands, and one cut for its length
        // ends in an ellipsis; the message below is chosen by that.
        if (!std::ranges::all_of(name, nameCharacter) || Printable(name) != name) {
            SystemError(block, block.System.Where,
                        Printable(name) != name && Printable(name).ends_with("\u2026")
                            ? "a name of at most " + std::to_string(ShownCharacters) + " characters"
                            : "a name may hold only letters, digits and & - _ .");
            SkipBlock();
            return;
        }

        while (true) {
            if (i_ >= words_.size()) {
                SystemError(block, block.Brace,
                            "missing '}': the system runs to the end of the file");
                return;
            }
            if (Is(i_, "}")) {
                ++i_;
                Finish(block);
                return;
            }
            // Looks ahead at the start of each statement. With "Angle 6" on one line and "B {" on
            // the next, B is a name and not a statement: the open system is reported at its own
            // '{' and the cursor stays on B.
            if (Is(i_, "{") || Is(i_ + 1, "{")) {
                SystemError(block, block.Brace,
                            "missing '}': the next system begins at " + At(words_[i_].Where));
                return; // the next block is read from here
            }
            // The first faulty statement ends the block, so a system gets one message and not a
            // string of others that may only follow from it.
            if (auto fault = ReadStatement(block)) {
                SystemError(block, fault->Where, std::move(fault->Message));
                SkipBlock();
                return;
            }
        }
    }

    // One line of a block: Angle N, Axiom STRING or C=STRING.
    std::optional<Fault> ReadStatement(Block& block)
    {
        // A statement ends with its line or at a brace, so a '}' may stand on the same line.
        // ReadBlock has ruled out a brace at the cursor, so there is at least one part.
        const int line = words_[i_].Where.Line;
        std::vector<Word> parts;
        while (i_ < words_.size() && words_[i_].Where.Line == line && !Is(i_, "{") && !Is(i_, "}"))
            parts.push_back(words_[i_++]);

        // The head is what stands before '=', or the first word; the values
        // are the rest, with the '=' taken out.
        Word head = parts[0];
        std::vector<Word> values;
        bool assigned = false;
        const auto addValue = [&values](const Word& w, std::size_t skip) {
            // An empty remainder adds no value: the '=' of "F= FF" leaves nothing behind it, and
            // FF is the only value. The column moves along with the cut, so that messages point at
            // the text itself.
            if (skip < w.Text.size())
                values.push_back({w.Text.substr(skip), {w.Where.Line, ColumnAt(w, skip)}});
        };
        // The '=' may touch either side or stand alone: "F=FF", "F= FF", "F =FF" and "F = FF" all
        // give the head F and the value FF.
        if (const std::size_t eq = head.Text.find('='); eq != std::string_view::npos) {
            assigned = true;
            head.Text = parts[0].Text.substr(0, eq);
            addValue(parts[0], eq + 1);
            for (std::size_t k = 1; k < parts.size(); ++k)
                addValue(parts[k], 0);
        } else {
            std::size_t k = 1;
            if (k < parts.size() && parts[k].Text.starts_with('=')) {
                assigned = true;
                addValue(parts[k], 1);
                ++k;
            }
            for (; k < parts.size(); ++k)
                addValue(parts[k], 0);
        }
        // A weighted rule: its character, then the weight in parentheses.
        std::optional<Word> weight;
        if (assigned && head.Text.size() > 1 && head.Text[1] == '(') {
            // For "F(0.3)=FF" the weight's text is "0.3)" and the head becomes F. The ')' stays
            // on, for ReadWeight to check that it is there.
            weight = Word{head.Text.substr(2), {head.Where.Line, ColumnAt(head, 2)}};
            head.Text = head.Text.substr(0, 1);
        }
        const std::string keyword = AsciiLower(head.Text);
        // One byte, not one character: a letter such as é takes two in UTF-8 and is refused below.
        // Angle and Axiom need no '=', but a rule does, so "F FF" is not one.
        const bool rule = assigned && head.Text.size() == 1;
        if (keyword != "angle" && keyword != "axiom" && !rule) {
            if (assigned && head.Text.empty())
                return Fault{head.Where, "a rule needs its character before '='"};
            if (assigned)
                return Fault{head.Where, "a rule is for one character (of the ASCII set), not " +
                                             Quoted(head.Text)};
            return Fault{head.Where, Quoted(head.Text) + " is not Angle, Axiom or a rule C=STRING"};
        }
        // No value at all is allowed through: Angle and Axiom refuse it themselves, while a rule
        // "F=" replaces F by nothing.
        if (values.size() > 1)
            return Fault{values[1].Where,
                         "more than one value on a line: " + Quoted(values[1].Text) + " after " +
                             Quoted(values[0].Text)};
        if (keyword == "angle")
            return ReadAngle(block, head, values);
        if (keyword == "axiom")
            return ReadAxiom(block, head, values);
        return ReadRule(block, head, values, weight);
    }

    std::optional<Fault> ReadAngle(Block& block, const Word& head, const std::vector<Word>& values)
    {
        if (block.AngleAt)
            return Fault{head.Where, "a second Angle (the first is at " + At(*block.AngleAt) + ")"};
        if (values.empty())
            return Fault{head.Where, "Angle needs a number N: turns of 360/N degrees"};
        const std::string_view text = values[0].Text;
        int n = 0;
        // The whole text must be taken: "6.5" stops at the point and is refused as no whole
        // number. "-3" is read as a number and fails the test for a positive one.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        // Digits too many for a number are too large only when nothing follows them.
        if ((ec != std::errc{} && ec != std::errc::result_out_of_range) ||
            end != text.data() + text.size())
            return Fault{values[0].Where, "Angle takes a whole number N (turns of 360/N degrees), "
                                          "not " +
                                              Quoted(text)};
        // Must come before the test of `n`, which from_chars leaves at 0 for a number out of
        // range; otherwise the message would be the wrong one.
        if (ec == std::errc::result_out_of_range)
            return Fault{values[0].Where, "Angle " + std::string(text) + " is too large"};
        if (n <= 0)
            return Fault{values[0].Where,
                         "Angle " + std::string(text) + ": the number of turns must be positive"};
        block.System.AngleDivisor = n;
        block.AngleAt = head.Where;
        return std::nullopt;
    }

    std::optional<Fault> ReadAxiom(Block& block, const Word& head, const std::vector<Word>& values)
    {
        if (block.AxiomAt)
            return Fault{head.Where, "a second Axiom (the first is at " + At(*block.AxiomAt) + ")"};
        if (values.empty())
            return Fault{head.Where, "Axiom needs a string of commands"};
        block.AxiomAt = head.Where;
        return Compile(values[0], 0, block.Axiom);
    }

    std::optional<Fault> ReadRule(Block& block, const Word& head, const std::vector<Word>& values,
                                  const std::optional<Word>& weight)
    {
        // Case does not matter: "F=" and "f=" are rules for the same character.
        const char symbol = AsciiLower(head.Text[0]);
        if (IsCommandCharacter(symbol))
            return Fault{head.Where, std::string("a rule for the command character '") + symbol +
                                         "': only F, D, G, M and variables are rewritten"};
        if (static_cast<unsigned char>(symbol) >= 0x80)
            return Fault{head.Where, "a rule is for one character (of the ASCII set)"};
        const auto key = static_cast<unsigned char>(symbol);
        const auto weighted = block.Weighted.find(key);
        if (!weight) {
            if (weighted != block.Weighted.end())
                return Fault{head.Where, "a rule for " + Quoted(std::string(1, symbol)) +
                                             " without a weight, but its rule at " +
                                             At(weighted->second.Where) + " has one"};
            // A second rule for the same character continues the first.
            const bool first = !block.Rules.contains(key);
            // Creates the rule even when no value follows, which is what makes "F=" an empty rule
            // and not a missing one. Whether it is the first has to be asked before this line.
            CommandText& rule = block.Rules[key];
            if (first)
                rule.Head = head.Where;
            return values.empty() ? std::nullopt : Compile(values[0], 0, rule);
        }
        if (const auto plain = block.Rules.find(key); plain != block.Rules.end())
            return Fault{head.Where, "a rule for " + Quoted(std::string(1, symbol)) +
                                         " with a weight, but its rule at " +
                                         At(plain->second.Head) + " has none"};
        double value = 0.0;
        if (auto fault = ReadWeight(*weight, value))
            return fault;
        // Only reached with a valid weight, so a faulty one leaves no entry behind.
        WeightedRules& rules = block.Weighted[key];
        if (rules.Alternatives.empty())
            rules.Where = head.Where;
        rules.Weights.push_back(value);
        // Every weighted line is an alternative of its own, unlike a second plain line, which
        // continues the rule. It is added even without a value: "F(1)=" is the choice of replacing
        // F by nothing.
        rules.Alternatives.emplace_back();
        return values.empty() ? std::nullopt : Compile(values[0], 0, rules.Alternatives.back());
    }

    // The weight of a rule: what stands between '(' and ')', a decimal number
    // of 0 or more.
    static std::optional<Fault> ReadWeight(const Word& w, double& value)
    {
        const std::string_view text = w.Text;
        if (!text.ends_with(')'))
            return Fault{w.Where, "a weight is closed by ')' before '='"};
        const std::string_view number = text.substr(0, text.size() - 1);
        const bool negative = number.starts_with('-');
        const std::string_view digits = number.substr(negative ? 1 : 0);
        // The digits are checked before the sign is judged, so "-x" is reported as no number and
        // "-1" as negative. "-0" counts as negative too.
        const std::size_t length = DecimalLength(digits);
        if (length == 0 || length != digits.size())
            return Fault{w.Where,
                         "the weight " + Quoted(number) + " is not a number: write e.g. F(0.3)=FF"};
        if (negative)
            return Fault{w.Where, "the weight " + std::string(number) + " is negative"};
        const auto parsed = ParseDecimal(digits);
        if (!parsed)
            return Fault{w.Where, "the weight " + Quoted(number) + " is too large"};
        value = *parsed;
        return std::nullopt;
    }

    // The checks of a whole system, once its '}' is read.
    void Finish(Block& block)
    {
        // Nothing reaches Systems unless every check here passes. The order matters: the brackets
        // and weights are checked on the texts in `block`, which are then moved into `system`, and
        // the last two checks need the finished rules.
        LSystem& system = block.System;
        const auto fail = [&](SourcePosition where, std::string message) {
            SystemError(block, where, std::move(message));
        };
        if (!block.AngleAt)
            return fail(system.Where, "no Angle: write e.g. Angle 6 for turns of 60 degrees");
        if (!block.AxiomAt)
            return fail(system.Where, "no Axiom: write e.g. Axiom F");
        if (auto fault = CheckBrackets(block.Axiom))
            return fail(fault->Where, std::move(fault->Message));
        for (const auto& [symbol, rule] : block.Rules)
            if (auto fault = CheckBrackets(rule))
                return fail(fault->Where, std::move(fault->Message));
        for (const auto& [symbol, rules] : block.Weighted) {
            for (const CommandText& rule : rules.Alternatives)
                if (auto fault = CheckBrackets(rule))
                    return fail(fault->Where, std::move(fault->Message));
            double total = 0.0;
            for (const double w : rules.Weights)
                total += w;
            const std::string of = Quoted(std::string(1, static_cast<char>(symbol)));
            // No weight is negative, so the sum is 0 only when each of them is.
            if (total == 0.0)
                return fail(rules.Where, "every weight of the rules for " + of +
                                             " is 0: one of them must be more");
            // Each weight is finite by itself, but their sum may still overflow to infinity, and
            // RuleChance::Choose multiplies by it.
            if (!std::isfinite(total))
                return fail(rules.Where, "the weights of the rules for " + of +
                                             " add up to more than a number holds");
        }
        const std::string key = AsciiLower(system.Name);
        // Only systems that passed are in names_, so a faulty one does not take its name away from
        // a later good one.
        if (const auto first = names_.find(key); first != names_.end())
            return fail(system.Where,
                        "a second system of this name (the first is at " + At(first->second) + ")");

        system.Axiom = std::move(block.Axiom.Commands);
        system.RuleIndex.fill(LSystem::NoRule);
        for (int s = 0; s < 256; ++s) {
            const auto symbol = static_cast<unsigned char>(s);
            if (const auto plain = block.Rules.find(symbol); plain != block.Rules.end()) {
                // The index fits in a byte, as ReadRule accepts ASCII characters only and each has
                // at most one entry in Rules.
                system.RuleIndex[symbol] = static_cast<std::uint8_t>(system.Rules.size());
                system.Rules.push_back(std::move(plain->second.Commands));
                continue;
            }
            const auto weighted = block.Weighted.find(symbol);
            if (weighted == block.Weighted.end())
                continue;
            RuleChance chance;
            for (std::size_t k = 0; k < weighted->second.Weights.size(); ++k) {
                const double w = weighted->second.Weights[k];
                if (w == 0.0)
                    continue; // never chosen
                chance.Total += w;
                chance.Weights.push_back(w);
                // Running totals, as Choose expects them. Weights 1, 0 and 3 leave two
                // alternatives, with the bounds 1 and 4 and the total 4.
                chance.Bounds.push_back(chance.Total);
                chance.Alternatives.push_back(std::move(weighted->second.Alternatives[k].Commands));
            }
            const auto index = static_cast<std::uint8_t>(system.Rules.size());
            system.RuleIndex[symbol] = index;
            // Rules gets an entry for a weighted character as well, which keeps the indices in
            // step. There is a first alternative, because the total was found to be above 0.
            system.Rules.push_back(chance.Alternatives.front());
            // With one alternative left there is nothing to choose, and the entry in Rules serves
            // as a plain rule.
            if (chance.Alternatives.size() > 1) {
                // Chances shares its indices with Rules but reaches only as far as the last rule
                // by chance; the entries of plain rules in between stay empty.
                system.Chances.resize(index + std::size_t{1});
                system.Chances[index] = std::move(chance);
            }
        }
        if (!EverDraws(system))
            return fail(system.Where, "the system draws nothing: no F or D is ever read");
        system.DeepestDepth = DeepestDepthWithin(system, MaxCommandsPerDrawing);
        // 0 means that not even a depth of 1 stays within the limit.
        if (system.DeepestDepth == 0) {
            std::ostringstream message;
            message << "the system is too large: one rewriting already reads "
                    << CountCommands(system, 1) << " commands, more than " << MaxCommandsPerDrawing;
            return fail(system.Where, message.str());
        }
        names_.emplace(key, system.Where);
        // The size before the push is the index the system is about to get, so this line must stay
        // ahead of the next.
        result_.Blocks[block.Index].System = static_cast<int>(result_.Systems.size());
        result_.Systems.push_back(std::move(system));
    }

    // Whether some depth of 1 or more reads an F or D as a command: one
    // stands in the axiom unrewritten, or in the rule of a character that
    // rewriting reaches.
    static bool EverDraws(const LSystem& system)
    {
        // Marks each character when it is queued, so that it is queued once at most and the search
        // ends even when rules lead back to themselves.
        std::array<bool, 256> reached{};
        std::vector<unsigned char> pending;
        const auto visit = [&](const CommandString& commands) {
            for (const TurtleCommand& c : commands)
                if (system.HasRule(c.Symbol) && !reached[c.Symbol]) {
                    reached[c.Symbol] = true;
                    pending.push_back(c.Symbol);
                }
        };
        // An F with a rule does not count in the axiom, because at depth 1 it has already been
        // replaced: Axiom F with F=G draws nothing.
        bool draws = std::ranges::any_of(system.Axiom, [&](const TurtleCommand& c) {
            return c.Op == TurtleOp::Draw && !system.HasRule(c.Symbol);
        });
        visit(system.Axiom);
        while (!draws && !pending.empty()) {
            const unsigned char symbol = pending.back();
            pending.pop_back();
            const std::uint8_t index = system.RuleIndex[symbol];
            const auto walk = [&](const CommandString& rule) {
                // In a rule every F or D counts, even one that has a rule itself: at the depth
                // where the rewriting stops, the text of the rule is read as it stands.
                draws = draws || std::ranges::any_of(rule, [](const TurtleCommand& c) {
                            return c.Op == TurtleOp::Draw;
                        });
                visit(rule);
            };
            if (system.ByChance(index))
                for (const CommandString& rule : system.Chances[index].Alternatives)
                    walk(rule);
            else
                walk(system.Rules[index]);
        }
        return draws;
    }

    std::vector<Word> words_;
    std::size_t i_ = 0;
    LSystemFile result_;
    std::unordered_map<std::string, SourcePosition> names_; // of the good systems, lower case
};

// ---- Files ---------------------------------------------------------------------------

// The first byte that no text file holds, if any: NUL and the control
// characters other than tab, line and page breaks and the old end-of-file mark.
std::optional<SourcePosition> FirstBinaryByte(std::string_view text, unsigned char& byte)
{
    int line = 1;
    int column = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Of a CR LF pair only the LF counts as the line end, which gives the same line numbers as
        // SplitWords.
        if (c == '\n' || (c == '\r' && !(i + 1 < text.size() && text[i + 1] == '\n'))) {
            ++line;
            column = 1;
            continue;
        }
        // Bytes from 0x80 up pass, since UTF-8 text is made of them.
        if ((c < 0x20 && c != '\t' && c != '\v' && c != '\f' && c != '\r' && c != 0x1A) ||
            c == 0x7F) {
            byte = c;
            return SourcePosition{line, column};
        }
        if (!IsContinuationByte(c))
            ++column;
    }
    return std::nullopt;
}

} // namespace

std::string LSystemError::Text() const
{
    std::string s = Printable(File, Cut::InMiddle);
    // An error about the file as a whole has no line, and its text goes on straight after the
    // name; others read like "name.l:3:5: ".
    if (Where.Line > 0)
        s += ":" + std::to_string(Where.Line) + ":" + std::to_string(Where.Column);
    s += ": ";
    if (!System.empty())
        s += "system " + Quoted(System) + ": ";
    return s + Message;
}

std::size_t RuleChance::Choose(std::uint64_t key) const
{
    // The key's upper 53 bits as a fraction in [0, 1), exactly, of the total.
    // The first k with x < Bounds[k], or the last: as the bounds never fall,
    // the number of bounds before the last that x reaches (counted without
    // a branch, which a choice by chance would mispredict half the time).
    const double x = static_cast<double>(key >> 11) * 0x1p-53 * Total;
    // With the bounds 1 and 4, a key of 0 gives x = 0 and the choice 0; a key of 2^63 gives x = 2,
    // which has reached the first bound, and the choice 1. Leaving the last bound out of the count
    // keeps the result within the alternatives whatever the rounding.
    std::size_t k = 0;
    for (std::size_t j = 0; j + 1 < Bounds.size(); ++j)
        k += static_cast<std::size_t>(x >= Bounds[j]);
    return k;
}

bool LSystem::HasChance() const
{
    // Chances not being empty would prove the same only as long as it is grown for real choices
    // alone; asking for alternatives also passes over the empty entries of plain rules.
    return std::ranges::any_of(Chances,
                               [](const RuleChance& c) { return !c.Alternatives.empty(); });
}

const LSystem* LSystemFile::Find(std::string_view name) const
{
    const auto it =
        std::ranges::find_if(Systems, [name](const LSystem& s) { return SameName(s.Name, name); });
    // Points into Systems, so it is valid only while the file object lives and its systems stay
    // where they are. Null when no name matches.
    return it == Systems.end() ? nullptr : &*it;
}

std::string LSystemFile::ErrorText() const
{
    std::string s;
    for (const LSystemError& e : Errors)
        s += e.Text() + "\n";
    return s;
}

const LSystemBlock* BlockAtLine(const LSystemFile& file, int line)
{
    if (file.Blocks.empty())
        return nullptr;
    // The blocks stand in the order of their lines.
    const auto after = std::ranges::upper_bound(file.Blocks, line, {},
                                                [](const LSystemBlock& b) { return b.Where.Line; });
    return after == file.Blocks.begin() ? &file.Blocks.front() : &*std::prev(after);
}

bool SameName(std::string_view a, std::string_view b)
{
    // The sizes are compared first, because std::equal takes the length from `a` and would
    // otherwise read past a shorter `b`.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

LSystemFile ParseLSystems(std::string_view text, std::string fileName)
{
    return Parser(text, std::move(fileName)).Run();
}

LSystemFile ReadLSystemFile(const std::string& path)
{
    LSystemFile result;
    result.File = path;
    const auto fail = [&](SourcePosition where, std::string message) {
        result.Errors.push_back({path, where, {}, std::move(message)});
        return result;
    };
    std::error_code ec;
    // Asked before opening, since on some systems a directory opens as a stream and fails only
    // when read. If the question itself fails, the answer is false and the opening below reports
    // the reason.
    if (std::filesystem::is_directory(path, ec))
        return fail({}, "is a directory, not an L-system file");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail({}, std::string("cannot be read: ") + std::strerror(errno));
    // One byte more than allowed: if that byte is filled, the file is too large, and no more of it
    // has to be read. A file of exactly the limit passes.
    std::string text(MaxLSystemFileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Only bad() is an error here. A file shorter than the buffer sets the fail and end-of-file
    // bits, and that is the usual case.
    if (in.bad())
        return fail({}, "cannot be read: an input error");
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > MaxLSystemFileBytes)
        return fail({}, "is larger than 1 MiB: not an L-system file");
    unsigned char byte = 0;
    if (const auto where = FirstBinaryByte(text, byte)) {
        static const char* digits = "0123456789ABCDEF";
        // The two hex digits, upper half first: byte 27 gives digits[1] and digits[11], "1B".
        return fail(*where, std::string("is not a text file (byte 0x") + digits[byte >> 4] +
                                digits[byte & 15] + ")");
    }
    // `text` ends with this function, which does no harm: the result keeps its names and messages
    // as strings of its own.
    return ParseLSystems(text, path);
}

LSystemError NameNotInFile(const LSystemFile& file, std::string_view name)
{
    std::string message = "no system named " + Quoted(name) + " in the file";
    // Without a good system there is no list to offer, so the message says so and does not end in
    // an empty one.
    if (file.Systems.empty()) {
        message += ", which holds no good system";
    } else {
        message += "; it holds:";
        for (const LSystem& s : file.Systems)
            message += " " + s.Name;
    }
    return {file.File, {}, {}, message};
}
