// The dialog of "Сохранить рисунок…": Qt's own file dialog (the same on every
// desktop, and one that tests can drive), starting in the folder last saved
// to, with filters for PNG and SVG, and for PNG a choice of the picture's
// size: the panel's device pixels, twice or four times that, or any width
// and height up to 16384.
#pragma once

#include "export/options.h"

#include <QSize>
#include <QString>

class QWidget;
struct ShownPicture;

struct SaveChoice {
    QString path;
    OutputFormat format = OutputFormat::Png;
    QSize size; // of a PNG
};

// Asks where to save the picture and, for PNG, how large. False if the
// dialog was cancelled. The format is that of the name's extension, .png or
// .svg, else that of the filter chosen.
bool AskWhereToSave(QWidget* parent, const ShownPicture& shown, SaveChoice& choice);

// The folder the dialog starts in: the one last saved to, else the user's
// pictures folder, else the home folder.
QString SaveFolder();
void RememberSaveFolder(const QString& folder);
