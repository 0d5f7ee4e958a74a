# The settings record, its reader, its writer and its field table are generated
# from the key table SettingsKeys.tsv.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(CORVANTIX_SETTINGS_TABLE "${CMAKE_CURRENT_SOURCE_DIR}/settings/SettingsKeys.tsv")
set(CORVANTIX_SETTINGS_GENERATOR "${PROJECT_SOURCE_DIR}/tools/codegen/settings_keys.py")
set(CORVANTIX_SETTINGS_OUTPUTS
    "${CORVANTIX_GENERATED_INCLUDE_DIR}/settings/SettingsStruct.h"
    "${CORVANTIX_GENERATED_INCLUDE_DIR}/settings/SettingsKeyHooks.h"
    "${CORVANTIX_GENERATED_INCLUDE_DIR}/settings/SettingsKeysGenerated.cpp")

add_custom_command(
    OUTPUT ${CORVANTIX_SETTINGS_OUTPUTS}
    COMMAND Python3::Interpreter "${CORVANTIX_SETTINGS_GENERATOR}"
            "${CORVANTIX_SETTINGS_TABLE}" "${CORVANTIX_GENERATED_INCLUDE_DIR}"
    DEPENDS "${CORVANTIX_SETTINGS_TABLE}" "${CORVANTIX_SETTINGS_GENERATOR}"
    COMMENT "Generating the settings record from SettingsKeys.tsv"
    VERBATIM)

list(APPEND CORVANTIX_GENERATED_SOURCES
    "${CORVANTIX_GENERATED_INCLUDE_DIR}/settings/SettingsKeysGenerated.cpp")
