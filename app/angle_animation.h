// The bend played by itself: the angle bar moves from where it is to one end
// of its range and back, again and again, at a steady pace. The bar's
// position follows the clock, not the count of ticks: a tick that comes late,
// after a slow drawing, moves the bar as far as the time passed says, so a
// slow drawing drops frames rather than slowing the pace.
#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <functional>

class QScrollBar;
class QTimer;

class AngleAnimation final : public QObject {
    Q_OBJECT

public:
    // One sweep from one end of the bar's range to the other.
    static constexpr int SweepMs = 8000;
    // How often the clock is looked at; a drawing slower than this sets the pace of frames.
    static constexpr int TickMs = 10;

    // `drawing` says whether a drawing is running: ticks meanwhile wait, so
    // that the bar never moves under a drawing.
    AngleAnimation(QScrollBar& bar, std::function<bool()> drawing, QObject* parent);

    // From the bar's position towards its maximum, or, from the maximum,
    // towards its minimum.
    void start();
    void stop();
    void toggle() { isPlaying() ? stop() : start(); }
    bool isPlaying() const;
    // Whether the bar is moving towards its maximum now (or would, started now).
    bool movingUp() const;

    // Where the bar is to be `ms` after the start, for a bar from `minimum`
    // to `maximum` that started at `from` moving up (`up`) or down: a
    // triangle wave over the range, rounded to the nearest position.
    static int PositionAt(qint64 ms, int minimum, int maximum, int from, bool up);

signals:
    void playingChanged(bool playing);

private:
    static double Travelled(qint64 ms, int span, int from, bool up);
    void tick();

    QScrollBar& bar_;
    std::function<bool()> drawing_;
    QTimer* timer_ = nullptr;
    QElapsedTimer clock_;
    int from_ = 0;
    bool up_ = true;
    bool moving_ = false; // the bar's change is this animation's own
};
