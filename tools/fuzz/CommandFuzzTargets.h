#pragma once

#include "ImportFuzzTargets.h"

#include <memory>
#include <string>

/*  The fuzz targets of the outside texts the running system takes from a
    host program or a client:

        pipe  one request of the text-command protocol, as the pipe server
              hands it over (its bytes decoded as the server does)
        capi  a call of the C API in the process that runs the system: the
              first byte chooses the function, the rest is its text argument

    Both need a CommandSession: the command table over the global object's
    host, attached to the C API, with the profile in a temporary folder and
    the calling thread as the message thread. Without one a target does
    nothing.

    The harness leaves out what would leave the process or wait for a person:
    the verbs and functions that show a message box or an open dialog, run or
    test a program or code, open a file, execute a command by its number, or
    quit. Their arguments reach the same parsing through the other verbs. */
namespace CorvantixFuzz
{
class CommandSession
{
public:
    CommandSession();
    ~CommandSession();

    /** The replies of the last request a target made, each ended by a NUL. */
    const std::string& GetReplies() const noexcept;

    CommandSession (const CommandSession&) = delete;
    CommandSession& operator= (const CommandSession&) = delete;

    struct State;

private:
    std::unique_ptr<State> state;
};

/** The targets; count receives their number. */
const Target* GetCommandTargets (int& count) noexcept;
/** The target of that name among them, or null. */
const Target* FindCommandTarget (const char* name) noexcept;
}
