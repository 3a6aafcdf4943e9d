#include "angle_animation.h"

#include <QScrollBar>
#include <QTimer>

#include <cmath>

AngleAnimation::AngleAnimation(QScrollBar& bar, std::function<bool()> drawing, QObject* parent)
    : QObject(parent), bar_(bar), drawing_(std::move(drawing)), timer_(new QTimer(this))
{
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(TickMs);
    connect(timer_, &QTimer::timeout, this, &AngleAnimation::tick);
    // Any use of the bar takes it back: its buttons, its trough, its thumb,
    // its keys, and any change the program makes of it.
    connect(&bar_, &QScrollBar::actionTriggered, this, [this] { stop(); });
    connect(&bar_, &QScrollBar::valueChanged, this, [this] {
        if (!moving_)
            stop();
    });
    connect(&bar_, &QScrollBar::rangeChanged, this, [this] { stop(); });
}

bool AngleAnimation::isPlaying() const { return timer_->isActive(); }

bool AngleAnimation::movingUp() const
{
    if (!isPlaying())
        return bar_.value() < bar_.maximum();
    return Travelled(clock_.elapsed(), bar_.maximum() - bar_.minimum(), from_ - bar_.minimum(),
                     up_) < bar_.maximum() - bar_.minimum();
}

void AngleAnimation::start()
{
    if (isPlaying() || bar_.maximum() <= bar_.minimum())
        return;
    from_ = bar_.value();
    up_ = from_ < bar_.maximum();
    clock_.start();
    timer_->start();
    emit playingChanged(true);
}

void AngleAnimation::stop()
{
    if (!isPlaying())
        return;
    timer_->stop();
    emit playingChanged(false);
}

// Unfolded, the bar goes round a circuit twice its range long: up from the
// minimum, then down from the maximum. Where on it the bar is `ms` after it
// left `from` (counted from the minimum).
double AngleAnimation::Travelled(qint64 ms, int span, int from, bool up)
{
    const double start = up ? from : 2.0 * span - from;
    return std::fmod(start + span * static_cast<double>(ms) / SweepMs, 2.0 * span);
}

int AngleAnimation::PositionAt(qint64 ms, int minimum, int maximum, int from, bool up)
{
    const int span = maximum - minimum;
    if (span <= 0)
        return minimum;
    const double s = Travelled(ms, span, from - minimum, up);
    const double offset = s <= span ? s : 2.0 * span - s;
    return minimum + static_cast<int>(std::lround(offset));
}

void AngleAnimation::tick()
{
    if (drawing_ && drawing_())
        return; // a tick inside a drawing's pump: the next one after it
    const int position = PositionAt(clock_.elapsed(), bar_.minimum(), bar_.maximum(), from_, up_);
    moving_ = true;
    bar_.setValue(position); // paints at once, through the bar's change
    moving_ = false;
}
