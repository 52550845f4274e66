# COMMON: the battle options dialog MAP_OPT.LZ and its slider knob OPT_BAR.LZ in the
# war map's palette, and the help screen's guides HELP640.LZ0, HELP800.LZ0 and
# HELP1024.LZ0 with HELP.PAL, drawn by tvkit with the bundled font.
set(_opt_dir ${TV_GEN_DIR}/fs/COMMON)
set(_opt_outs)
foreach(n MAP_OPT.LZ OPT_BAR.LZ HELP640.LZ0 HELP800.LZ0 HELP1024.LZ0 HELP.PAL)
    list(APPEND _opt_outs ${_opt_dir}/${n})
endforeach()
add_custom_command(OUTPUT ${_opt_outs}
    COMMAND tvkit gen options --palette ${TV_DATAKIT_DIR}/gfx/warmap_palette.txt
            --font ${TV_DATAKIT_DIR}/gfx/font_001.txt --out ${_opt_dir}
    DEPENDS tvkit ${TV_DATAKIT_DIR}/gfx/warmap_palette.txt ${TV_DATAKIT_DIR}/gfx/font_001.txt
    COMMENT "Drawing the battle options dialog and the help screen's guides" VERBATIM)
tv_datakit_output(${_opt_outs})
