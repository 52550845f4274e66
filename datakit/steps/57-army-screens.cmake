# COMMON: the units and buy screens' pictures and their list box, drawn by tvkit
# with the bundled font in the shared colours and the screens' green ramp.
set(_army_dir ${TV_GEN_DIR}/fs/COMMON)
set(_army_outs)
foreach(n VMU_FULL.LZ UNITS.LZ VMU_LST1.LZ VMU_LST2.LZ VMU_SLCT.LZ VMB_FULL.LZ BUY.LZ VMB_LST1.LZ VMB_LST2.LZ
        VMB_DIS2.LZ SB_BG03.LZ SB_BG04.LZ SB_BAR03.LZ)
    list(APPEND _army_outs ${_army_dir}/${n})
endforeach()
add_custom_command(OUTPUT ${_army_outs}
    COMMAND tvkit gen army-screens ${_army_dir} ${TV_DATAKIT_DIR}/gfx/font_001.txt
    DEPENDS tvkit ${TV_DATAKIT_DIR}/gfx/font_001.txt
    COMMENT "Drawing the units and buy screens" VERBATIM)
tv_datakit_output(${_army_outs})
