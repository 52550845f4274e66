# The war-map screen's bottom bar and what it shows: the clean bar, the button
# plate, the side pattern, the lamps and badges, the action chooser's tab and icons,
# the radar's frames, the statistics panel, the go-to list's card and button strip,
# the pictures of a mission accomplished and failed (M_ACCOMP.LZ, M_FAILED.LZ) and a
# portrait of every unit type in use
# (tvkit gen bar), all in the war map's palette.
set(_bar_palette ${TV_DATAKIT_DIR}/gfx/warmap_palette.txt)
set(_bar_models ${TV_DATAKIT_DIR}/units/models.txt)
set(_bar_table ${TV_DATAKIT_DIR}/content-src/unit_types.csv)
set(_bar_font ${TV_DATAKIT_DIR}/gfx/font_001.txt)
set(_bar_stamp ${TV_GEN_DIR}/bar.stamp)
add_custom_command(
    OUTPUT ${_bar_stamp}
    COMMAND tvkit gen bar --palette ${_bar_palette} --csv ${_bar_table} --models ${_bar_models}
            --font ${_bar_font} --out ${TV_GEN_DIR}/fs/COMMON
    COMMAND ${CMAKE_COMMAND} -E touch ${_bar_stamp}
    DEPENDS tvkit ${_bar_palette} ${_bar_models} ${_bar_table} ${_bar_font}
    COMMENT "Drawing the bottom bar, the radar and the unit portraits"
    VERBATIM)
tv_datakit_output(${_bar_stamp})
