// The libFuzzer entry point of one named target (CORVANTIX_FUZZ_TARGET, set
// by tools/fuzz/CMakeLists.txt with the header of its group in
// CORVANTIX_FUZZ_GROUP: 0 the importers, 1 the other files, 2 the commands),
// built only with CORVANTIX_FUZZ (clang):
//   cmake --build build/fuzz --target corvantix-fuzz-dxf
//   build/fuzz/bin/corvantix-fuzz-dxf -max_total_time=600 CORPUS_COPY tests/data/fuzz/dxf
// (new inputs go to the first folder; keep the committed corpus as the second).

#if CORVANTIX_FUZZ_GROUP == 2
#include "CommandFuzzTargets.h"
#elif CORVANTIX_FUZZ_GROUP == 1
#include "FileFuzzTargets.h"
#else
#include "ImportFuzzTargets.h"
#endif

#include <cstdio>
#include <cstdlib>

namespace
{
const CorvantixFuzz::Target* target = nullptr;
#if CORVANTIX_FUZZ_GROUP == 2
CorvantixFuzz::CommandSession* session = nullptr;
#endif
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
#if CORVANTIX_FUZZ_GROUP == 2
    // For the whole run: the process ends without tearing the system down.
    session = new CorvantixFuzz::CommandSession();
    target = CorvantixFuzz::FindCommandTarget (CORVANTIX_FUZZ_TARGET);
#elif CORVANTIX_FUZZ_GROUP == 1
    target = CorvantixFuzz::FindFileTarget (CORVANTIX_FUZZ_TARGET);
#else
    target = CorvantixFuzz::FindImportTarget (CORVANTIX_FUZZ_TARGET);
#endif
    if (target == nullptr)
    {
        std::fprintf (stderr, "no fuzz target named %s\n", CORVANTIX_FUZZ_TARGET);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    return target->run (data, size);
}
