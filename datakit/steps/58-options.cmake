# COMMON: the battle options dialog MAP_OPT.LZ and its slider knob OPT_BAR.LZ in the
# war map's palette, and the help screen's guides HELP640.LZ0, HELP800.LZ0 and
# HELP1024.LZ0 with HELP.PAL, drawn by tvkit with the bundled font.
tv_datakit_files(DIR ${TV_GEN_DIR}/fs/COMMON
    FILES MAP_OPT.LZ OPT_BAR.LZ HELP640.LZ0 HELP800.LZ0 HELP1024.LZ0 HELP.PAL
    COMMAND gen options --palette ${TV_DATAKIT_DIR}/gfx/warmap_palette.txt
            --font ${TV_DATAKIT_DIR}/gfx/font_001.txt --out ${TV_GEN_DIR}/fs/COMMON
    DEPENDS ${TV_DATAKIT_DIR}/gfx/warmap_palette.txt ${TV_DATAKIT_DIR}/gfx/font_001.txt
    COMMENT "Drawing the battle options dialog and the help screen's guides")
