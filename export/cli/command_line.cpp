/*
 * Turns the arguments of uzorgrad-render into checked export options, and prints its help and
 * lists. Parse first collects the text of each option, then settles what is drawn and how deep,
 * then angle, size and view, and last the output file and the animation, because later parsers
 * read fields that earlier ones set. The small parsers refuse bad text by throwing Failure, which
 * ParseCommandLine turns into an Error result carrying the message. Nothing is drawn here.
 */
#include "command_line.h"

#include "core/message_text.h"
#include "export/share_link.h"
#include "core/variation.h"
#include "render/drawing_context.h"
#include "render/fractals.h"
#include "render/lsystem_view.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <ostream>
#include <sstream>
#include <string_view>

namespace {

// Thrown by the parsers with the whole message for the user. It does not derive from
// std::exception, so a handler for that type would miss it; ParseCommandLine catches it by its own
// name.
struct Failure {
    std::string message;
};

// The pieces written one after another, as a stream writes them.
template <typename... Pieces>
std::string Str(const Pieces&... pieces)
{
    // A fresh stream has default formatting, so a double is written with at most six significant
    // digits and without trailing zeros: 50.0 reads 50 in a message.
    std::ostringstream s;
    (s << ... << pieces);
    return s.str();
}

// Whole text as one number of the type, or nothing.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text)
{
    Number value{};
    const char* end = text.data() + text.size();
    // from_chars skips no blanks, takes no leading plus and ignores the locale, so " 5" and "+5"
    // are refused and the decimal point is a full stop everywhere. It stops at the first character
    // that does not fit: for "12a" ptr stays short of end, and the text is refused instead of read
    // as 12.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end)
        return std::nullopt;
    // from_chars reads "inf" and "nan" as floating-point numbers without an error, so they have to
    // be turned away here. For integer types the test is not compiled at all.
    if constexpr (std::is_floating_point_v<Number>) {
        if (!std::isfinite(value))
            return std::nullopt;
    }
    return value;
}

const FractalInfo& ParseKind(std::string_view text)
{
    // A text that is wholly a number is looked up as a number only, anything else as a name. The
    // count of 21 in the message is written by hand, here and in Parse, and has to follow the
    // table of fractals.
    const FractalInfo* fractal = nullptr;
    if (const auto number = ParseNumber<int>(text))
        fractal = FindFractal(*number);
    else
        fractal = FindFractal(text);
    if (!fractal)
        throw Failure{Str("--kind ", Quoted(text), " is no fractal; --list shows the 21 kinds")};
    return *fractal;
}

// Reads the number itself instead of calling ParseNumber, so that a number too large for a double
// can be told from text that is no number. The option's name is a parameter because --angle-to is
// read here too and the message must name the right one.
double ParseAngle(std::string_view text, std::string_view option = "--angle")
{
    double angle = 0;
    const char* end = text.data() + text.size();
    // On overflow from_chars leaves angle at its 0 and reports result_out_of_range. So 1e999
    // passes the first test, its text being a number, and is refused by the second as out of
    // range; "abc" already fails the first.
    const auto [ptr, ec] = std::from_chars(text.data(), end, angle);
    if (text.empty() || ptr != end || (ec != std::errc{} && ec != std::errc::result_out_of_range) ||
        !std::isfinite(angle))
        throw Failure{Str(option, " ", Quoted(text), " is not a number of degrees")};
    if (ec == std::errc::result_out_of_range || !(std::fabs(angle) <= MaxAngleDegrees))
        throw Failure{Str(option, " ", Quoted(text), " is out of range: ", -MaxAngleDegrees, " to ",
                          MaxAngleDegrees, " degrees")};
    return angle;
}

// A finite value that stays finite as the single the viewer keeps it in.
std::optional<float> ParseSingle(std::string_view text)
{
    // Read as a double first, then compared with the largest single before the cast: 1e39 is a
    // fine double but has no finite single, and is refused here instead of becoming infinite.
    const auto value = ParseNumber<double>(text);
    if (!value || std::fabs(*value) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(*value);
}

// The comma-separated parts of an option's value, empty ones included.
std::vector<std::string_view> SplitAtCommas(std::string_view text)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        // After the last comma, comma is npos and the count passed to substr is huge; substr cuts
        // it at the end of the text. "1,,2" gives three parts with an empty middle one, which the
        // number parsers then refuse, and an empty text gives one empty part.
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string_view::npos)
            return parts;
        start = comma + 1;
    }
}

