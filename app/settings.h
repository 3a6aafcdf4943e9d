// The settings the program keeps between runs: one file of the user's
// (~/.config/uzorgrad/uzorgrad.conf on Linux), chosen by the organisation
// and application names, which a start-up routine of settings.cpp sets once,
// as the application object is made. So a plain QSettings anywhere in the
// program reads and writes that file. Kept there: the smoothing chosen
// (below), the folder of the last save (savedialog.h) and the window's
// place (window_place.h).
#pragma once

// The user's choice of smoothing.
bool SmoothingChosen();
void RememberSmoothing(bool on);
