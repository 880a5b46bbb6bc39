// Sleeping on SDL's X11 connection itself, where SDL's own wait would pump its events
// before and after every sleep.
#pragma once

namespace w16::display {

// Whether events of the connection (`display`, an X11 Display*) wait to be taken in: read
// already, or readable now. Sends whatever requests are still unsent first.
bool X11EventsPending(void* display);

// Sleeps until the connection has something to read, `timeoutMs` pass (negative: no
// limit), or `wakeFd` (an eventfd, written to wake the sleep from any thread) is
// readable, which it then drains. Whether the sleep ended before its time. Requests
// still unsent are sent first where `flush`: X11EventsPending has sent them otherwise.
bool SleepOnX11(void* display, int wakeFd, int timeoutMs, bool flush);

}  // namespace w16::display
