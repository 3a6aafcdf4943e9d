#include "window_title.h"

#include <QTimer>
#include <QWidget>

WindowTitle::WindowTitle(QWidget& window) : QObject(&window), window_(window)
{
    noteTimer_ = new QTimer(this);
    noteTimer_->setSingleShot(true);
    connect(noteTimer_, &QTimer::timeout, this, [this] {
        note_.clear();
        update();
    });
    update();
}

QString WindowTitle::name() { return tr("Узорград"); }

void WindowTitle::setProgress(int percent)
{
    percent_ = percent;
    update();
}

void WindowTitle::endProgress()
{
    percent_ = -1;
    update();
}

void WindowTitle::noteNoSmoothing()
{
    if (notedNoSmoothing_)
        return;
    notedNoSmoothing_ = true;
    note_ = tr("%1 — сглаживание недоступно");
    noteTimer_->start(NoteMs);
    update();
}

void WindowTitle::setLevel(int deepest)
{
    level_ = deepest;
    update();
}

void WindowTitle::setVariation(const QString& code)
{
    variation_ = code;
    update();
}

QString WindowTitle::composed() const
{
    if (percent_ >= 0)
        //: The title during a long drawing: the program's name, how far the drawing has come
        return tr("%1 — %2 %").arg(name()).arg(percent_);
    if (!note_.isEmpty())
        return note_.arg(name());
    if (level_ > 0)
        //: The title in endless zoom: the program's name, the deepest level the last picture
        //: reached
        return tr("%1 — уровень %2").arg(name()).arg(level_);
    if (!variation_.isEmpty())
        //: The title of an L-system with chance in its rules: the program's name, the code of
        //: the variant on screen (capital Latin letters, "KTX")
        return tr("%1 — вариант %2").arg(name(), variation_);
    return name();
}

void WindowTitle::update()
{
    const QString title = composed();
    if (window_.windowTitle() != title)
        window_.setWindowTitle(title);
}
