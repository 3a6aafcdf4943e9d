/*
 * Filters the native X events for the destruction of one window, marks that window with a
 * property, which WindowGone reads, and closes it.
 */
#include "window_gone.h"

#include <QCoreApplication>
#include <QVariant>
#include <QWidget>

#include <xcb/xproto.h>

namespace {

constexpr const char* GoneProperty = "uzorgradWindowGone";

} // namespace

WindowGoneWatch::WindowGoneWatch(QWidget& window) : window_(window)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool WindowGoneWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
        return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    // winId() would create a native window where there is none, so the created state is tested
    // first.
    if (!window_.testAttribute(Qt::WA_WState_Created) || destroyed->window != window_.winId())
        return false;
    // Set before close(), so that code run by the closing can already ask WindowGone.
    window_.setProperty(GoneProperty, true);
    window_.close();
    return false;
}

bool WindowGone(const QWidget& window) { return window.property(GoneProperty).toBool(); }
