// How the PNG is drawn where the exporter otherwise chooses for itself. The
// defaults are its own choice; tests set the others to try every way on small
// pictures (tests/render_tuned.cpp gives them to the command line).
#pragma once

#include "gl/opengl_target.h"

// The OpenGL the picture is drawn with.
enum class OpenGlChoice {
    Any, // the first that can be had, in the order EGL, Qt
    Egl, // EGL alone
    Qt,  // Qt's offscreen surface alone
};

struct ExportTuning {
    OpenGlChoice openGl = OpenGlChoice::Any;
    // Framebuffer tiles of at most this many pixels a side (at least 8);
    // 0: the window-like surface wherever it can be had.
    int tileSide = 0;
    // The tiles each projected onto their own part of the world window, as
    // beyond OpenGL's largest viewport.
    bool projected = false;
    // Rows of a band (more than the height: one band); 0: as many as the
    // band's memory allows.
    int bandRows = 0;
    // A palette of at most this many colours; 0: 256.
    int paletteSlots = 0;
    // Room in the palette for the first band's colours alone, not for those
    // the drawing will bring, so that a later band outgrows it.
    bool paletteFromFirstBand = false;
    // How the drawing reaches OpenGL; immediate mode only for the tests and
    // the benchmark to compare with.
    GlPath glPath = GlPath::Batched;
    // A smooth picture drawn at twice its size and averaged down, as where
    // OpenGL offers no multisampling.
    bool supersample = false;
    // Every call of the drawing entered for every band, those whose figure
    // cannot reach it too: the picture the bands' own drawing is compared with.
    bool enterEveryCall = false;
};
