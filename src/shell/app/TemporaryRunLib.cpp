// TEMPORARY: the library's start entry until the exported C functions are
// merged; the integrator deletes this file and has the interface's host
// create CorvantixApplication::Create().
#include "shell/app/CorvantixApplication.h"

#include "globals/MyGlobalsCls.h"

#include <strings.h>

extern "C" __attribute__ ((visibility ("default"))) int RunLib__ (int argc, char** argv, void*)
{
    MyGlobals.startedByApi.store (false);
    MyGlobals.hiddenStart.store (false);
    for (int i = 0; i < argc && argv != nullptr; ++i)
        if (argv[i] != nullptr && strncasecmp (argv[i], "hide", 4) == 0)
            MyGlobals.hiddenStart.store (true);
    juce::JUCEApplicationBase::createInstance = CorvantixApplication::Create;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
