// The main window's place on the desktop (size, position, maximised), kept
// between runs in the program's settings.
#pragma once

class QWidget;

// Gives the window the place it had when it was last closed, unless nothing
// is kept or that place lies off every screen now: then the window keeps the
// place it was given (its first size, centred). Call before show().
void RestoreWindowPlace(QWidget& window);
// Keeps the window's place for the next run.
void RememberWindowPlace(const QWidget& window);
