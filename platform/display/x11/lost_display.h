// A lost X display: the connection to the X server broken (the server ended or was killed,
// the network gone). Xlib then calls its I/O error handler, and ends the process itself,
// with status 1 and a message of its own, should the handler return; no request on that
// connection can be made again.
#pragma once

namespace w16::display {

// Makes a lost display end the run with 143, the status of a run ended from outside, and
// one line on stderr naming the display, once no file is half-written. For every connection of the
// process: call before the first is opened.
void EndRunOnLostX11Display();

}  // namespace w16::display