// The view of a drawing by the pixel: three doubles, kept in double
// precision, however narrow.
void ParseDeepView(std::string_view text, ExportOptions& o)
{
    const std::vector<std::string_view> parts = SplitAtCommas(text);
    // An edge stays empty if its part is no number or lies beyond DeepViewLimit, so both faults
    // end in the same message. With a wrong number of parts the loop is skipped, which keeps the
    // index within parts.
    std::optional<double> edges[3];
    if (parts.size() == 3)
        for (int i = 0; i < 3; ++i)
            if (const auto v = ParseNumber<double>(parts[i]); v && std::fabs(*v) <= DeepViewLimit)
                edges[i] = v;
    if (parts.size() != 3 || !edges[0] || !edges[1] || !edges[2])
        throw Failure{
            Str("--view ", Quoted(text), " is not LEFT,RIGHT,TOP: three numbers, e.g. -2,2,2")};
    if (!(*edges[0] < *edges[1]))
        throw Failure{Str("--view ", Quoted(text), ": LEFT must be less than RIGHT")};
    // The view is kept as left edge, top edge and width: -2,2,2 becomes left -2, top 2, width 4.
    // The single-precision edges below are filled in as well, but for a narrow view left and right
    // may round to the same number there, which is why Parse tests them again for formats other
    // than PNG.
    o.view = {.BaseLeft = *edges[0], .BaseTop = *edges[2], .Width = *edges[1] - *edges[0]};
    o.left = static_cast<float>(*edges[0]);
    o.right = static_cast<float>(*edges[1]);
    o.top = static_cast<float>(*edges[2]);
}

void ParseView(std::string_view text, ExportOptions& o)
{
    // byPixel chooses the precision, so Parse must have settled the depth before it calls this.
    if (o.byPixel) {
        ParseDeepView(text, o);
        return;
    }
    const std::vector<std::string_view> parts = SplitAtCommas(text);
    std::optional<float> edges[3];
    if (parts.size() == 3)
        for (int i = 0; i < 3; ++i)
            edges[i] = ParseSingle(parts[i]);
    if (parts.size() != 3 || !edges[0] || !edges[1] || !edges[2])
        throw Failure{
            Str("--view ", Quoted(text), " is not LEFT,RIGHT,TOP: three numbers, e.g. -2,2,2")};
    // The edges are compared after rounding to singles: 1 and 1.00000001 are both 1 by now and are
    // refused, as the window would have no width. Only the double-precision branch can take such a
    // view.
    if (!(*edges[0] < *edges[1]))
        throw Failure{Str("--view ", Quoted(text), ": LEFT must be less than RIGHT")};
    // Each edge may fit a single while their distance does not: from -3e38 to 3e38 is 6e38, beyond
    // the largest single of about 3.4e38. The subtraction is done in double so that the cast is
    // where it overflows and can be noticed.
    if (!std::isfinite(static_cast<float>(static_cast<double>(*edges[1]) - *edges[0])))
        throw Failure{
            Str("--view ", Quoted(text), " is wider than a single-precision number holds")};
    o.left = *edges[0];
    o.right = *edges[1];
    o.top = *edges[2];
}

void ParseSize(std::string_view text, ExportOptions& o)
{
    // Only the first x splits the text, so in "1x2x3" the height would be "2x3", which is no
    // number. Without an x both sides stay empty and the same message is given.
    const std::size_t x = text.find_first_of("xX");
    const auto width =
        x == std::string_view::npos ? std::nullopt : ParseNumber<int>(text.substr(0, x));
    const auto height =
        x == std::string_view::npos ? std::nullopt : ParseNumber<int>(text.substr(x + 1));
    if (!width || !height)
        throw Failure{Str("--size ", Quoted(text), " is not WIDTHxHEIGHT, e.g. 280x231")};
    if (*width < 1 || *height < 1 || *width > MaxImageSide || *height > MaxImageSide)
        throw Failure{
            Str("--size ", Quoted(text), ": width and height must be 1 to ", MaxImageSide)};
    o.width = *width;
    o.height = *height;
}

