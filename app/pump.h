// The viewer's pump: what the renderer's PumpMessages does in the middle of a
// drawing. FormCreate installs it as the pump hook.
#pragma once

// Dispatches every window event pending on the GUI thread to its handler
// before returning, so the handlers run nested inside the drawing.
void DispatchPendingEvents();
