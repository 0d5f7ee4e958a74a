# Third-party libraries from Debian packages, each as an imported target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenGL REQUIRED)

pkg_check_modules(CORVANTIX_CLIPPER REQUIRED IMPORTED_TARGET polyclipping)
pkg_check_modules(CORVANTIX_USB REQUIRED IMPORTED_TARGET libusb-1.0)
pkg_check_modules(CORVANTIX_UDEV REQUIRED IMPORTED_TARGET libudev)
pkg_check_modules(CORVANTIX_HIDAPI REQUIRED IMPORTED_TARGET hidapi-hidraw)

pkg_check_modules(CORVANTIX_DXFLIB REQUIRED IMPORTED_TARGET dxflib)

# The picture decoders of the image import: libpng and libjpeg through their
# pkg-config files, giflib (which has none) by its header and library.
pkg_check_modules(CORVANTIX_PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(CORVANTIX_JPEG REQUIRED IMPORTED_TARGET libjpeg)
find_path(CORVANTIX_GIF_INCLUDE_DIR gif_lib.h)
find_library(CORVANTIX_GIF_LIBRARY gif)
if(NOT CORVANTIX_GIF_INCLUDE_DIR OR NOT CORVANTIX_GIF_LIBRARY)
    message(FATAL_ERROR "giflib is missing (Debian's libgif-dev)")
endif()
add_library(CorvantixGif UNKNOWN IMPORTED)
set_target_properties(CorvantixGif PROPERTIES
    IMPORTED_LOCATION "${CORVANTIX_GIF_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${CORVANTIX_GIF_INCLUDE_DIR}")

include("${CMAKE_CURRENT_LIST_DIR}/CorvantixPoKeys.cmake")
