// Reading `.l` files: the format, the collection in the classic style with its
// quirks, the table of bad files and their messages, the files' limits, and
// the counts taken from the rules.

#include "core/lsystem.h"
#include "core/lsystem_count.h"
#include "core/message_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Joins the symbols alone, so a command's number, held in Value, has to be checked separately.
// Letters are stored in lower case: an F in the file is compared as 'f'.
std::string Commands(const CommandString& commands)
{
    std::string s;
    for (const TurtleCommand& c : commands)
        s += static_cast<char>(c.Symbol);
    return s;
}

LSystemFile Parse(const std::string& text) { return ParseLSystems(text, "test.l"); }

// For texts that should hold exactly one good system. The checks are EXPECT, not ASSERT, because
// gtest's ASSERT macros return without a value and so cannot stand in a function that returns one.
LSystem Only(const LSystemFile& file)
{
    EXPECT_EQ(file.Errors.size(), 0u) << file.ErrorText();
    EXPECT_EQ(file.Systems.size(), 1u);
    // The checks above do not stop the function, so an empty list still gets here. An empty
    // LSystem then stands in, and the caller fails on its own checks instead of indexing past the
    // end.
    return file.Systems.empty() ? LSystem{} : file.Systems[0];
}

// Gives a path in a folder under the system's temporary directory. The same name gives the same
// path throughout a run, so a test may call this again instead of keeping the result. An empty
// name gives the folder itself, which the directory test uses.
std::string Scratch(const std::string& name)
{
    const auto dir = std::filesystem::temp_directory_path() /
                     ("uzorgrad-lsystem-test-" +
                      std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // A folder that is already there is no error, so each call can do this before handing out a
    // path.
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

void Write(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps line ends, NUL and other control bytes exactly as the test gives them;
    // text mode could change them on some platforms. The stream is closed on return, so the bytes
    // are written before a test reads the file back.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

} // namespace

// ---- The format ----------------------------------------------------------------------

TEST(LSystemParse, ReadsASystem)
{
    const LSystem s = Only(Parse("Koch {\n  Angle 6\n  Axiom F\n  F=F+F--F+F\n}\n"));
    EXPECT_EQ(s.Name, "Koch");
    // A system's position is that of its name, counted from 1.
    EXPECT_EQ(s.Where.Line, 1);
    EXPECT_EQ(s.Where.Column, 1);
    EXPECT_EQ(s.AngleDivisor, 6);
    // Derived from the divisor: 360 / 6 = 60 degrees.
    EXPECT_DOUBLE_EQ(s.TurnDegrees(), 60.0);
    EXPECT_EQ(Commands(s.Axiom), "f");
    ASSERT_TRUE(s.HasRule('f'));
    EXPECT_EQ(Commands(s.Rule('f')), "f+f--f+f");
    EXPECT_FALSE(s.HasRule('x'));
}

TEST(LSystemParse, StatementSpellings)
{
    // One spelling and what it must parse to. A null rule means that the row says nothing about
    // 'f'.
    struct Case {
        const char* name;
        const char* text;
        int angle;
        const char* axiom;
        const char* rule; // the rule for f
    };
    // Each row parses without errors into one system. "Rule continued" joins three lines for the
    // same character: "F+", "F" and "-F" give "f+f-f". In "rule with '='" the first '=' ends the
    // left side and the second belongs to the string. "Axiom F;F" shows that a comment needs no
    // space before it.
    const Case cases[] = {
        {"spaces", "S { Angle 4 \n Axiom F \n F=FF }", 4, "f", "ff"},
        {"angle=", "S {\nangle=5\naxiom=F\nF=F\n}", 5, "f", "f"},
        {"= apart", "S {\nangle = 5\naxiom = F\nF = F+F\n}", 5, "f", "f+f"},
        {"= glued left", "S {\nangle= 5\naxiom= F\nF= F-F\n}", 5, "f", "f-f"},
        {"= glued right", "S {\nangle =5\naxiom =F\nF =F|F\n}", 5, "f", "f|f"},
        {"upper case", "S {\nANGLE 3\nAXIOM FX\nf=FxF\n}", 3, "fx", "fxf"},
        {"brace on next line", "S\n{\nAngle 7\nAxiom F\nF=F\n}", 7, "f", "f"},
        {"brace glued", "S{\nAngle 7\nAxiom F\nF=F}", 7, "f", "f"},
        {"statement after the brace", "S { Angle 9\nAxiom F\nF=F }", 9, "f", "f"},
        {"comments", "; head\nS { ; name\nAngle 2 ; two\nAxiom F;F\nF=F;x\n} ; end", 2, "f", "f"},
        {"tabs and CRLF", "S {\r\n\tAngle\t6\r\n\tAxiom\tF\r\n\tF=F\r\n}\r\n", 6, "f", "f"},
        {"old Mac line ends", "S {\rAngle 6\rAxiom F\rF=F\r}\r", 6, "f", "f"},
        {"byte-order mark", "\xEF\xBB\xBFS {\nAngle 6\nAxiom F\nF=F\n}", 6, "f", "f"},
        {"end-of-file mark", "S {\nAngle 6\nAxiom F\nF=F\n}\x1A", 6, "f", "f"},
        {"rule continued", "S {\nAngle 6\nAxiom F\nF=F+\nF=F\nF=-F\n}", 6, "f", "f+f-f"},
        {"empty rule", "S {\nAngle 6\nAxiom FX\nX=\n}", 6, "fx", nullptr},
        {"rule with '='", "S {\nAngle 6\nAxiom F\nF=F=F\n}", 6, "f", "f=f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LSystem s = Only(Parse(c.text));
        EXPECT_EQ(s.AngleDivisor, c.angle);
        EXPECT_EQ(Commands(s.Axiom), c.axiom);
        // The row "empty rule" rewrites X and has no rule for f, so it is skipped here and checked
        // after the loop.
        if (c.rule) {
            ASSERT_TRUE(s.HasRule('f'));
            EXPECT_EQ(Commands(s.Rule('f')), c.rule);
        }
    }
    const LSystem erase = Only(Parse("S {\nAngle 6\nAxiom FX\nX=\n}"));
    // An empty rule is still a rule: X is replaced by nothing. HasRule tells this apart from a
    // variable that has no rule at all, so both checks are needed.
    ASSERT_TRUE(erase.HasRule('x'));
    EXPECT_TRUE(erase.Rule('x').empty());
}

TEST(LSystemParse, CommandsAndTheirNumbers)
{
    const LSystem s = Only(Parse("S {\nAngle 6\nAxiom FDGM+-|![]\\30/22.5\\-15@.5@1.5@I2@Q4"
                                 "@IQ4@QI4@iq4C3c18<2>17X\"(4)\n}"));
    struct Expect {
        TurtleOp op;
        double value;
    };
    // The degrees keep their sign: "\-15" stays a left turn by -15 and is not turned into a right
    // turn. Colour numbers wrap at 16, so c18 sets 2 and >17 goes up by 1.
    const Expect expected[] = {
        {TurtleOp::Draw, 0},         {TurtleOp::Draw, 0},        {TurtleOp::Move, 0},
        {TurtleOp::Move, 0},         {TurtleOp::TurnLeft, 0},    {TurtleOp::TurnRight, 0},
        {TurtleOp::TurnAround, 0},   {TurtleOp::SwapTurns, 0},   {TurtleOp::Push, 0},
        {TurtleOp::Pop, 0},          {TurtleOp::TurnLeftBy, 30}, {TurtleOp::TurnRightBy, 22.5},
        {TurtleOp::TurnLeftBy, -15}, {TurtleOp::ScaleStep, 0.5}, {TurtleOp::ScaleStep, 1.5},
        {TurtleOp::ScaleStep, 0.5},  {TurtleOp::ScaleStep, 2},   {TurtleOp::ScaleStep, 0.5},
        {TurtleOp::ScaleStep, 0.5},  {TurtleOp::ScaleStep, 0.5}, {TurtleOp::SetColor, 3},
        {TurtleOp::SetColor, 2},     {TurtleOp::ColorDown, 2},   {TurtleOp::ColorUp, 1},
        {TurtleOp::Variable, 0},     {TurtleOp::Variable, 0},    {TurtleOp::Variable, 0},
        {TurtleOp::Variable, 0},     {TurtleOp::Variable, 0},
    };
    // Fatal, because the loop below uses the axiom's length to index the table.
    ASSERT_EQ(s.Axiom.size(), std::size(expected));
    for (std::size_t i = 0; i < s.Axiom.size(); ++i) {
        SCOPED_TRACE("command " + std::to_string(i));
        EXPECT_EQ(s.Axiom[i].Op, expected[i].op);
        EXPECT_DOUBLE_EQ(s.Axiom[i].Value, expected[i].value);
    }
    // The table gives these five the same operation and value, so their symbols are compared as
    // well.
    EXPECT_EQ(Commands({s.Axiom.end() - 5, s.Axiom.end()}), "x\"(4)");
}

TEST(LSystemParse, SeveralSystemsAndNamesIgnoringCase)
{
    const LSystemFile file =
        Parse("One { Angle 4\nAxiom F\n}\nTwo-2_&.x\n{ Angle 3\nAxiom F\n}\nДерево { Angle 5\n"
              "Axiom F\n}");
    // Fatal, since the lines below index the systems directly.
    ASSERT_EQ(file.Systems.size(), 3u) << file.ErrorText();
    EXPECT_EQ(file.Systems[1].Name, "Two-2_&.x");
    EXPECT_EQ(file.Systems[2].Name, "Дерево");
    // Find returns a pointer into Systems, so comparing addresses shows which entry was found and
    // not merely that the names are alike.
    EXPECT_EQ(file.Find("ONE"), &file.Systems[0]);
    EXPECT_EQ(file.Find("two-2_&.X"), &file.Systems[1]);
    EXPECT_EQ(file.Find("Дерево"), &file.Systems[2]);
    EXPECT_EQ(file.Find("three"), nullptr);
    // The lookup itself just returns null; this builds the error for the user. It has no line or
    // column, and lists the names as spelled in the file and in file order.
    const LSystemError missing = NameNotInFile(file, "three");
    EXPECT_EQ(missing.Text(), "test.l: no system named 'three' in the file; it holds: One "
                              "Two-2_&.x Дерево");
}

// ---- The collection in the classic style ------------------------------------------------

TEST(LSystemParse, ClassicStyleCollection)
{
    const LSystemFile file = ReadLSystemFile(UZORGRAD_TEST_DATA "/classic_style.l");
    std::vector<std::string> names;
    for (const LSystem& s : file.Systems)
        names.push_back(s.Name);
    // Systems keeps the file order and holds the good systems alone; 'comment' and 'Reserved'
    // appear as errors below instead.
    EXPECT_EQ(names, (std::vector<std::string>{"Koch-Curve", "SplitRule", "Erase", "Quote",
                                               "Shrink", "Mixed.Case_Name&2"}));
    ASSERT_EQ(file.Errors.size(), 2u) << file.ErrorText();
    EXPECT_EQ(file.Errors[0].System, "comment");
    EXPECT_EQ(file.Errors[0].Where.Line, 5);
    EXPECT_EQ(file.Errors[0].Where.Column, 3);
    // The path depends on where the test data lies and may be long. It goes through Printable with
    // the same cut as in the message, so that the comparison holds for any checkout folder.
    EXPECT_EQ(file.Errors[1].Text(),
              Printable(UZORGRAD_TEST_DATA "/classic_style.l", Cut::InMiddle) +
                  ":47:3: system 'Reserved': a rule for the command character '+': only F, D, "
                  "G, M and variables are rewritten");

    const LSystem* split = file.Find("splitrule");
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(Commands(split->Rule('f')), "f+f-f-ff+f+f-f");
    const LSystem* erase = file.Find("Erase");
    ASSERT_NE(erase, nullptr);
    EXPECT_TRUE(erase->Rule('q').empty());
    const LSystem* quote = file.Find("quote");
    ASSERT_NE(quote, nullptr);
    EXPECT_EQ(Commands(quote->Rule('"')), "\"+f--f+");
    const LSystem* shrink = file.Find("shrink");
    ASSERT_NE(shrink, nullptr);
    // Commands 1 and 6 are the two scalings in the rule. Their factors, 1/√3 and √3, multiply to
    // 1, so the step after the second is as long as before the first.
    EXPECT_DOUBLE_EQ(shrink->Rule('f')[1].Value, 1.0 / std::sqrt(3.0));
    EXPECT_DOUBLE_EQ(shrink->Rule('f')[6].Value, std::sqrt(3.0));
    EXPECT_EQ(file.Find("Koch-Curve")->AngleDivisor, 6);
}

// ---- Bad files ----------------------------------------------------------------------------

struct BadFile {
    // Becomes the end of the gtest name, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    const char* text;
    // 0 when the error concerns the whole file, as in the row "Empty"; the message then carries no
    // position.
    int line;
    // Counted from 1 in the line as written, indentation included. In "Axiom F@F" the F after the
    // blank is column 7, so the faulty '@' is 8. For a missing brace it is the opening '{' that is
    // named, and for a missing Angle or Axiom the system's name.
    int column;
    const char* message; // the whole text of the first error after "test.l:L:C: "
};

// Makes each row of the table a test of its own, so one wrong message does not hide the others.
class LSystemBadFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(LSystemBadFile, GivesItsMessage)
{
    const BadFile& bad = GetParam();
    const LSystemFile file = Parse(bad.text);
    // Stops here if the text was accepted, because the first error is read next. A row fixes just
    // that first error; more may follow it.
    ASSERT_FALSE(file.Errors.empty());
    const LSystemError& e = file.Errors[0];
    EXPECT_EQ(e.File, "test.l");
    EXPECT_EQ(e.Where.Line, bad.line);
    EXPECT_EQ(e.Where.Column, bad.column);
    std::string expected = "test.l";
    if (bad.line > 0)
        expected += ":" + std::to_string(bad.line) + ":" + std::to_string(bad.column);
    EXPECT_EQ(e.Text(), expected + ": " + bad.message);
    // A faulty system is skipped; the good one after it loads.
    const LSystemFile withGood = Parse(std::string(bad.text) + "\nGood { Angle 4\nAxiom F\n}\n");
    // Only the lookup is checked here, as the added system can change the first error:
    // "MissingBrace" no longer runs to the end of the file but meets the next system.
    EXPECT_NE(withGood.Find("Good"), nullptr) << withGood.ErrorText();
}

// clang-format off
const BadFile BadFiles[] = {
    {"AtWithoutNumber", "S {\nAngle 4\nAxiom F@F\n}", 3, 8,
     "system 'S': malformed number after '@': it takes a positive factor, e.g. @.5, @1.5, @I3 (1/3), @Q2 (square root), @IQ2"},
    {"AtAfterCrlfLines", "S {\r\nAngle 4\r\nAxiom F@F\r\n}\r\n", 3, 8,
     "system 'S': malformed number after '@': it takes a positive factor, e.g. @.5, @1.5, @I3 (1/3), @Q2 (square root), @IQ2"},
    {"AtWithLetters", "S {\nAngle 4\nAxiom F\nF=F@IXF\n}", 4, 4,
     "system 'S': malformed number after '@': it takes a positive factor, e.g. @.5, @1.5, @I3 (1/3), @Q2 (square root), @IQ2"},
    {"AtTwiceInverted", "S {\nAngle 4\nAxiom F@II2\n}", 3, 8,
     "system 'S': malformed number after '@': it takes a positive factor, e.g. @.5, @1.5, @I3 (1/3), @Q2 (square root), @IQ2"},
    {"AtZero", "S {\nAngle 4\nAxiom F@0F\n}", 3, 8,
     "system 'S': malformed number after '@': it takes a positive factor, e.g. @.5, @1.5, @I3 (1/3), @Q2 (square root), @IQ2"},
    {"AtPointOnly", "S {\nAngle 4\nAxiom F@.F\n}", 3, 8,
     "system 'S': malformed number after '@': it takes a positive factor, e.g. @.5, @1.5, @I3 (1/3), @Q2 (square root), @IQ2"},
    {"BackslashWithoutDegrees", "S {\nAngle 4\nAxiom F\\F\n}", 3, 8,
     "system 'S': malformed number after '\\': it takes degrees, e.g. \\30 or \\22.5"},
    {"ColourWithoutNumber", "S {\nAngle 4\nAxiom CF\n}", 3, 7,
     "system 'S': malformed number after 'c': it takes a whole number of colours, e.g. c2"},
    {"ColourTooLarge", "S {\nAngle 4\nAxiom C99999999999999999999999F\n}", 3, 7,
     "system 'S': malformed number after 'c': it takes a whole number of colours, e.g. c2"},
    {"MissingBrace", "S {\nAngle 4\nAxiom F\n", 1, 3,
     "system 'S': missing '}': the system runs to the end of the file"},
    {"MissingBraceBeforeNext", "S {\nAngle 4\nAxiom F\nT {\nAngle 4\nAxiom F\n}", 1, 3,
     "system 'S': missing '}': the next system begins at line 4"},
    {"RuleForPlus", "S {\nAngle 4\nAxiom F\n+=F\n}", 4, 1,
     "system 'S': a rule for the command character '+': only F, D, G, M and variables are rewritten"},
    {"RuleForColour", "S {\nAngle 4\nAxiom F\nC=F\n}", 4, 1,
     "system 'S': a rule for the command character 'c': only F, D, G, M and variables are rewritten"},
    {"RuleForBracket", "S {\nAngle 4\nAxiom F\n  ]=F\n}", 4, 3,
     "system 'S': a rule for the command character ']': only F, D, G, M and variables are rewritten"},
    {"AngleZero", "S {\nAngle 0\nAxiom F\n}", 2, 7,
     "system 'S': Angle 0: the number of turns must be positive"},
    {"AngleNegative", "S {\nangle=-3\nAxiom F\n}", 2, 7,
     "system 'S': Angle -3: the number of turns must be positive"},
    {"AngleFraction", "S {\nAngle 6.5\nAxiom F\n}", 2, 7,
     "system 'S': Angle takes a whole number N (turns of 360/N degrees), not '6.5'"},
    {"AngleHuge", "S {\nAngle 99999999999\nAxiom F\n}", 2, 7,
     "system 'S': Angle 99999999999 is too large"},
    {"AngleHugeThenNoNumber", "S {\nAngle 99999999999\x01x\nAxiom F\n}", 2, 7,
     "system 'S': Angle takes a whole number N (turns of 360/N degrees), not '99999999999\\x01x'"},
    {"AngleMissing", "S {\nAxiom F\n}", 1, 1,
     "system 'S': no Angle: write e.g. Angle 6 for turns of 60 degrees"},
    {"AngleWithoutValue", "S {\nAngle\nAxiom F\n}", 2, 1,
     "system 'S': Angle needs a number N: turns of 360/N degrees"},
    {"AngleTwice", "S {\nAngle 4\nAngle 6\nAxiom F\n}", 3, 1,
     "system 'S': a second Angle (the first is at line 2)"},
    {"AxiomMissing", "S {\nAngle 4\nF=F\n}", 1, 1, "system 'S': no Axiom: write e.g. Axiom F"},
    {"AxiomTwoValues", "S {\nAngle 4\nAxiom F F\n}", 3, 9,
     "system 'S': more than one value on a line: 'F' after 'F'"},
    {"RuleTwoValues", "S {\nAngle 4\nAxiom F\nF=F+F -F\n}", 4, 7,
     "system 'S': more than one value on a line: '-F' after 'F+F'"},
    {"UnbalancedClose", "S {\nAngle 4\nAxiom F\nF=F]F[\n}", 4, 4,
     "system 'S': unbalanced ']': no '[' before it to close"},
    {"UnbalancedOpen", "S {\nAngle 4\nAxiom F[+F[F]\n}", 3, 8, "system 'S': '[' is never closed"},
    {"UnbalancedAcrossLines", "S {\nAngle 4\nAxiom F\nF=F[F\nF=]]\n}", 5, 4,
     "system 'S': unbalanced ']': no '[' before it to close"},
    {"DrawsNothing", "S {\nAngle 4\nAxiom X+G\nX=YG\nY=X\n}", 1, 1,
     "system 'S': the system draws nothing: no F or D is ever read"},
    {"AllErased", "S {\nAngle 4\nAxiom F\nF=\n}", 1, 1,
     "system 'S': the system draws nothing: no F or D is ever read"},
    {"UnknownWord", "comment {\nThese systems were typed in\n}", 2, 1,
     "system 'comment': 'These' is not Angle, Axiom or a rule C=STRING"},
    {"RuleOfTwoCharacters", "S {\nAngle 4\nAxiom F\nFF=F\n}", 4, 1,
     "system 'S': a rule is for one character (of the ASCII set), not 'FF'"},
    {"RuleWithoutCharacter", "S {\nAngle 4\nAxiom F\n=F\n}", 4, 1,
     "system 'S': a rule needs its character before '='"},
    {"BadName", "S(1) {\nAngle 4\nAxiom F\n}", 1, 1,
     "system 'S(1)': a name may hold only letters, digits and & - _ ."},
    {"DuplicateName", "S {\nAngle 4\nAxiom F\n}\ns {\nAngle 4\nAxiom F\n}", 5, 1,
     "system 's': a second system of this name (the first is at line 1)"},
    {"NameWithoutBrace", "Lonely words here\n", 1, 1,
     "system 'Lonely': expected '{' after the name"},
    {"StrayClose", "}\n", 1, 1, "'}' with no system open to close"},
    {"BraceWithoutName", "{ Angle 4 }\n", 1, 1, "'{' with no name before it"},
    {"Empty", "; nothing but a comment\n", 0, 0,
     "the file holds no L-system: write one as  Name { Angle 6  Axiom F  F=F+F--F+F }"},
    // Weighted rules: the weight, then the rules of one character together.
    {"WeightNotANumber", "S {\nAngle 4\nAxiom F\n  F(1)=FF\n  F(2x)=F\n}", 5, 5,
     "system 'S': the weight '2x' is not a number: write e.g. F(0.3)=FF"},
    {"WeightEmpty", "S {\nAngle 4\nAxiom F\nF()=FF\n}", 4, 3,
     "system 'S': the weight '' is not a number: write e.g. F(0.3)=FF"},
    {"WeightWithTwoPoints", "S {\nAngle 4\nAxiom F\nF(1.2.3)=FF\n}", 4, 3,
     "system 'S': the weight '1.2.3' is not a number: write e.g. F(0.3)=FF"},
    {"WeightNotClosed", "S {\nAngle 4\nAxiom F\nF(1=FF\n}", 4, 3,
     "system 'S': a weight is closed by ')' before '='"},
    {"WeightNegative", "S {\nAngle 4\nAxiom F\nF(1)=FF\nF(-0.5)=F\n}", 5, 3,
     "system 'S': the weight -0.5 is negative"},
    {"WeightsAllZero", "S {\nAngle 4\nAxiom F\n F(0)=FF\nF(0.0)=F\nF(.0)=F+F\n}", 4, 2,
     "system 'S': every weight of the rules for 'f' is 0: one of them must be more"},
    {"WeightedAfterPlain", "S {\nAngle 4\nAxiom X\nX=F\nY(1)=F\nx(1)=FF\n}", 6, 1,
     "system 'S': a rule for 'x' with a weight, but its rule at line 4 has none"},
    {"PlainAfterWeighted", "S {\nAngle 4\nAxiom X\nX(1)=F\nX(3)=G\n  X=FF\n}", 6, 3,
     "system 'S': a rule for 'x' without a weight, but its rule at line 4 has one"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, LSystemBadFile, ::testing::ValuesIn(BadFiles),
                         [](const ::testing::TestParamInfo<BadFile>& row) {
                             // Names the test after its row, e.g.
                             // Table/LSystemBadFile.GivesItsMessage/AngleZero; by default gtest
                             // would number them, and the numbers would shift whenever a row is
                             // inserted.
                             return std::string(row.param.name);
                         });

// What a file says is shown printable in the messages, and names that could
// not be shown are refused.
TEST(LSystemParse, MessagesShowTheFilePrintable)
{
    // The message is compared whole, with file and position, since any part of it could carry text
    // from the file.
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    // One character more than a name may have.
    const std::string long61(61, 'n');
    const Case cases[] = {
        {"a word with a C1 control", "S {\nAngle 4\nAxiom F\nbad\xC2\x9B[2J\n}",
         "test.l:4:1: system 'S': 'bad\\u{009b}[2J' is not Angle, Axiom or a rule C=STRING"},
        {"a name with a reversal",
         "Ab\xE2\x80\xAE"
         "c {\nAngle 4\nAxiom F\n}",
         "test.l:1:1: system 'Ab\\u{202e}c': a name may hold only letters, digits and & - _ ."},
        {"a name not UTF-8", "Ab\xFF {\nAngle 4\nAxiom F\n}",
         "test.l:1:1: system 'Ab\\xff': a name may hold only letters, digits and & - _ ."},
        {"a name too long", long61 + " {\nAngle 4\nAxiom F\n}",
         "test.l:1:1: system '" + std::string(60, 'n') +
             "\u2026': a name of at most 60 characters"},
        {"a long word", "S {\nAngle 4\nAxiom F\n" + std::string(100, 'w') + "\n}",
         "test.l:4:1: system 'S': '" + std::string(60, 'w') +
             "\u2026' is not Angle, Axiom or a rule C=STRING"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LSystemFile file = Parse(c.text);
        // Exactly one error: a refused name or word must not bring further messages about the same
        // system.
        ASSERT_EQ(file.Errors.size(), 1u);
        EXPECT_EQ(file.Errors[0].Text(), c.message);
    }
    // A name of 60 characters is fine; so are letters of any script.
    EXPECT_EQ(Parse(std::string(60, 'n') + " { Angle 4\nAxiom F\n}").Systems.size(), 1u);
    // Letters are not limited to ASCII in names, although a rule's character is.
    EXPECT_EQ(Parse("Снежинка_2 { Angle 4\nAxiom F\n}").Systems.size(), 1u);
}

TEST(LSystemParse, BracketsNestAtMost256Deep)
{
    // Builds an axiom with the given number of '[' around one F, all closed again, so that depth
    // is the one thing that can be wrong.
    const auto text = [](int nesting) {
        return "S {\nAngle 4\nAxiom F" + std::string(nesting, '[') + "F" +
               std::string(nesting, ']') + "\n}";
    };
    EXPECT_EQ(Parse(text(256)).Systems.size(), 1u);
    const LSystemFile deeper = Parse(text(257));
    ASSERT_EQ(deeper.Errors.size(), 1u);
    // "Axiom F" fills columns 1 to 7, so bracket number 257 stands at 7 + 257 = 264: the error
    // names the first bracket that goes too deep, not the start of the axiom.
    EXPECT_EQ(deeper.Errors[0].Text(), "test.l:3:264: system 'S': '[' nested more than 256 deep");
}

// A system is refused when even one rewriting goes over the limit. The text itself is only about
// 62,000 bytes, far below the limit for files, so it is the count that stops it.
TEST(LSystemParse, TooLargeSaysByHowMuch)
{
    // One rewriting reads the 2,000 X and 2,000 × 60,000 F.
    const std::string text =
        "S {\nAngle 4\nAxiom " + std::string(2000, 'X') + "\nX=" + std::string(60000, 'F') + "\n}";
    const LSystemFile file = Parse(text + "\nGood { Angle 4\nAxiom F\n}");
    ASSERT_EQ(file.Errors.size(), 1u);
    EXPECT_EQ(file.Errors[0].Text(),
              "test.l:1:1: system 'S': the system is too large: one rewriting already reads "
              "120002000 commands, more than 100000000");
    // The refusal concerns one system; the rest of the file still loads.
    EXPECT_NE(file.Find("Good"), nullptr);
}

// ---- Files ----------------------------------------------------------------------------------

TEST(LSystemFileLimits, ReadsAFile)
{
    const std::string path = Scratch("good.l");
    Write(path, "A { Angle 4\nAxiom F\n}\n");
    const LSystemFile file = ReadLSystemFile(path);
    // The path is kept as it was given.
    EXPECT_EQ(file.File, path);
    EXPECT_EQ(file.Systems.size(), 1u);
    EXPECT_TRUE(file.Errors.empty()) << file.ErrorText();
}

TEST(LSystemFileLimits, RefusesWhatIsNoLSystemFile)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string message; // after "PATH[:L:C]: "
        int line;
        int column;
    };
    // A good system padded with blanks to exactly the largest size allowed. The blanks mean
    // nothing to the parser, so the size alone decides: one byte more is refused below, and this
    // size is read at the end of the test.
    std::string exactLimit = "A { Angle 4\nAxiom F\n}\n";
    exactLimit += std::string(MaxLSystemFileBytes - exactLimit.size(), ' ');
    const Case cases[] = {
        {"nul.l", std::string("A { Angle 4\nAxiom F\0\n}\n", 21), "is not a text file (byte 0x00)",
         2, 8},
        {"png.l", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         "is not a text file (byte 0x00)", 3, 1},
        {"escape.l", "A {\n\x1b[31m}\n", "is not a text file (byte 0x1B)", 2, 1},
        {"large.l", exactLimit + " ", "is larger than 1 MiB: not an L-system file", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Scratch(c.name);
        Write(path, c.bytes);
        const LSystemFile file = ReadLSystemFile(path);
        // Nothing is kept from a refused file, not even a system that stood complete before the
        // fault, as in large.l.
        EXPECT_TRUE(file.Systems.empty());
        ASSERT_EQ(file.Errors.size(), 1u);
        EXPECT_EQ(file.Errors[0].Where.Line, c.line);
        EXPECT_EQ(file.Errors[0].Where.Column, c.column);
        // A file refused for its size has no position, so its message goes straight from the path
        // to the text.
        const std::string where =
            c.line > 0 ? ":" + std::to_string(c.line) + ":" + std::to_string(c.column) : "";
        EXPECT_EQ(file.Errors[0].Text(), path + where + ": " + c.message);
    }
    // Exactly 1 MiB is read.
    const std::string path = Scratch("limit.l");
    // The limit is inclusive.
    Write(path, exactLimit);
    EXPECT_EQ(ReadLSystemFile(path).Systems.size(), 1u);
}

TEST(LSystemFileLimits, MissingFileAndDirectory)
{
    const LSystemFile missing = ReadLSystemFile(Scratch("no-such-file.l"));
    ASSERT_EQ(missing.Errors.size(), 1u);
    // The reason after "cannot be read" is the system's own wording for a file that does not
    // exist, as POSIX platforms give it.
    EXPECT_EQ(missing.Errors[0].Text(),
              Scratch("no-such-file.l") + ": cannot be read: No such file or directory");
    // With an empty name Scratch returns its own folder, which it has just created, so the path
    // surely exists and is a directory.
    const std::string dir = Scratch("");
    const LSystemFile directory = ReadLSystemFile(dir);
    ASSERT_EQ(directory.Errors.size(), 1u);
    // Compares the message without its path, unlike the check above.
    EXPECT_EQ(directory.Errors[0].Message, "is a directory, not an L-system file");
}

// ---- Counts ------------------------------------------------------------------------------

TEST(LSystemCount, ClassicCounts)
{
    const LSystemFile file = Parse(R"(
        Koch { Angle 6
          Axiom F
          F=F+F--F+F
        }
        Hilbert { Angle 4
          Axiom X
          X=-YF+XFX+FY-
          Y=+XF-YFY-FX+
        }
        Heighway { Angle 4
          Axiom FX
          X=X+YF+
          Y=-FX-Y
        }
        Grow { Angle 4
          Axiom FX
          X=XX
        }
    )");
    // Fatal, because the lookups below are dereferenced without a check of their own.
    ASSERT_TRUE(file.Errors.empty()) << file.ErrorText();
    const LSystem& koch = *file.Find("koch");
    const LSystem& hilbert = *file.Find("hilbert");
    const LSystem& heighway = *file.Find("heighway");
    // Kept equal to 4^n by the loop header, so the expected counts need no power function.
    std::uint64_t four = 1;
    for (int n = 0; n <= 12; ++n, four *= 4) {
        SCOPED_TRACE("depth " + std::to_string(n));
        // The rule turns each F into four. Commands also include the F that are rewritten on the
        // way: depth 1 reads the axiom's F, then 4 F and 4 turns, 9 in all, and the formula gives
        // 4 + 5 × 3 / 3 = 9.
        EXPECT_EQ(CountSegments(koch, n), four);
        // 4^n F drawn, and (4^n - 1) / 3 F rewritten, each into four turns besides.
        EXPECT_EQ(CountCommands(koch, n), four + 5 * (four - 1) / 3);
        // The axiom X draws nothing. Each X or Y brings 3 F and 4 new variables, so the segments
        // go 0, 3, 15, 63: 4^n - 1.
        EXPECT_EQ(CountSegments(hilbert, n), four - 1);
        // Each X or Y adds one F and becomes two variables. With the F of the axiom that makes 1 +
        // (1 + 2 + 4 + ...) = 2^n.
        EXPECT_EQ(CountSegments(heighway, n), std::uint64_t{1} << n);
    }
    // Variables that multiply without drawing still count as work.
    const LSystem& grow = *file.Find("grow");
    // The one F of the axiom has no rule and is drawn once, however deep the variables go.
    EXPECT_EQ(CountSegments(grow, 20), 1u);
    // That F, and the X of all levels from 0 to 20: 1 + 2 + 4 + ... + 2^20 = 2^21 - 1.
    EXPECT_EQ(CountCommands(grow, 20), 1u + (std::uint64_t{1} << 21) - 1);
}

TEST(LSystemCount, SaturatesAndLimitsTheDepth)
{
    const LSystem koch = Only(Parse("K { Angle 6\nAxiom F\nF=F+F--F+F\n}"));
    // Too large for 64 bits. The count must stay at the top value instead of wrapping round to a
    // small one, which would pass any limit.
    EXPECT_EQ(CountSegments(koch, 40), SaturatedCount); // 4^40 = 2^80
    EXPECT_EQ(CountCommands(koch, 1000), SaturatedCount);
    // (8 × 4^n - 5) / 3 commands: 44,739,241 at depth 12, 178,956,969 at 13.
    EXPECT_EQ(CountCommands(koch, 12), 44'739'241u);
    EXPECT_EQ(CountCommands(koch, 13), 178'956'969u);
    // Set while parsing, from the limit of 100,000,000 commands: depth 12 stays below it and depth
    // 13 goes over.
    EXPECT_EQ(koch.DeepestDepth, 12);
    // A count equal to the limit still fits; one command less allowed and the answer drops to 11.
    EXPECT_EQ(DeepestDepthWithin(koch, 44'739'241), 12);
    EXPECT_EQ(DeepestDepthWithin(koch, 44'739'240), 11);
    // Depth 0 is the least answer, even though the axiom alone already reads one command.
    EXPECT_EQ(DeepestDepthWithin(koch, 0), 0);

    // The deepest depth within a limit, as one level after another gives it,
    // for systems that grow fast, slowly (the shortcut for steady growth), or
    // steadily only after a while.
    const LSystemFile growth = Parse(R"(
        Linear { Angle 4
          Axiom FX
          X=XF
        }
        Late { Angle 4
          Axiom A
          A=B
          B=E
          E=EFF
        }
        Square { Angle 4
          Axiom X
          X=XY
          Y=YF
        }
        Mixed { Angle 4
          Axiom AX
          A=AF
          X=XX
        }
    )");
    ASSERT_TRUE(growth.Errors.empty()) << growth.ErrorText();
    // Linear reads 2n + 2 commands at depth n, so a limit of 50 is met exactly at 24. Late reads
    // 1, 2, 3, 6, 9: its steady step of 3 begins only after depth 2, and a shortcut that trusted
    // the first differences would go wrong. Square grows by more at each level, and in Mixed a
    // doubling variable soon outweighs a steady one.
    for (const LSystem& system : growth.Systems)
        for (const std::uint64_t limit : {std::uint64_t{3}, std::uint64_t{50}, std::uint64_t{1234},
                                          std::uint64_t{100'000}, MaxCommandsPerDrawing}) {
            SCOPED_TRACE(system.Name + " within " + std::to_string(limit));
            int expected = 0;
            // The plain way to the answer: go one level deeper while the next count still fits. It
            // relies on counts that do not fall with depth, and MaxRewritings ends it for systems
            // that grow too slowly to reach the limit.
            while (expected < MaxRewritings && CountCommands(system, expected + 1) <= limit)
                ++expected;
            EXPECT_EQ(DeepestDepthWithin(system, limit), expected);
        }

    // Nothing grows: the depth stops at the deepest recursion there is.
    const LSystem still = Only(Parse("S { Angle 4\nAxiom FX\nX=X\n}"));
    // No count reaches the limit here, so the bound on rewritings decides instead.
    EXPECT_EQ(still.DeepestDepth, MaxRewritings);
    // The F is read once and the X once at each level from 0 to MaxRewritings: 1 + (MaxRewritings
    // + 1).
    EXPECT_EQ(CountCommands(still, MaxRewritings), 2u + MaxRewritings);
    // A depth beyond the bound counts as the bound itself.
    EXPECT_EQ(CountCommands(still, MaxRewritings + 5), 2u + MaxRewritings);
}
