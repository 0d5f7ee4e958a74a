# Third-party libraries from Debian packages, each as an imported target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenGL REQUIRED)

pkg_check_modules(CORVANTIX_CLIPPER REQUIRED IMPORTED_TARGET polyclipping)
pkg_check_modules(CORVANTIX_USB REQUIRED IMPORTED_TARGET libusb-1.0)
pkg_check_modules(CORVANTIX_UDEV REQUIRED IMPORTED_TARGET libudev)
pkg_check_modules(CORVANTIX_HIDAPI REQUIRED IMPORTED_TARGET hidapi-hidraw)

pkg_check_modules(CORVANTIX_DXFLIB REQUIRED IMPORTED_TARGET dxflib)

include("${CMAKE_CURRENT_LIST_DIR}/CorvantixPoKeys.cmake")
