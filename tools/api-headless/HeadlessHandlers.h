#pragma once

#include <memory>

class CommandsCls;
class CommandHost;
class CommandStateSource;

namespace Headless
{
/** The handlers of a run without a window. The run controls are the window
    program's own family (Emergency Stop, Start, Stop, Pause, Test File and
    Code, Start File and Code, the ranged starts and Start Loop), so that a
    remote client starts, tests and stops exactly as at the window; the
    ranged starts find no listing and Start Loop no window to ask the count
    in, and both refuse. Beside them the thin file commands a client needs:
    File/Open Code, File/Open File, File/Close and File/Exit.

    Made and registered on the message thread once the command table is
    built; destroyed (which takes the handlers out) before the table goes. */
class Handlers
{
public:
    Handlers (CommandsCls& commands, CommandStateSource& facts, CommandHost& host);
    ~Handlers();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
}