std::uint64_t ParseByteCount(std::string_view text)
{
    std::string_view digits = text;
    std::uint64_t unit = 1;
    // The suffix may be a small or a capital letter and counts in powers of 1024: 64M is 64 ×
    // 1048576 = 67108864 bytes. The guard is needed because back() of an empty text is undefined.
    if (!digits.empty()) {
        // The cast matters: toupper is undefined for negative values, and a char of a non-ASCII
        // letter can be negative.
        switch (std::toupper(static_cast<unsigned char>(digits.back()))) {
        case 'K': unit = std::uint64_t{1} << 10; break;
        case 'M': unit = std::uint64_t{1} << 20; break;
        case 'G': unit = std::uint64_t{1} << 30; break;
        default: break;
        }
        if (unit != 1)
            digits.remove_suffix(1);
    }
    const auto count = ParseNumber<std::uint64_t>(digits);
    // Overflow is tested by division before the multiplication below, which would wrap round
    // silently. With G the largest count accepted is 17179869183; one more would make 2 to the
    // 64th. A lone "K" leaves no digits and fails as no number.
    if (!count || *count == 0 || *count > std::numeric_limits<std::uint64_t>::max() / unit)
        throw Failure{Str("--max-svg-bytes ", Quoted(text),
                          " is not a positive number of bytes (K, M, G allowed)")};
    return *count * unit;
}

std::uint64_t ParsePrimitiveCount(std::string_view text)
{
    // Zero is refused too, so a limit given by the user is at least 1. The number type is
    // unsigned, and from_chars then takes no minus sign.
    const auto count = ParseNumber<std::uint64_t>(text);
    if (!count || *count == 0)
        throw Failure{Str("--max-primitives ", Quoted(text), " is not a positive whole number")};
    return *count;
}

void ParseOut(std::string_view text, ExportOptions& o)
{
    if (text.empty())
        throw Failure{"--out needs a file name ending in .png, .svg, .gif or .webp"};
    // The overload with an error code does not throw: a file that does not exist yet, the usual
    // case, simply counts as no directory, and so does a path that cannot be examined.
    if (std::error_code ec; std::filesystem::is_directory(std::filesystem::path(text), ec))
        throw Failure{Str("--out ", QuotedPath(text), " is a directory")};
    const std::string lower = AsciiLower(text);
    // The two animated formats are recognised here from the lower-case name, so .GIF works as well
    // as .gif, and they override what FormatOfFile found. The format set below decides whether
    // ParseAnimation asks for --frames and --angle-to or refuses them.
    std::optional<OutputFormat> format = FormatOfFile(text);
    if (lower.ends_with(".gif"))
        format = OutputFormat::Gif;
    else if (lower.ends_with(".webp"))
        format = OutputFormat::Webp;
    if (!format)
        throw Failure{Str("--out ", QuotedPath(text), " must end in .png, .svg, .gif or .webp")};
    o.format = *format;
    o.out = std::string(text);
}

