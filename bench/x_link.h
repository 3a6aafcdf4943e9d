// A connection of our own to the X server, apart from Qt's: keys sent to a
// window as a keyboard would deliver them, and top-level windows seen being
// mapped. Kept out of the Qt sources because Xlib's macros clash with Qt's names.
#pragma once

#include <cstdint>

class XLink {
public:
    enum class Key { Return, Escape, Shift, Backspace };

    XLink();  // opens $DISPLAY
    ~XLink(); // closes it
    XLink(const XLink&) = delete;
    XLink& operator=(const XLink&) = delete;

    bool IsOpen() const { return display_ != nullptr; }

    // A key press and release, sent to the window and flushed.
    void SendKey(unsigned long window, Key key);

    // From now on, note every top-level window that is mapped.
    void WatchTopLevelMaps();
    // Waits until a top-level window is mapped or the CLOCK_MONOTONIC deadline
    // passes; returns the time it was seen, or 0.
    std::int64_t WaitForTopLevelMap(std::int64_t deadlineNs);

private:
    void* display_ = nullptr;
    unsigned char keycodes_[4] = {}; // of the keys, looked up once
};
