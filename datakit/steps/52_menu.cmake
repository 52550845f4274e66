# COMMON: the main menu's pictures and MAINMENU.PAL, drawn by tvkit from
# gfx/menu.txt with the bundled font.
set(_menu_files MAINMENU.PAL MAINMENU.LZ MAINM_BG.LZ MM_LOAD.LZ DIFFIC.LZ TUTMNU.LZ)
foreach(i RANGE 0 6)
    list(APPEND _menu_files MAINM_${i}.LZ MAINMD${i}.LZ)
endforeach()
foreach(n 01 02)
    list(APPEND _menu_files DIFF${n}.LZ T${n}.LZ T${n}C.LZ T${n}CH.LZ)
endforeach()
tv_datakit_files(DIR ${TV_GEN_DIR}/fs/COMMON
    FILES ${_menu_files}
    COMMAND gen menu ${TV_GEN_DIR}/fs/COMMON ${TV_DATAKIT_DIR}/gfx/font_001.txt ${TV_DATAKIT_DIR}/gfx/menu.txt
    DEPENDS ${TV_DATAKIT_DIR}/gfx/font_001.txt ${TV_DATAKIT_DIR}/gfx/menu.txt
    COMMENT "Drawing the main menu's pictures")
