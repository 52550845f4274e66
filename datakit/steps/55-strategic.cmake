# COMMON: the strategic screens' frame (the column, the status box, the screen
# buttons' overlays, the end-turn button and its panel, the big map's frame) and
# its palettes, drawn by tvkit from gfx/strategic.txt with the bundled font; the
# shared colours come from the menu palette.
set(_strat_dir ${TV_GEN_DIR}/fs/COMMON)
tv_datakit_files(DIR ${_strat_dir}
    FILES BIG_MAP.PAL _SHARED1.PAL _SHARED2.PAL BIG_MAP.LZ BM_LSTA.LZ BML_ON.LZ0 BML_OFF.LZ0 ET_BTN0.LZ
          ET_BTN1.LZ ET_PAN.LZ VMM_FULL.LZ
    COMMAND gen strategic ${_strat_dir} ${TV_DATAKIT_DIR}/gfx/font_001.txt ${TV_DATAKIT_DIR}/gfx/strategic.txt
            ${_strat_dir}/MAINMENU.PAL
    DEPENDS ${TV_DATAKIT_DIR}/gfx/font_001.txt ${TV_DATAKIT_DIR}/gfx/strategic.txt ${_strat_dir}/MAINMENU.PAL
    COMMENT "Drawing the strategic screens' frame")
