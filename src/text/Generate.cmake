# The key catalogue's table is generated from TextCatalogue.txt.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(CORVANTIX_TEXT_CATALOGUE "${CMAKE_CURRENT_LIST_DIR}/TextCatalogue.txt")
set(CORVANTIX_TEXT_CATALOGUE_SCRIPT "${PROJECT_SOURCE_DIR}/tools/codegen/text_catalogue.py")
set(CORVANTIX_TEXT_CATALOGUE_OUTPUT "${CORVANTIX_GENERATED_INCLUDE_DIR}/text/TextCatalogueGenerated.cpp")

add_custom_command(
    OUTPUT "${CORVANTIX_TEXT_CATALOGUE_OUTPUT}"
    COMMAND Python3::Interpreter "${CORVANTIX_TEXT_CATALOGUE_SCRIPT}"
            "${CORVANTIX_TEXT_CATALOGUE}" "${CORVANTIX_GENERATED_INCLUDE_DIR}"
    DEPENDS "${CORVANTIX_TEXT_CATALOGUE}" "${CORVANTIX_TEXT_CATALOGUE_SCRIPT}"
            "${PROJECT_SOURCE_DIR}/tools/codegen/settings_keys.py"
    COMMENT "Generating the key catalogue from TextCatalogue.txt"
    VERBATIM)

list(APPEND CORVANTIX_GENERATED_SOURCES "${CORVANTIX_TEXT_CATALOGUE_OUTPUT}")
