// The L-system that the viewer or the exporter shows: the fractal of kind
// LSystemKind. DrawFractal draws it straight into world coordinates, scaled
// and centred to fill the panel of the start view (world x -2 to 2, top edge
// at 2, the bottom edge from the panel's size) with a margin, for the current
// Depth and AngleOffset; pan and zoom then act on that view as on any other.
#pragma once

#include "core/lsystem.h"
#include "lsystem_turtle.h"

#include <memory>
#include <string>
#include <string_view>

// The drawing state's FractalKind while an L-system is shown: past the 21 of the menu.
// Its row in the fractal table is LSystemFractal (render/fractals.h).
inline constexpr int LSystemKind = 22;

// What the picture leaves free on each side of the panel, as a fraction of
// its width and height.
inline constexpr double LSystemMargin = 0.05;

// In endless zoom (render/deep_zoom.h) the system is drawn for the view
// (DrawLSystemInView): rewritten down to the pixel, at most this many times,
// and a level of Enter and Backspace halves or doubles the pixel.
inline constexpr int DeepLSystemLevels = 200;
inline constexpr double DeepLSystemLevelScale = 0.5;

struct DrawingContext;

// The system the context draws for LSystemKind from its next drawing on;
// nullptr for none.
void SelectLSystem(DrawingContext& context, std::shared_ptr<const LSystem> system);
const std::shared_ptr<const LSystem>& SelectedLSystem(const DrawingContext& context);

// The system whose drawing is running in the context, or nullptr. A drawing
// keeps its system alive to its end, whatever is selected meanwhile.
const LSystem* RunningLSystem(const DrawingContext& context);

// The variation code (core/variation.h) the context draws a system with
// chance in its rules with, from its next drawing on; "A" at first. False,
// and nothing changed, for what is no code. The code plays no part for a
// system without chance, and the context keeps it across selections.
bool SetLSystemVariation(DrawingContext& context, std::string_view code);
const std::string& LSystemVariation(const DrawingContext& context);
// Whether the selected system has chance in its rules (a window shows the
// code, and steps through codes, only then).
bool SelectedLSystemHasChance(const DrawingContext& context);

// Where the picture of these bounds goes in the start view of the context's
// panel (its ViewWidth × ViewHeight, or the panel set below).
TurtlePlacement StartViewPlacement(const DrawingContext& context, const TurtleBounds& bounds);

// The panel whose start view the system is fitted to, when a picture of
// another shape is drawn of what a panel shows (a saved picture of a size of
// one's own); 0 × 0 for the drawing state's own panel.
void SetLSystemPanel(DrawingContext& context, int width, int height);

// Draws the current drawing's selected system fitted to the start view; in
// endless zoom, fitted to the full drawing's box and drawn for the view. The
// bounds are measured by a first walk that draws nothing, and kept for the
// next drawing at the same depth and offset, so that a pan or zoom costs one
// walk.
void DrawSelectedLSystem();
