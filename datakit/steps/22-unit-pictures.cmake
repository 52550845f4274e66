# The war map's unit colours (UNITS.PAL, SYSTEM.PAL in COMMON) and every record of
# the unit picture library that the used unit types load (tvkit gen units).
set(warpal_src ${TV_DATAKIT_DIR}/gfx/warmap_palette.txt)
set(units_models ${TV_DATAKIT_DIR}/units/models.txt)
set(units_table ${TV_DATAKIT_DIR}/content-src/unit_types.csv)
set(warpal_out ${TV_GEN_DIR}/fs/COMMON/UNITS.PAL ${TV_GEN_DIR}/fs/COMMON/SYSTEM.PAL)
add_custom_command(
    OUTPUT ${warpal_out}
    COMMAND tvkit gen warpal --palette ${warpal_src} --common ${TV_GEN_DIR}/fs/COMMON
    DEPENDS tvkit ${warpal_src}
    COMMENT "Building the war map's unit palettes"
    VERBATIM)
tv_datakit_output(${warpal_out})
set(units_stamp ${TV_GEN_DIR}/unit-pictures.stamp)
add_custom_command(
    OUTPUT ${units_stamp}
    COMMAND tvkit gen units --csv ${units_table} --models ${units_models} --palette ${warpal_src}
            --out ${TV_GEN_DIR}/fsu
    COMMAND ${CMAKE_COMMAND} -E touch ${units_stamp}
    DEPENDS tvkit ${warpal_src} ${units_models} ${units_table}
    COMMENT "Drawing the unit pictures"
    VERBATIM)
tv_datakit_output(${units_stamp})