// --frames, --angle-to and --fps: an animation's, and only an animation's.
void ParseAnimation(const std::optional<std::string>& frames,
                    const std::optional<std::string>& angleTo,
                    const std::optional<std::string>& fps, ExportOptions& o)
{
    // Reads the format, angle and size from the options, so it has to run after ParseOut,
    // ParseAngle and ParseSize have filled them in.
    if (!IsAnimation(o.format)) {
        if (frames || angleTo || fps)
            throw Failure{Str(frames    ? "--frames"
                              : angleTo ? "--angle-to"
                                        : "--fps",
                              " makes an animation: --out FILE.gif or FILE.webp")};
        return;
    }
    // Both are required, and the message names the one that is absent, --frames first if neither
    // was given. --fps may be left out; o.fps then keeps the value it came with.
    if (!frames || !angleTo)
        throw Failure{Str("--out ", QuotedPath(o.out), " is an animation: it needs ",
                          frames ? "--angle-to B" : "--frames N", " as well")};
    const auto n = ParseNumber<int>(*frames);
    if (!n)
        throw Failure{Str("--frames ", Quoted(*frames), " is not a whole number")};
    if (*n < 2 || *n > MaxAnimationFrames)
        throw Failure{Str("--frames ", *n, " is out of range: 2 to ", MaxAnimationFrames)};
    o.frames = *n;
    o.angleTo = ParseAngle(*angleTo, "--angle-to");
    // An exact comparison of doubles is enough: it is meant for the same angle given twice, and
    // angles that differ at all are let through.
    if (o.angleTo == o.angle)
        throw Failure{Str("--angle-to ", Quoted(*angleTo),
                          " is the angle the animation starts at: it would not move")};
    if (fps) {
        const auto f = ParseNumber<double>(*fps);
        if (!f || !(*f >= MinFps && *f <= MaxFps))
            throw Failure{Str("--fps ", Quoted(*fps), " is not a number of frames a second from ",
                              MinFps, " to ", MaxFps)};
        o.fps = *f;
    }
    // Checked on the options and not on the text of --size, so a size left at its default has to
    // pass too. This limit comes on top of the one in ParseSize.
    if (o.width > MaxAnimationSide || o.height > MaxAnimationSide)
        throw Failure{Str("--size ", o.width, "x", o.height, ": an animation's frames are at most ",
                          MaxAnimationSide, " pixels a side")};
}

// The file of --lsystem, with at least one good system; the faulty ones go
// to the warnings, which --list shows.
LSystemFile ReadLSystem(const std::string& path, std::vector<std::string>& warnings)
{
    LSystemFile file = ReadLSystemFile(path);
    // front() below relies on the reader having reported at least one fault whenever it found no
    // system. With three faults the message shows the first and "(and 2 more faults)".
    if (file.Systems.empty()) {
        // One line: the first fault, and how many more there are.
        std::string message = "--lsystem: " + file.Errors.front().Text();
        if (file.Errors.size() > 1)
            message += Str(" (and ", file.Errors.size() - 1, " more faults)");
        throw Failure{message};
    }
    for (const LSystemError& e : file.Errors)
        warnings.push_back("skipped: " + e.Text());
    return file;
}

// The system of --name, or the file's first one without it. A faulty system
// of that name is refused with its own fault.
std::shared_ptr<const LSystem> ChooseLSystem(const LSystemFile& file,
                                             const std::optional<std::string>& name)
{
    // The chosen system is copied into a shared pointer of its own, so the options stay valid
    // whatever becomes of the file's list. front() is defined because ReadLSystem has refused a
    // file without systems.
    if (!name)
        return std::make_shared<const LSystem>(file.Systems.front());
    // Good systems are searched before the faults, so if a good and a faulty one share a name the
    // good one is drawn.
    if (const LSystem* system = file.Find(*name))
        return std::make_shared<const LSystem>(*system);
    for (const LSystemError& e : file.Errors)
        if (SameName(e.System, *name))
            throw Failure{"--name: " + e.Text()};
    throw Failure{"--name: " + NameNotInFile(file, *name).Text()};
}

// Options that take a value, and the flags that do not.
constexpr std::string_view ValueOptions[] = {
    "--kind",          "--depth",          "--angle",   "--view",     "--size",     "--out",
    "--max-svg-bytes", "--max-primitives", "--lsystem", "--name",     "--angle-to", "--frames",
    "--fps",           "--detail",         "--link",    "--variation"};
// Parse accepts a name only if it is in one of these two lists, then finds its variable by a chain
// of comparisons whose last branch takes whatever is left: --help for flags, --max-primitives for
// values. An option added to a list but not to its chain would silently land there.
constexpr std::string_view FlagOptions[] = {"--transparent", "--smooth", "--list", "--help", "-h"};

