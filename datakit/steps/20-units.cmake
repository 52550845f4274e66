# The unit-type table JEDNOTKY.DEF from content-src/unit_types.csv.
set(units_csv ${TV_DATAKIT_DIR}/content-src/unit_types.csv)
set(units_out ${TV_GEN_DIR}/fs/COMMON/JEDNOTKY.DEF)
add_custom_command(
    OUTPUT ${units_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TV_GEN_DIR}/fs/COMMON
    COMMAND tvkit units build --csv ${units_csv} --out ${units_out}
    DEPENDS tvkit ${units_csv}
    COMMENT "Building JEDNOTKY.DEF"
    VERBATIM)
tv_datakit_output(${units_out})
add_custom_target(datakit_unit_table DEPENDS ${units_out})
set_property(GLOBAL PROPERTY TV_UNIT_TABLE_FILE ${units_out})
