# The interface pictures: font, frames, cursors, icons and button styles.
set(_gfx ${TV_DATAKIT_DIR}/gfx)
set(_common ${TV_GEN_DIR}/fs/COMMON)
set(_icon_names)
file(STRINGS ${_gfx}/icons.txt _icon_lines REGEX "^(icon|style) ")
foreach(line IN LISTS _icon_lines)
    string(REGEX REPLACE " +" ";" f "${line}")
    list(GET f 0 kind)
    list(GET f 1 name)
    list(GET f 4 extra)
    if(kind STREQUAL "icon")
        list(APPEND _icon_names ${_common}/${name}.ICO)
    else()
        list(APPEND _icon_names ${_common}/${name}_N.BTN ${_common}/${name}_P.BTN)
        if(NOT extra STREQUAL "two")
            list(APPEND _icon_names ${_common}/${name}_A.BTN ${_common}/${name}_D.BTN)
        endif()
        if(extra STREQUAL "row")
            list(APPEND _icon_names ${_common}/${name}LN.BTN ${_common}/${name}RN.BTN
                 ${_common}/${name}LD.BTN ${_common}/${name}RD.BTN)
        endif()
    endif()
endforeach()
# The nine cursors come from the 20_cursors step.
set(_frames ${_common}/RAM1ROH.DTA ${_common}/RAM1HORZ.DTA ${_common}/RAM1VERT.DTA ${_common}/RAM1PAT.DTA)

add_custom_command(OUTPUT ${_common}/FONT_001.FNT
    COMMAND tvkit gfx font --src ${_gfx}/font_001.txt --out ${_common}/FONT_001.FNT
    DEPENDS tvkit ${_gfx}/font_001.txt VERBATIM)
add_custom_command(OUTPUT ${_frames}
    COMMAND tvkit gfx frames --look ${_gfx}/look.txt --out ${_common}
    DEPENDS tvkit ${_gfx}/look.txt VERBATIM)
add_custom_command(OUTPUT ${_icon_names}
    COMMAND tvkit gfx icons --src ${_gfx}/icons.txt --font ${_gfx}/font_001.txt --look ${_gfx}/look.txt
            --out ${_common}
    DEPENDS tvkit ${_gfx}/icons.txt ${_gfx}/font_001.txt ${_gfx}/look.txt VERBATIM)
tv_datakit_output(${_common}/FONT_001.FNT ${_frames} ${_icon_names})
