# Builds the JUCE modules the system uses into one shared library, CorvantixCoreRPi,
# and offers an interface target that gives consumers JUCE's headers and
# definitions without compiling the module sources a second time.

find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)

set(CORVANTIX_JUCE_MODULES
    juce_core
    juce_events
    juce_data_structures
    juce_cryptography
    juce_graphics
    juce_gui_basics
    juce_gui_extra
    juce_opengl
    juce_audio_basics
    juce_audio_devices
    juce_audio_formats)

# Settings shared by the library and everything that includes JUCE headers:
# they must agree or the classes' layouts differ across the library boundary.
set(CORVANTIX_JUCE_DEFINITIONS
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_DARK_SPLASH_SCREEN=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_USE_XRANDR=1
    JUCE_USE_XINERAMA=1
    JUCE_USE_XSHM=1
    JUCE_USE_XRENDER=1
    JUCE_USE_XCURSOR=1
    JUCE_ALSA=1
    JUCE_JACK=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    # The library itself compiles the MP3 reader (see below); its users never
    # name that class, and no other class depends on the setting.
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_LAME_AUDIO_FORMAT=0
    JUCE_PLUGINHOST_VST3=0
    JUCE_CHECK_MEMORY_LEAKS=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

foreach(module IN LISTS CORVANTIX_JUCE_MODULES)
    list(APPEND CORVANTIX_JUCE_DEFINITIONS JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()

# Debian's JUCE uses the system's codec, font and network libraries; the shared
# library must link them itself so that its users resolve every symbol.
pkg_check_modules(CORVANTIX_JUCE_SYSLIBS REQUIRED IMPORTED_TARGET
    libjpeg libpng flac vorbis vorbisenc vorbisfile ogg libcurl freetype2 alsa zlib)

# What both builds of the framework share: every module, the definitions
# given, the system libraries, the module sources' warnings kept out of the
# build log, and the checked builds' settings.
function(corvantix_framework_library target syslibs)
    foreach(module IN LISTS CORVANTIX_JUCE_MODULES)
        target_link_libraries(${target} PRIVATE juce::${module})
    endforeach()
    target_compile_definitions(${target} PRIVATE ${ARGN})
    target_link_libraries(${target} PRIVATE ${syslibs} ${CMAKE_DL_LIBS} pthread rt)
    target_compile_options(${target} PRIVATE -w)
    # The checked builds exist for the tests: there the framework compiles at
    # -O1, in 60 % of the time -O3 takes (the GUI module: 43 s against 70 s).
    if(CORVANTIX_SANITIZE OR CORVANTIX_TSAN)
        target_compile_options(${target} PRIVATE -O1)
    endif()
    # The thread check sees a lock only where its code is instrumented: the
    # framework's spin lock takes its lock inside the library, so the library
    # is compiled with it too (the sanitizer's own interceptors cover the rest).
    if(CORVANTIX_TSAN)
        target_compile_options(${target} PRIVATE -fsanitize=thread)
    endif()
endfunction()

add_library(CorvantixCoreRPi SHARED)
set_target_properties(CorvantixCoreRPi PROPERTIES
    OUTPUT_NAME CorvantixCoreRPi
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib"
    POSITION_INDEPENDENT_CODE ON)
# The sound slots read MP3 files as they read WAV, AIFF, FLAC and Ogg
# Vorbis: the framework's basic formats, registered inside the library.
set(CORVANTIX_JUCE_LIBRARY_DEFINITIONS ${CORVANTIX_JUCE_DEFINITIONS})
list(TRANSFORM CORVANTIX_JUCE_LIBRARY_DEFINITIONS REPLACE "^JUCE_USE_MP3AUDIOFORMAT=0$" "JUCE_USE_MP3AUDIOFORMAT=1")
corvantix_framework_library(CorvantixCoreRPi PkgConfig::CORVANTIX_JUCE_SYSLIBS ${CORVANTIX_JUCE_LIBRARY_DEFINITIONS})
if(CORVANTIX_TSAN)
    target_link_options(CorvantixCoreRPi PRIVATE -fsanitize=thread)
endif()
target_link_options(CorvantixCoreRPi PRIVATE -Wl,--no-undefined)

# The same modules as a static library, for a tool that starts once for each
# program it reads (gcode-sim). The shared library needs libcurl, and with it
# some thirty more libraries whose loading and start-up (the TLS and PKCS#11
# set-up among them) take most of a short run; here libcurl is opened only
# when a web request is first made, so such a tool loads none of them. A
# target with the property CORVANTIX_STATIC_FRAMEWORK set links this library
# in place of CorvantixCoreRPi.
pkg_check_modules(CORVANTIX_JUCE_STATIC_SYSLIBS REQUIRED IMPORTED_TARGET
    libjpeg libpng flac vorbis vorbisenc vorbisfile ogg freetype2 alsa zlib)
add_library(CorvantixJuceStatic STATIC)
set_target_properties(CorvantixJuceStatic PROPERTIES ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")
set(CORVANTIX_JUCE_STATIC_DEFINITIONS ${CORVANTIX_JUCE_LIBRARY_DEFINITIONS})
list(TRANSFORM CORVANTIX_JUCE_STATIC_DEFINITIONS REPLACE "^JUCE_LOAD_CURL_SYMBOLS_LAZILY=0$" "JUCE_LOAD_CURL_SYMBOLS_LAZILY=1")
corvantix_framework_library(CorvantixJuceStatic PkgConfig::CORVANTIX_JUCE_STATIC_SYSLIBS ${CORVANTIX_JUCE_STATIC_DEFINITIONS})

add_library(CorvantixJuceHeaders INTERFACE)
target_include_directories(CorvantixJuceHeaders SYSTEM INTERFACE "${JUCE_MODULES_DIR}")
target_compile_definitions(CorvantixJuceHeaders INTERFACE ${CORVANTIX_JUCE_DEFINITIONS}
    $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)
target_link_libraries(CorvantixJuceHeaders INTERFACE
    $<IF:$<BOOL:$<TARGET_PROPERTY:CORVANTIX_STATIC_FRAMEWORK>>,CorvantixJuceStatic,CorvantixCoreRPi>)
