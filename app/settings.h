// The settings the program keeps between runs: one file of the user's
// (~/.config/uzorgrad/uzorgrad.conf on Linux), chosen by the organisation
// and application names, which a start-up routine of settings.cpp sets once,
// as the application object is made. So a plain QSettings anywhere in the
// program reads and writes that file. Kept there: the smoothing chosen
// (below), the folder of the last save (savedialog.h) and the window's
// place (window_place.h), the files of L-systems opened lately and where the
// docks stand (below).
#pragma once

#include <QByteArray>
#include <QStringList>

// The user's choice of smoothing.
bool SmoothingChosen();
void RememberSmoothing(bool on);

// The L-system files opened lately, the latest first.
QStringList RecentLSystemFiles();
void RememberRecentLSystemFiles(const QStringList& paths);

// The docks' places and whether they are shown (QMainWindow::saveState); empty
// before the window first closed.
QByteArray DockPlaces();
void RememberDockPlaces(const QByteArray& state);
