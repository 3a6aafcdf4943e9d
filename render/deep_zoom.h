// Endless zoom: the drawing's depth follows the view. In the mode, every
// generator call about to be entered is measured where it lies on the panel,
// through the current model-view matrix (GlApi::CurrentTransform) and a bound
// of everything the call and its descendants draw:
// - a call whose figure lies wholly outside the panel (by a margin for the
//   line width) is not entered, and nothing is drawn for it;
// - a call whose figure would cover less than the threshold (a pixel, made
//   finer or coarser by Enter and Backspace) draws its leaf primitive in
//   place of its children, as the last level of a drawing does.
// Depth plays no part then; the recursion stops at MaxLevel, where the
// target's matrix stack ends, as it stops at Depth otherwise.
//
// The bound of a generator's call (of a level past the first, whose frame is
// that of a child) is computed, not guessed: one call is drawn on a Recorder
// at the current angle with every child step noted instead of taken (the
// child's frame: its origin o and its scale s in the call's frame), and then
//   R = max(the call's own primitives, the leaf, max over children |o| / (1 - s)),
// the least R with R >= |o| + s R for every child, which holds everything the
// call draws at any depth. Every child of every kind contracts (s < 1), the
// spiral's included, so every kind is bounded and follows the view.
//
// With the mode off none of this runs: a child step costs one more test of a
// flag beside Depth's.
//
// A poster drawn in bands at the user's depth uses the same bounds the other
// way round (KeepsDepth): every call is entered or drawn as the leaf at Depth,
// exactly as with the mode off, and only a call whose figure lies wholly
// outside the band drawn (Part) is left out, so each band runs the part of
// the drawing that reaches it.
#pragma once

#include "core/deep_view.h"
#include "gl_api.h"

#include <array>
#include <climits>
#include <optional>
#include <vector>

using GeneratorFn = void (*)(int level);
using LeafFn = void (*)();

// The bound of a generator's call at one angle, and its largest child scale.
struct CallBound {
    GeneratorFn Generator = nullptr;
    LeafFn Leaf = nullptr;
    double Angle = 0.0;
    double Radius = 0.0;   // about the call's origin, in its frame
    double MaxScale = 0.0; // the largest scale of a child's frame
    int Detail = INT_MIN;  // the detail the threshold below is for
    double Threshold = 1.0;
};

// The threshold moves by Enter and Backspace within these levels: finer (up
// to DeepFinest levels) or coarser (DeepCoarsest). One level is the kind's
// largest child scale: a level finer draws one generation more.
inline constexpr int DeepFinest = 4;
inline constexpr int DeepCoarsest = -8;

struct DeepZoom {
    // ---- Set by the owner of the drawing ----
    bool On = false; // the mode: the view below is shown, depth follows it
    DeepView View;   // what the panel shows
    int Detail = 0;  // levels finer (+) or coarser (-) than a pixel
    int StackEntries = GuaranteedStackEntries; // what the target's stack holds
    double MarginPixels = 4.0;                 // about the panel, for the lines' width
    // The depth stays the user's: only what lies off the part drawn is left
    // out (a poster's bands), and the picture is what it is with the mode off.
    bool KeepsDepth = false;
    // The part of the panel drawn now (a poster's band), in the panel's pixels
    // from its lower left, as ToPixels gives them; none: all of it.
    struct Box {
        double MinX = 0.0, MinY = 0.0, MaxX = 0.0, MaxY = 0.0;
    };
    std::optional<Box> Part;

    // ---- Set by PaintView for each drawing ----
    // The target's coordinates (what CurrentTransform gives) to the panel's
    // pixels: px = ToPixels[0] x + ToPixels[1], py = ToPixels[2] y + ToPixels[3].
    std::array<double, 4> ToPixels{};
    double Width = 0.0, Height = 0.0; // the panel, in pixels
    double Threshold = 1.0;           // pixels; infinite once cut short
    int MaxLevel = 1;                 // where the target's stack ends
    bool Drawing = false;             // a drawing in the mode runs

    // ---- The drawing's own ----
    int Deepest = 0; // the deepest level drawn by the last drawing in the mode
    // Calls past this level do not draw: their parent was under the
    // threshold (the generators that draw at every level).
    int LastLevel = INT_MAX;
    // While a bound is measured: the child frames noted instead of entered.
    std::vector<PlaneTransform>* Probe = nullptr;
    std::array<CallBound, 2> Bounds{}; // the generators of the running kind
    int NextBound = 0;                 // the slot a new bound takes
    bool CutShort = false;             // Escape or a close: leaves from now on
    // Calls of DeepProgressLevel per call of each level above it.
    std::array<double, 8> ProgressCredit{};
};

struct DrawingContext;

// Makes the context ready for a drawing in the mode into a viewport of this
// many pixels; `project`: the target's coordinates are normalised device
// coordinates, else the world's. Called by PaintView.
void StartDeepDrawing(DrawingContext& context, int width, int height, bool project);
void EndDeepDrawing(DrawingContext& context);

// Cuts the running drawing short: every call still to come draws its leaf.
void CutDeepDrawingShort(DrawingContext& context);

// The bound of the generator's call at the context's angle: measured on a
// Recorder in a context of its own. `leaf` is drawn in its place at the
// last level (nullptr: it draws at every level itself).
CallBound MeasureCallBound(const DrawingContext& context, GeneratorFn generator, LeafFn leaf);

// What to do with a child about to be entered, in the child's frame.
enum class DeepStep { Enter, Leaf, Skip };
DeepStep DeepChildStep(DrawingContext& context, GeneratorFn generator, LeafFn leaf, int childLevel);

// For the generators that draw at every level, first thing in a call past
// the first, in its own frame: whether it draws (its parent was not under
// the threshold and its figure is on the panel); and if it draws, whether
// its children do.
bool DeepCallDraws(DrawingContext& context, GeneratorFn generator, int level);

// The part of the panel drawn (with its margin) and the threshold carried
// back into a plane that x -> scale x + offset, then the target's current
// matrix, put on the panel: the box of that plane that holds what that part
// shows (about its corners, so conservative under a turn), and the
// threshold's length there.
// `levelScale`: the factor a level of Enter or Backspace moves the threshold
// by. False where the target keeps no matrix or the map is degenerate.
struct DeepPlaneView {
    double MinX = 0.0, MinY = 0.0, MaxX = 0.0, MaxY = 0.0;
    double Threshold = 0.0;
};
bool DeepViewInPlane(DrawingContext& context, double scale, double offsetX, double offsetY,
                     double levelScale, DeepPlaneView& view);

// The threshold's levels as a factor of a pixel, for the kind's largest
// child scale.
double DeepThreshold(int detail, double maxScale);

// Progress in the mode follows the calls of this level (render/progress.h);
// a call of this level or above that is not entered counts as the calls of
// this level below it.
inline constexpr int DeepProgressLevel = 5;

// The level a drawing in the mode follows for its progress: DeepProgressLevel,
// or Depth where the mode keeps it.
int DeepFollowedLevel(const DrawingContext& context);
