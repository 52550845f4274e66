# The unit information screen (tvkit gen unit-info): into INFO its palette and remap
# tables, panel, button row plate, rename box and wide backgrounds, and for every
# used type's information name its picture, palette, description
# (content-src/unit_info.txt) and word list; into COMMON the IINFO_ row buttons, the
# IEXIT_ leave button and the row's icons, drawn over the placeholders of the icon
# step (which runs first).
set(_ui_src ${TV_DATAKIT_DIR}/content-src/unit_info.txt)
set(_ui_stamp ${TV_GEN_DIR}/unit-info.stamp)
add_custom_command(
    OUTPUT ${_ui_stamp}
    COMMAND tvkit gen unit-info --palette ${TV_DATAKIT_DIR}/gfx/warmap_palette.txt
            --csv ${TV_DATAKIT_DIR}/content-src/unit_types.csv --models ${TV_DATAKIT_DIR}/units/models.txt
            --font ${TV_DATAKIT_DIR}/gfx/font_001.txt --texts ${_ui_src}
            --info ${TV_GEN_DIR}/fs/INFO --common ${TV_GEN_DIR}/fs/COMMON
    COMMAND ${CMAKE_COMMAND} -E touch ${_ui_stamp}
    DEPENDS tvkit ${_ui_src} ${TV_DATAKIT_DIR}/gfx/warmap_palette.txt ${TV_DATAKIT_DIR}/content-src/unit_types.csv
            ${TV_DATAKIT_DIR}/units/models.txt ${TV_DATAKIT_DIR}/gfx/font_001.txt ${TV_GEN_DIR}/gfx-icons.stamp
    COMMENT "Drawing the unit information screen and its pictures"
    VERBATIM)
tv_datakit_output(${_ui_stamp})
