// The dialog of "Сохранить анимацию…": Qt's own file dialog with filters for
// GIF and WebP, and below them the frames' size and their number.
#pragma once

#include "export/options.h"

#include <QSize>
#include <QString>

class QWidget;
struct ShownPicture;

struct AnimationChoice {
    QString path;
    OutputFormat format = OutputFormat::Gif;
    QSize size;     // of each frame
    int frames = 2; // from the first angle to the last, both included
};

// Asks where to save the animation, how large and in how many frames
// (`frames` to begin with). False if the dialog was cancelled. The format is
// that of the name's extension, .gif or .webp, else that of the filter chosen.
bool AskWhereToSaveAnimation(QWidget* parent, const ShownPicture& shown, int frames,
                             AnimationChoice& choice);
