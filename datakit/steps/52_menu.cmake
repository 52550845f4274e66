# COMMON: the main menu's pictures and MAINMENU.PAL, drawn by tvkit from
# gfx/menu.txt with the bundled font.
set(_menu_dir ${TV_GEN_DIR}/fs/COMMON)
set(_menu_outs ${_menu_dir}/MAINMENU.PAL ${_menu_dir}/MAINMENU.LZ ${_menu_dir}/MAINM_BG.LZ
    ${_menu_dir}/MM_LOAD.LZ ${_menu_dir}/DIFFIC.LZ ${_menu_dir}/TUTMNU.LZ)
foreach(i RANGE 0 6)
    list(APPEND _menu_outs ${_menu_dir}/MAINM_${i}.LZ ${_menu_dir}/MAINMD${i}.LZ)
endforeach()
foreach(n 01 02)
    list(APPEND _menu_outs ${_menu_dir}/DIFF${n}.LZ ${_menu_dir}/T${n}.LZ ${_menu_dir}/T${n}C.LZ
        ${_menu_dir}/T${n}CH.LZ)
endforeach()
add_custom_command(OUTPUT ${_menu_outs}
    COMMAND tvkit gen menu ${_menu_dir} ${TV_DATAKIT_DIR}/gfx/font_001.txt ${TV_DATAKIT_DIR}/gfx/menu.txt
    DEPENDS tvkit ${TV_DATAKIT_DIR}/gfx/font_001.txt ${TV_DATAKIT_DIR}/gfx/menu.txt
    COMMENT "Drawing the main menu's pictures" VERBATIM)
tv_datakit_output(${_menu_outs})
