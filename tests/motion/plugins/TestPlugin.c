/* A tiny plug-in library for the plug-in registry tests. Built several times
   with different definitions: TEST_PLUGIN_NAME names the build in the journal,
   TEST_PLUGIN_NO_INIT leaves "Initialize" out, TEST_PLUGIN_HALF_PAIR exports
   only "MetamorphFor". Every call is appended as one line to the file named by
   the environment variable CORVANTIX_TEST_PLUGIN_JOURNAL, so that a test can
   see what was called, in which order, and when the library was unloaded. */
#include <stdio.h>
#include <stdlib.h>

#define EXPORT __attribute__ ((visibility ("default")))

static void journal (const char* what, int value)
{
    const char* path = getenv ("CORVANTIX_TEST_PLUGIN_JOURNAL");
    if (path == NULL)
        return;
    FILE* f = fopen (path, "a");
    if (f == NULL)
        return;
    fprintf (f, "%s %s %d\n", what, TEST_PLUGIN_NAME, value);
    fclose (f);
}

#ifndef TEST_PLUGIN_NO_INIT
EXPORT void Initialize (void) { journal ("init", 0); }
#endif

EXPORT void Shutdown (void) { journal ("shutdown", 0); }

EXPORT void Bump (int value) { journal ("bump", value); }

EXPORT void MetamorphFor (void) { journal ("for", 0); }

#ifndef TEST_PLUGIN_HALF_PAIR
EXPORT void MetamorphInv (void) { journal ("inv", 0); }
#endif

__attribute__ ((destructor)) static void unloaded (void) { journal ("unload", 0); }
