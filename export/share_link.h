// Links that reopen a picture: `uzorgrad:1?k=4&d=5&a=-12&...`, one line of
// ASCII that holds everything deciding the picture and nothing of the
// machine it was made on (docs/links.md gives the format). The viewer copies
// and opens them, the exporter draws them (--link). No Qt: the library uses
// the drawing's own types and zlib, for an L-system's text.
//
// A link is outside input. ReadLink checks its size before anything else,
// decompresses within a bound, checks every value against the limits the
// viewer and the exporter keep (depth, the angle, the view, the system's
// commands), and refuses anything else with one message. It never names a
// file and asks for nothing but a picture.
#pragma once

#include "core/deep_view.h"
#include "core/lsystem.h"
#include "core/variation.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct DrawingContext;
struct FractalInfo;

// The scheme, and the version this program writes and reads.
inline constexpr std::string_view LinkScheme = "uzorgrad";
inline constexpr int LinkVersion = 1;
// A longer link is refused unread.
inline constexpr std::size_t MaxLinkBytes = std::size_t{64} << 10;
// The largest angle either way, in degrees, as the exporter's --angle takes it.
inline constexpr double MaxLinkAngle = 1000000.0;

// What a link holds.
struct SharedPicture {
    // One of the 21 (`kind` 1 to 21), or an L-system: its text as it was
    // read or typed, and the name of the system drawn (empty: the text's
    // first). ReadLink fills `lsystem` with that system, parsed.
    int kind = 1;
    std::string lsystemText;
    std::string lsystemName;
    std::shared_ptr<const LSystem> lsystem;

    int depth = 1;
    double angle = 0.0; // AngleOffset, degrees
    // The angle bar: its position and the divisor it was read with, so that
    // the bar stands where it stood and moves on as it did. None: the
    // position of `angle` under the row's own divisor.
    std::optional<int> barPosition;
    std::optional<int> angleDivisor;

    // The world window (its bottom follows from the panel's size).
    float left = -2.0f;
    float right = 2.0f;
    float top = 2.0f;

    // Endless zoom, its view in double precision and its detail.
    bool endlessZoom = false;
    DeepView view;
    int detail = 0;

    bool smooth = false;
    // A variation's code, 1 to 6 capital letters, for a system with chance
    // in its rules; empty for none (the default code, "A").
    std::string variation;

    bool isLSystem() const { return !lsystemText.empty(); }
    // The fractal table's row: one of the 21, or LSystemFractal.
    const FractalInfo& fractal() const;
    friend bool operator==(const SharedPicture& a, const SharedPicture& b);
};

// What went wrong with a link: the kind of fault (for a window that words
// its own message) and the message in English, one printable line.
enum class LinkFault {
    None,
    TooLong,       // over MaxLinkBytes
    NotALink,      // no uzorgrad: in front
    BadVersion,    // no version number
    LaterVersion,  // a version this program does not read yet
    BadSyntax,     // not FIELD=VALUE&...
    UnknownField,  // a field this version has not
    RepeatedField, // a field twice
    MissingField,  // the kind or the system, the depth, the angle or the view
    BadValue,      // a value that is no value of its field, or out of its range
    BadEncoding,   // the system's text: not base64url, not zlib, too large, not text
    BadLSystem,    // the system's text does not parse, or has no such system
};

struct LinkReading {
    std::optional<SharedPicture> picture; // the picture, or
    LinkFault fault = LinkFault::None;    // why there is none
    std::string message;
    int version = 0; // for LaterVersion: the link's
};

// Reads a link; white space around it (a line break pasted with it) is left out.
LinkReading ReadLink(std::string_view text);

// The link of the picture: every number written so that it reads back
// exactly (shortest round trip), the system's text compressed.
std::string WriteLink(const SharedPicture& picture);

// Whether the text looks like a link at all, to tell it from other pasted text.
bool LooksLikeLink(std::string_view text);

// The picture a drawing context shows, for its link: its kind (or selected
// L-system, whose whole text and name the caller passes, as the context
// keeps only the parsed system), depth, angle, world window, endless zoom;
// the bar's position and the smoothing, which the window keeps.
SharedPicture PictureOfDrawing(const DrawingContext& context, int barPosition, bool smooth,
                               std::string lsystemText = {});

// Where the angle bar goes for a picture: its maximum and position, as the
// row's choice would set the maximum.
struct BarPlacement {
    int maximum = 360;
    int position = 0;
};

// Puts the picture into a drawing context whose panel is set up: the kind,
// or the L-system selected, depth, angle and its divisor, the world window
// (rescaled for the panel), endless zoom; returns where the bar goes. The
// window sets the bar there without its change handler (which would derive
// the angle again) and the smoothing itself.
BarPlacement ApplyPicture(DrawingContext& context, const SharedPicture& picture);
