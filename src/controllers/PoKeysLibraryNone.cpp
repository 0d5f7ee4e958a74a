#include "controllers/PoKeysDevice.h"

#if ! CORVANTIX_HAVE_POKEYSLIB
// This build has no PoKeysLib: PoKeys controllers can only be opened against
// a library handed to them (the tests' device in software).
PoKeysLibrary* GetPoKeysLibrary()
{
    return nullptr;
}
#endif