ParsedCommandLine Parse(const std::vector<std::string>& args)
{
    ParsedCommandLine result;
    ExportOptions& o = result.options;
    // The loop only stores text here, and it is interpreted afterwards, so the options may come in
    // any order: --view may stand before the --depth pixel that changes how it is read. An empty
    // optional means the option was not given.
    std::optional<std::string> kind, depth, angle, view, size, out, maxSvg, maxPrimitives, lsystem,
        name, angleTo, frames, fps, detail, link, variation;
    bool list = false;
    bool help = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::optional<std::string_view> inlineValue;
        // Only the first equals sign splits, so --out=a=b.png names the file a=b.png. A single
        // dash is not split: -h=1 stays whole and is refused as unknown.
        if (const std::size_t eq = arg.find('='); arg.starts_with("--") && eq != arg.npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        if (std::ranges::find(FlagOptions, arg) != std::end(FlagOptions)) {
            if (inlineValue)
                throw Failure{Str(arg, " takes no value")};
            // A reference to the flag itself, so that one test and one assignment serve them all.
            // -h and --help share a variable, and giving both counts as giving it twice.
            bool& flag = arg == "--transparent" ? o.transparent
                         : arg == "--smooth"    ? o.smooth
                         : arg == "--list"      ? list
                                                : help;
            if (flag)
                throw Failure{Str(arg == "-h" ? "--help" : arg, " is given twice")};
            flag = true;
            continue;
        }
        if (std::ranges::find(ValueOptions, arg) == std::end(ValueOptions)) {
            if (arg.starts_with("-"))
                throw Failure{Str("unknown option ", Quoted(arg), "; --help lists the options")};
            throw Failure{Str("unexpected argument ", Quoted(arg), "; --help lists the options")};
        }
        // The next argument is taken as it stands, even with a leading dash; otherwise --angle -30
        // and --view -2,2,2 would not work. An empty value as in --out= counts as given and is
        // left for the option's own parser to refuse.
        std::string value;
        if (inlineValue)
            value = std::string(*inlineValue);
        else if (i + 1 < args.size())
            value = args[++i];
        else
            throw Failure{Str(arg, " needs a value")};

        std::optional<std::string>& slot = arg == "--kind"            ? kind
                                           : arg == "--depth"         ? depth
                                           : arg == "--angle"         ? angle
                                           : arg == "--view"          ? view
                                           : arg == "--size"          ? size
                                           : arg == "--out"           ? out
                                           : arg == "--lsystem"       ? lsystem
                                           : arg == "--name"          ? name
                                           : arg == "--angle-to"      ? angleTo
                                           : arg == "--frames"        ? frames
                                           : arg == "--fps"           ? fps
                                           : arg == "--detail"        ? detail
                                           : arg == "--link"          ? link
                                           : arg == "--variation"     ? variation
                                           : arg == "--max-svg-bytes" ? maxSvg
                                                                      : maxPrimitives;
        // A second value is a mistake in one of the two, not a change of mind.
        if (slot)
            throw Failure{Str(arg, " is given twice")};
        slot = std::move(value);
    }

    // Help comes before the checks of combinations and needs no other option, but an unknown or
    // repeated option has already been refused in the loop.
    if (help) {
        result.action = ParsedCommandLine::Action::Help;
        return result;
    }
    if (kind && lsystem)
        throw Failure{"--kind and --lsystem: one or the other"};
    if (link && (kind || lsystem))
        throw Failure{Str("--link and ", kind ? "--kind" : "--lsystem",
                          ": one or the other, the link names what it draws")};
    if (name && !lsystem)
        throw Failure{"--name chooses a system of an --lsystem file"};
    if (variation && !lsystem && !link)
        throw Failure{"--variation chooses a variant of an --lsystem file's or a --link's system"};
    if (variation && !IsVariationCode(*variation))
        throw Failure{Str("--variation ", Quoted(*variation),
                          " is no code: one to six capital Latin letters, e.g. KTX")};
    if (variation)
        o.variation = *variation;
    // Read before the --list branch, which returns the file's systems and warnings without asking
    // for a depth or an output file. A file without a good system therefore fails for --list too.
    if (lsystem)
        result.lsystems = ReadLSystem(*lsystem, result.warnings);
    if (list) {
        result.action = ParsedCommandLine::Action::List;
        return result;
    }
    // What the link holds, which the other options then override.
    std::optional<SharedPicture> shared;
    if (link) {
        LinkReading reading = ReadLink(*link);
        if (!reading.picture)
            throw Failure{"--link: " + reading.message};
        shared = std::move(reading.picture);
    }
    if (!kind && !lsystem && !shared)
        throw Failure{"--kind, --lsystem or --link is missing; --list shows the 21 kinds"};
    // Only a link can stand in for --depth; further down shared is used without a test wherever
    // depth is empty, and this check is what makes that valid.
    if (!depth && !shared)
        throw Failure{"--depth is missing"};
    if (!out)
        throw Failure{"--out is missing: a file name ending in .png, .svg, .gif or .webp"};

    int limit = 1;
    // A link fills in the options first, and those given on the command line are applied over them
    // further down. Moving these assignments after the parsers would let the link win.
    if (shared) {
        o.fractal = &shared->fractal();
        o.lsystem = shared->lsystem;
        limit = o.lsystem ? o.lsystem->DeepestDepth : ExportDepthLimit(*o.fractal);
        o.angle = shared->angle;
        o.left = shared->left;
        o.right = shared->right;
        o.top = shared->top;
        // Joined by "or" because --smooth is a flag with no opposite: it can switch smoothing on
        // over a link, not off.
        o.smooth = o.smooth || shared->smooth;
        // The code from --variation, set above, takes precedence; a link without one leaves the
        // default in place.
        if (!variation && !shared->variation.empty())
            o.variation = shared->variation;
    } else if (lsystem) {
        result.warnings.clear(); // the other systems' faults are not this drawing's
        o.lsystem = ChooseLSystem(*result.lsystems, name);
        o.fractal = &LSystemFractal;
        limit = o.lsystem->DeepestDepth;
    } else {
        o.fractal = &ParseKind(*kind);
        limit = ExportDepthLimit(*o.fractal);
    }
    NamePicture(o);
    const bool linkZooms = shared && shared->endlessZoom;
    // If --depth is given, its word alone decides: a plain number turns a link's endless zoom off.
    // The link's own setting counts only without it.
    if (depth ? *depth == "pixel" : linkZooms) {
        // The viewer's endless zoom: down to the picture's pixel.
        o.byPixel = true;
        o.depth = 1;
        // With --depth pixel over a zooming link, the link's view and detail are still used. Any
        // other picture starts from its single-precision edges, with the width subtracted in
        // double. A --view read below replaces either.
        if (linkZooms) {
            o.view = shared->view;
            o.detail = shared->detail;
        } else {
            o.view = {.BaseLeft = o.left,
                      .BaseTop = o.top,
                      .Width = static_cast<double>(o.right) - o.left};
        }
    } else if (!depth) {
        o.depth = shared->depth;
    } else {
        // The limit was chosen above to suit the fractal or system. The number must fill the whole
        // text, so "5px" is refused and not read as 5.
        const auto d = ParseNumber<int>(*depth);
        if (!d)
            throw Failure{Str("--depth ", Quoted(*depth), " is not a whole number or pixel")};
        if (*d < 1 || *d > limit)
            throw Failure{Str("--depth ", *d, " is out of range for ", o.name, ": 1 to ", limit,
                              lsystem ? " (deeper would read more than 100000000 commands)" : "")};
        o.depth = *d;
    }
    // Placed after the depth because it needs byPixel, and after the link because its value
    // replaces the link's detail.
    if (detail) {
        if (!o.byPixel)
            throw Failure{"--detail sets the threshold of --depth pixel"};
        const auto levels = ParseNumber<int>(*detail);
        if (!levels || *levels < DeepCoarsest || *levels > DeepFinest)
            throw Failure{Str("--detail ", Quoted(*detail), " is not a whole number from ",
                              DeepCoarsest, " to ", DeepFinest)};
        o.detail = *levels;
    }
    if (angle)
        o.angle = ParseAngle(*angle);
    if (size)
        ParseSize(*size, o);
    // Comes after the depth branch, whose byPixel selects the precision, and overwrites the edges
    // taken from a link or the defaults.
    if (view)
        ParseView(*view, o);
    if (maxSvg)
        o.maxSvgBytes = ParseByteCount(*maxSvg);
    if (maxPrimitives)
        o.maxPrimitives = ParsePrimitiveCount(*maxPrimitives);
    ParseOut(*out, o);
    // An SVG keeps the world window in single precision, and its frame
    // needs one: a view too narrow for it is drawn as a PNG only.
    if (o.byPixel && o.format != OutputFormat::Png &&
        !(o.left < o.right && std::isfinite(static_cast<float>(o.right - o.left))))
        throw Failure{Str(view ? "--view " + Quoted(*view) : std::string("--link's view"),
                          " is narrower than single precision holds: by the pixel only a PNG")};
    ParseAnimation(frames, angleTo, fps, o);
    result.action = ParsedCommandLine::Action::Render;
    return result;
}

} // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    // Catches Failure only; other exceptions, such as running out of memory, pass on to the
    // caller. The error is returned in a fresh result, so no half-filled options go out with it.
    try {
        return Parse(args);
    } catch (const Failure& failure) {
        ParsedCommandLine result;
        result.action = ParsedCommandLine::Action::Error;
        result.error = failure.message;
        return result;
    }
}

