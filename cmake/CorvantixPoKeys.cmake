# PoLabs' device library for the PoKeys controllers, used only when the
# machine has it: its header and library are looked for, and the binding of
# src/controllers/PoKeysLibBinding.cpp must compile against them. Without it
# (or when the binding does not fit the library found) the controllers are
# built against their own interface only, and nothing connects a real device.
find_path(CORVANTIX_POKEYS_INCLUDE_DIR PoKeysLib.h PATH_SUFFIXES PoKeysLib)
find_library(CORVANTIX_POKEYS_LIBRARY NAMES PoKeys PoKeysLib)
set(CORVANTIX_HAVE_POKEYSLIB OFF)
if(CORVANTIX_POKEYS_INCLUDE_DIR AND CORVANTIX_POKEYS_LIBRARY)
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_INCLUDES "${CORVANTIX_POKEYS_INCLUDE_DIR}" "${PROJECT_SOURCE_DIR}/src")
    set(CMAKE_REQUIRED_FLAGS "-std=c++17")
    set(CMAKE_REQUIRED_LIBRARIES "${CORVANTIX_POKEYS_LIBRARY}")
    set(CMAKE_REQUIRED_DEFINITIONS -DCORVANTIX_HAVE_POKEYSLIB=1 -DCORVANTIX_POKEYS_BINDING_CHECK=1)
    file(READ "${PROJECT_SOURCE_DIR}/src/controllers/PoKeysLibBinding.cpp" bindingSource)
    check_cxx_source_compiles("${bindingSource}" CORVANTIX_POKEYS_BINDING_FITS)
    unset(CMAKE_REQUIRED_INCLUDES)
    unset(CMAKE_REQUIRED_LIBRARIES)
    unset(CMAKE_REQUIRED_DEFINITIONS)
    unset(CMAKE_REQUIRED_FLAGS)
    if(CORVANTIX_POKEYS_BINDING_FITS)
        set(CORVANTIX_HAVE_POKEYSLIB ON)
        add_library(CorvantixPoKeys UNKNOWN IMPORTED)
        set_target_properties(CorvantixPoKeys PROPERTIES
            IMPORTED_LOCATION "${CORVANTIX_POKEYS_LIBRARY}"
            INTERFACE_INCLUDE_DIRECTORIES "${CORVANTIX_POKEYS_INCLUDE_DIR}")
        message(STATUS "PoKeysLib: ${CORVANTIX_POKEYS_LIBRARY}")
    else()
        message(STATUS "PoKeysLib found, but the binding does not compile against it: not used")
    endif()
else()
    message(STATUS "PoKeysLib: not found (the PoKeys controllers cannot reach a device)")
endif()
