# The interface pictures: font, frames, icons and button styles. The icons
# run after the placeholder step (21-interface) and draw over its placeholders.
set(_gfx ${TV_DATAKIT_DIR}/gfx)
set(_common ${TV_GEN_DIR}/fs/COMMON)
set(_buttons ${TV_DATAKIT_DIR}/content/fs/COMMON/BUTTONS.ENG)
set(_frames ${_common}/RAM1ROH.DTA ${_common}/RAM1HORZ.DTA ${_common}/RAM1VERT.DTA ${_common}/RAM1PAT.DTA
    ${_common}/RAM2ROH.DTA ${_common}/RAM2HORZ.DTA ${_common}/RAM2VERT.DTA)
set(_icons_stamp ${TV_GEN_DIR}/gfx-icons.stamp)

add_custom_command(OUTPUT ${_common}/FONT_001.FNT
    COMMAND tvkit gfx font --src ${_gfx}/font_001.txt --out ${_common}/FONT_001.FNT
    DEPENDS tvkit ${_gfx}/font_001.txt VERBATIM)
add_custom_command(OUTPUT ${_frames}
    COMMAND tvkit gfx frames --look ${_gfx}/look.txt --out ${_common}
    DEPENDS tvkit ${_gfx}/look.txt VERBATIM)
add_custom_command(OUTPUT ${_icons_stamp}
    COMMAND tvkit gfx icons --src ${_gfx}/icons.txt --font ${_gfx}/font_001.txt --look ${_gfx}/look.txt
            --buttons ${_buttons} --out ${_common}
    COMMAND ${CMAKE_COMMAND} -E touch ${_icons_stamp}
    DEPENDS tvkit ${_gfx}/icons.txt ${_gfx}/font_001.txt ${_gfx}/look.txt ${_buttons} ${TV_GEN_DIR}/interface.stamp
    COMMENT "Drawing the interface icons and button styles" VERBATIM)
tv_datakit_output(${_common}/FONT_001.FNT ${_frames} ${_icons_stamp})