int ExportDepthLimit(const FractalInfo& fractal)
{
    // Asks with a newly made context and a constant stack size, so the limit depends on the
    // fractal alone and not on a drawing's state. The depth check and --list both use it and so
    // agree.
    return MaxDrawableDepth(DrawingContext{}, fractal.Kind, GuaranteedStackEntries);
}

AngleRange DefaultAngleRange(const FractalInfo& fractal)
{
    // At start-up the divisor is 1; a divisor row sets its own first.
    const int divisor = fractal.IsDivisorRow() ? fractal.AngleDivisor : 1;
    // The bar runs from 0 to BarMax and its zero angle lies somewhere along it; both ends are
    // measured from there. A bar of 360 with its zero at 180 would give -180 to 180, and the span
    // is BarMax wherever the zero lies.
    const int zero = AngleZeroPosition(fractal.BarMax, divisor);
    return {-zero, fractal.BarMax - zero};
}

void PrintUsage(std::ostream& out)
{
    // The limits of the angle, the frames and an animation's side are streamed from their
    // constants. Others are plain text, such as 65536 pixels, 1 to 50 frames a second, 4 and -8
    // for --detail and the defaults, and must be edited by hand when the values change.
    out << "Usage: uzorgrad-render --kind K --depth D [--angle A] [--view LEFT,RIGHT,TOP]\n"
           "                       [--size WxH] [--transparent] [--smooth] [--max-svg-bytes N]\n"
           "                       [--max-primitives N]\n"
           "                       --out FILE.png|FILE.svg\n"
           "       uzorgrad-render --kind K --depth D --angle A --angle-to B --frames N\n"
           "                       [--fps F] ... --out FILE.gif|FILE.webp\n"
           "       uzorgrad-render --lsystem FILE.l [--name NAME] [--variation CODE]\n"
           "                       --depth D [--angle A] ...\n"
           "       uzorgrad-render --link LINK [--depth D] [--angle A] ... --out FILE\n"
           "       uzorgrad-render --list [--lsystem FILE.l]\n"
           "\n"
           "Draws one of Uzorgrad's fractals, or an L-system of a .l file, as the viewer\n"
           "shows it, into a PNG picture (through OpenGL, off screen) or an SVG drawing;\n"
           "or the bend of its angle as an animated GIF or WebP.\n"
           "\n"
           "  --kind K           the fractal: its number or its name, as --list shows them\n"
           "  --lsystem FILE.l   a file of L-systems instead of --kind; --list --lsystem\n"
           "                     FILE.l lists its systems\n"
           "  --name NAME        the system of the --lsystem file (default its first)\n"
           "  --link LINK        a uzorgrad: link, as the viewer's \"Копировать ссылку\"\n"
           "                     (Ctrl+L) copies it: the fractal or L-system, depth, angle,\n"
           "                     view, endless zoom and smoothing it holds; the other\n"
           "                     options override them (--smooth can only add smoothing)\n"
           "  --variation CODE   for a system with chance in its rules (weighted rules,\n"
           "                     --list says which), the variant: one to six capital\n"
           "                     letters (default A); the same code draws the same\n"
           "                     picture at every depth, size and in every format\n"
           "  --depth D          recursion depth, from 1 to the fractal's limit (--list);\n"
           "                     for an L-system, the number of rewritings; or pixel: the\n"
           "                     depth follows the view down to the picture's pixel, as\n"
           "                     the viewer's endless zoom (key Z) draws it\n"
           "  --detail N         with --depth pixel, N levels finer (up to 4) or coarser\n"
           "                     (down to -8) than a pixel, as Enter and Backspace move it\n"
           "  --angle A          the angle of the viewer's scroll bar, degrees (default 0,\n"
           "                     at most "
        << MaxAngleDegrees
        << " either way); for an L-system, added to every + and -\n"
           "                     turn\n"
           "  --view L,R,T       world x at the left and right edges, y at the top edge\n"
           "                     (default -2,2,2); the bottom follows from the size; with\n"
           "                     --depth pixel read and kept in double precision\n"
           "  --size WxH         pixels, each side 1 to 65536 (default 280x231, the viewer's\n"
           "                     drawing area)\n"
           "  --transparent      no light grey panel behind the fractal\n"
           "  --smooth           smooth lines, as the viewer's \"Сглаживание\" (key A) draws\n"
           "                     them: PNG, GIF and WebP drawn multisampled, or at twice\n"
           "                     the size and averaged where OpenGL offers no\n"
           "                     multisampling; an SVG is the same either way, its\n"
           "                     viewer smooths it\n"
           "  --max-svg-bytes N  largest SVG file to write (default 64M; K, M, G allowed)\n"
           "  --max-primitives N\n"
           "                     largest drawing to make, in primitives, as estimated\n"
           "                     before drawing (default 10000000000); for an animation,\n"
           "                     all its frames together\n"
           "  --angle-to B       the angle an animation ends at: its frames turn the bend\n"
           "                     evenly from --angle A to B, both included\n"
           "  --frames N         the animation's frames, 2 to "
        << MaxAnimationFrames << "; each side at most " << MaxAnimationSide
        << " pixels\n"
           "  --fps F            the animation's frames a second, 1 to 50 (default 25)\n"
           "  --out FILE         where to write; the ending chooses PNG, SVG, or an\n"
           "                     animation: .gif (GIF, one palette a frame) or .webp\n"
           "                     (WebP, lossless); either plays on for ever\n"
           "  --list             the fractals, their names, depth limits, angle ranges and\n"
           "                     captions (in English and in Russian)\n"
           "                     (with --lsystem, the file's systems, and whether they\n"
           "                     have chance in their rules)\n"
           "\n"
           "Each option is given once. The file appears only when it is complete; a\n"
           "symbolic link in a world-writable directory is followed only if it is yours or\n"
           "the directory owner's. Exit status: 0 written, 1 failed (a write error, no\n"
           "OpenGL), 2 refused (bad input, an unsafe link, beyond a limit), 130 interrupted.\n"
           "PNG, GIF and WebP need OpenGL: EGL without any display, or else a display\n"
           "(X11, Xvfb).\n";
}

