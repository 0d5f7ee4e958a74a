# The typefaces of SVG text are carried in the import part: each DejaVu face
# (Debian's fonts-dejavu-core and fonts-dejavu-extra, licence in data/fonts)
# becomes a byte array.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(CORVANTIX_SVG_EMBED_SCRIPT "${PROJECT_SOURCE_DIR}/tools/codegen/embed_binary.py")
set(CORVANTIX_SVG_FACES
    "SvgFontSansData|DejaVuSans.ttf"
    "SvgFontSansBoldData|DejaVuSans-Bold.ttf"
    "SvgFontSansObliqueData|DejaVuSans-Oblique.ttf"
    "SvgFontSansBoldObliqueData|DejaVuSans-BoldOblique.ttf"
    "SvgFontSerifData|DejaVuSerif.ttf"
    "SvgFontSerifBoldData|DejaVuSerif-Bold.ttf"
    "SvgFontSerifItalicData|DejaVuSerif-Italic.ttf"
    "SvgFontSerifBoldItalicData|DejaVuSerif-BoldItalic.ttf"
    "SvgFontMonoData|DejaVuSansMono.ttf"
    "SvgFontMonoBoldData|DejaVuSansMono-Bold.ttf"
    "SvgFontMonoObliqueData|DejaVuSansMono-Oblique.ttf"
    "SvgFontMonoBoldObliqueData|DejaVuSansMono-BoldOblique.ttf")

foreach(face IN LISTS CORVANTIX_SVG_FACES)
    string(REPLACE "|" ";" fields "${face}")
    list(GET fields 0 function)
    list(GET fields 1 fileName)
    set(input "/usr/share/fonts/truetype/dejavu/${fileName}")
    if(NOT EXISTS "${input}")
        message(FATAL_ERROR "Typeface ${input} is missing: run scripts/setup.sh")
    endif()
    set(output "${CORVANTIX_GENERATED_INCLUDE_DIR}/import/svg/${function}.cpp")
    add_custom_command(
        OUTPUT "${output}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${CORVANTIX_GENERATED_INCLUDE_DIR}/import/svg"
        COMMAND Python3::Interpreter "${CORVANTIX_SVG_EMBED_SCRIPT}" "${input}" "${output}"
                "import/svg/SvgFontData.h" "${function}"
        DEPENDS "${input}" "${CORVANTIX_SVG_EMBED_SCRIPT}"
        COMMENT "Embedding the SVG typeface ${fileName}"
        VERBATIM)
    list(APPEND CORVANTIX_GENERATED_SOURCES "${output}")
endforeach()
