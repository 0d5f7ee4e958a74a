// corvantix-api-host: see CMakeLists.txt.
#include "commands/api/CorvantixApi.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <dlfcn.h>
#include <thread>

namespace
{
// Looks up one exported function and gives it the type the caller names. Nothing compares that
// type with the library, so the match rests on CorvantixApi.h describing the same functions.
template <typename Function>
Function bind (void* library, const char* name)
{
    auto* symbol = dlsym (library, name);
    if (symbol == nullptr)
        std::printf ("missing=%s\n", name);
    return reinterpret_cast<Function> (symbol);
}

// The pointer types are taken from the declarations in the API header and follow any change there.
// decltype does not evaluate its operand, so this program need not link against the library.
struct Exports
{
    decltype (&::IsRunning) isRunning;
    decltype (&::IsIdle) isIdle;
    decltype (&::GetVersionString) getVersionString;
    decltype (&::IsRunningExt) isRunningExt;
    decltype (&::InfoWorkPosition3) infoWorkPosition3;
    decltype (&::InfoMotorPosition) infoMotorPosition;
    decltype (&::OpenCode) openCode;
    decltype (&::GetLineCount) getLineCount;
    decltype (&::IsProgramLoaded) isProgramLoaded;
    decltype (&::Start) start;
    decltype (&::SetParam) setParam;
    decltype (&::GetParam) getParam;
    decltype (&::GetVer) getVer;
};

// Polls until the library reports idle or the limit is over. The first 200 ms pass without asking,
// so that the idle state from before a start is not taken for its end. They count towards the
// limit: 20000 ms leave room for about 990 polls of 20 ms, and a limit below 200 ms gives false
// without a poll.
bool waitUntilIdle (const Exports& e, int limitMs)
{
    using namespace std::chrono;
    const auto end = steady_clock::now() + milliseconds (limitMs);
    std::this_thread::sleep_for (milliseconds (200));
    while (steady_clock::now() < end)
    {
        if (e.isIdle() == 1)
            return true;
        std::this_thread::sleep_for (milliseconds (20));
    }
    return false;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: corvantix-api-host LIBRARY\n");
        return 2;
    }
    // RTLD_NOW resolves the library's undefined functions at once, so a missing dependency shows
    // up here and not at a later call.
    void* library = dlopen (argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        std::printf ("dlopen=%s\n", dlerror());
        return 1;
    }
    // The entries fill Exports in the order of its members, so both lists must change together.
    // Two functions of the same signature would swap without a compile error. Using e in its own
    // initialiser is allowed here because decltype only looks at the type.
    Exports e {
        bind<decltype (e.isRunning)> (library, "IsRunning"),
        bind<decltype (e.isIdle)> (library, "IsIdle"),
        bind<decltype (e.getVersionString)> (library, "GetVersionString"),
        bind<decltype (e.isRunningExt)> (library, "IsRunningExt"),
        bind<decltype (e.infoWorkPosition3)> (library, "InfoWorkPosition3"),
        bind<decltype (e.infoMotorPosition)> (library, "InfoMotorPosition"),
        bind<decltype (e.openCode)> (library, "OpenCode"),
        bind<decltype (e.getLineCount)> (library, "GetLineCount"),
        bind<decltype (e.isProgramLoaded)> (library, "IsProgramLoaded"),
        bind<decltype (e.start)> (library, "Start"),
        bind<decltype (e.setParam)> (library, "SetParam"),
        bind<decltype (e.getParam)> (library, "GetParam"),
        bind<decltype (e.getVer)> (library, "GetVer"),
    };

    std::printf ("running=%d\n", e.isRunning());
    std::printf ("ver=%d\n", e.getVer());
    std::printf ("version=%s\n", e.getVersionString());
    std::printf ("runningExt=%d\n", e.isRunningExt());
    std::printf ("idle=%d\n", e.isIdle());
    // Starting at -1 makes it visible in the output when the call leaves the values untouched.
    double x = -1, y = -1, z = -1;
    int read = e.infoWorkPosition3 (&x, &y, &z);
    std::printf ("position=%d %.3f %.3f %.3f\n", read, x, y, z);
    // 4.25 is exact in binary, so a value that comes back unchanged prints as 4.250.
    std::printf ("setParam=%d\n", e.setParam ("hostValue", 4.25));
    std::printf ("getParam=%.3f\n", e.getParam ("hostValue"));
    // G90 makes the coordinates absolute, so X3 Y4 Z-1 names the place where the move ends and not
    // a distance.
    std::printf ("open=%d\n", e.openCode ("G90 G1 X3 Y4 Z-1 F3000"));
    std::printf ("loaded=%d lines=%d\n", e.isProgramLoaded(), e.getLineCount());
    std::printf ("start=%d\n", e.start());
    // Running out of time prints ended=0, and the positions are still read and printed.
    std::printf ("ended=%d\n", waitUntilIdle (e, 20000) ? 1 : 0);
    // The derived positions follow the refresh; give it a moment.
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    read = e.infoWorkPosition3 (&x, &y, &z);
    std::printf ("end=%d %.3f %.3f %.3f\n", read, x, y, z);
    std::printf ("motorX=%.3f\n", e.infoMotorPosition (0));
    std::fflush (stdout);
    dlclose (library);
    // The exit code only says that the calls were made; whoever runs this has to judge the printed
    // values.
    return 0;
}
