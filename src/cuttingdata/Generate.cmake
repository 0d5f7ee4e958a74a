# The chip-load table of the speeds-and-feeds calculator is a reviewed data
# file (data/cuttingdata/ChipLoads.tsv, with its filling rule at its head); the
# build compiles it into one array of the cuttingdata part.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(CORVANTIX_CHIPLOADS_TABLE "${PROJECT_SOURCE_DIR}/data/cuttingdata/ChipLoads.tsv")
set(CORVANTIX_CHIPLOADS_SCRIPT "${PROJECT_SOURCE_DIR}/tools/codegen/chip_loads.py")
set(CORVANTIX_CHIPLOADS_OUTPUT "${CORVANTIX_GENERATED_INCLUDE_DIR}/cuttingdata/ChipLoadsData.cpp")

add_custom_command(
    OUTPUT "${CORVANTIX_CHIPLOADS_OUTPUT}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CORVANTIX_GENERATED_INCLUDE_DIR}/cuttingdata"
    COMMAND Python3::Interpreter "${CORVANTIX_CHIPLOADS_SCRIPT}" "${CORVANTIX_CHIPLOADS_TABLE}" "${CORVANTIX_CHIPLOADS_OUTPUT}"
    DEPENDS "${CORVANTIX_CHIPLOADS_TABLE}" "${CORVANTIX_CHIPLOADS_SCRIPT}"
    COMMENT "Compiling the chip-load table"
    VERBATIM)

list(APPEND CORVANTIX_GENERATED_SOURCES "${CORVANTIX_CHIPLOADS_OUTPUT}")
