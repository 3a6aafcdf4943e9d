// Acts once on the first visible window of type T with the object name, as
// soon as `ready` says so, from a timer: the dialogs run event loops of their
// own inside the window's handlers. Notes when the window was first seen, for
// the tests that time it.
#pragma once

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

namespace test {

template <typename T>
class WhenShown {
public:
    using Clock = std::chrono::steady_clock;

    WhenShown(
        QString name, std::function<void(T*)> act,
        std::function<bool(T*)> ready = [](T*) { return true; })
    {
        QObject::connect(&timer_, &QTimer::timeout, [this, name, act, ready] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* widget = qobject_cast<T*>(window);
                if (!widget || widget->objectName() != name || !widget->isVisible())
                    continue;
                if (!seen_) {
                    seen_ = true;
                    seenAt_ = Clock::now();
                }
                if (!ready(widget))
                    return;
                timer_.stop();
                acted_ = true;
                act(widget);
                return;
            }
        });
        timer_.start(5);
    }

    bool Seen() const { return seen_; }
    bool Acted() const { return acted_; }
    Clock::time_point SeenAt() const { return seenAt_; }

private:
    QTimer timer_;
    bool seen_ = false;
    bool acted_ = false;
    Clock::time_point seenAt_;
};

} // namespace test
