# The named system parameters are generated from NamedParams.tsv: the id
# constants, the registry and the modal state's read-by-id and write-by-id
# dispatch.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(CORVANTIX_NAMEDPARAMS_TABLE "${CMAKE_CURRENT_LIST_DIR}/NamedParams.tsv")
set(CORVANTIX_NAMEDPARAMS_SCRIPT "${PROJECT_SOURCE_DIR}/tools/codegen/namedparams.py")
set(CORVANTIX_NAMEDPARAMS_DIR "${CORVANTIX_GENERATED_INCLUDE_DIR}/interpreter/state")
set(CORVANTIX_NAMEDPARAMS_OUTPUTS
    "${CORVANTIX_NAMEDPARAMS_DIR}/NamedParamIds.h"
    "${CORVANTIX_NAMEDPARAMS_DIR}/NamedParamsData.cpp")

add_custom_command(
    OUTPUT ${CORVANTIX_NAMEDPARAMS_OUTPUTS}
    COMMAND Python3::Interpreter "${CORVANTIX_NAMEDPARAMS_SCRIPT}" "${CORVANTIX_NAMEDPARAMS_TABLE}" "${CORVANTIX_NAMEDPARAMS_DIR}"
    DEPENDS "${CORVANTIX_NAMEDPARAMS_TABLE}" "${CORVANTIX_NAMEDPARAMS_SCRIPT}"
    COMMENT "Generating the named system parameters"
    VERBATIM)

list(APPEND CORVANTIX_GENERATED_SOURCES ${CORVANTIX_NAMEDPARAMS_OUTPUTS})