void PrintFractalList(std::ostream& out)
{
    out << "kind  name             depth  angle  default range  in English               caption\n";
    for (const FractalInfo& f : Fractals) {
        const AngleRange range = DefaultAngleRange(f);
        // setw holds for the next item only, so Str joins "1-" and the limit into one piece first;
        // otherwise only "1-" would be padded. std::right is set anew because the previous row
        // left the stream at std::left. The caption comes last and unpadded, as setw counts bytes
        // and not letters.
        out << std::right << std::setw(4) << f.Kind << "  " << std::left << std::setw(15) << f.Slug
            << "  " << std::setw(5) << Str("1-", ExportDepthLimit(f)) << "  " << std::setw(5)
            << (f.UsesAngle ? "yes" : "no") << "  " << std::setw(13)
            << Str(range.low, "..", range.high) << "  " << std::setw(23) << f.EnglishName << "  "
            << f.Caption << '\n';
    }
}

void PrintLSystemList(std::ostream& out, const LSystemFile& file)
{
    // The column widths here are matched by hand to those in the rows below. setw pads but never
    // cuts, so a name longer than 24 bytes pushes the rest of its row to the right.
    out << "name                      depth    angle   chance\n";
    for (const LSystem& s : file.Systems)
        out << std::left << std::setw(24) << s.Name << "  " << std::setw(7)
            << Str("1-", s.DeepestDepth) << "  " << std::setw(6) << Str("360/", s.AngleDivisor)
            << "  " << (s.HasChance() ? "yes" : "no") << '\n';
}
