#pragma once

/** Sends the window manager's close request to nativeWindow (an X window of
    the framework's connection), then makes the framework's connection wait
    for a reply outside its handler, which reads the request into Xlib's queue.
    True when the request waits there. Message thread only. */
bool SendCloseRequestIntoXlibsQueue (void* nativeWindow);
