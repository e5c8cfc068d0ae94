# SPDX-License-Identifier: GPL-3.0-or-later
# Font sets for the test runs, so that what a test sees does not depend on the
# fonts a machine has: each is a folder of links to the chosen files and a
# fontconfig file that names only that folder.

# calvora_font_set(NAME FILE...): sets CALVORA_FONTS_<NAME> to the environment
# entry that points fontconfig at the set.
function(calvora_font_set name)
    set(dir ${CMAKE_BINARY_DIR}/test-fonts/${name})
    file(REMOVE_RECURSE ${dir})
    file(MAKE_DIRECTORY ${dir})
    foreach(font ${ARGN})
        get_filename_component(file ${font} NAME)
        file(CREATE_LINK ${font} ${dir}/${file} SYMBOLIC)
    endforeach()
    set(FONT_DIR ${dir})
    set(FONT_CACHE ${CMAKE_BINARY_DIR}/test-fonts/cache)
    configure_file(${CMAKE_SOURCE_DIR}/tests/fonts/fonts.conf.in ${dir}.conf @ONLY)
    set(CALVORA_FONTS_${name} "FONTCONFIG_FILE=${dir}.conf" PARENT_SCOPE)
endfunction()

# The fonts tools/dev installs (fonts-dejavu-core).
set(dejavu /usr/share/fonts/truetype/dejavu)
set(core_fonts)
foreach(face DejaVuSans DejaVuSans-Bold DejaVuSansMono DejaVuSansMono-Bold DejaVuSerif DejaVuSerif-Bold)
    find_file(font_${face} ${face}.ttf PATHS ${dejavu} NO_DEFAULT_PATH REQUIRED)
    list(APPEND core_fonts ${font_${face}})
endforeach()
calvora_font_set(core ${core_fonts})
# The window's font beside a font with glyphs it lacks (DEL and the C1 codes
# among them), which font merging would take them from (fonts-lyx).
find_file(font_esint10 esint10.ttf PATHS /usr/share/fonts/truetype/lyx NO_DEFAULT_PATH REQUIRED)
calvora_font_set(rich ${font_DejaVuSansMono} ${font_esint10})
