# COMMON: the pictures and palettes of the hierarchy, research, production and options
# screens and the lists' scroll bars, drawn by tvkit with the bundled font.
set(_pages_dir ${TV_GEN_DIR}/fs/COMMON)
set(_pages_outs)
foreach(n VMF_FULL.LZ FACTORY.LZ VMR_FULL.LZ RSRCH_BG.LZ VMR_LST1.LZ RES_BAR.LZ _RSEARCH.PAL SB_BAR02.LZ
        SB_BG02.LZ SB_UP.LZ SB_DOWN.LZ VMH_FULL.LZ HIERARCH.LZ _HIERAR.PAL UNT_ACT.LZ0 PRP_ACT.LZ0 PLK_ACT.LZ0
        BRG_ACT.LZ0 RTA_SEL.LZ0 VMO_FULL.LZ OPTIONS.LZ VMO_BAR.LZ OPTNS.CNM _OPTIONS.PAL)
    list(APPEND _pages_outs ${_pages_dir}/${n})
endforeach()
add_custom_command(OUTPUT ${_pages_outs}
    COMMAND tvkit gen pages ${_pages_dir} ${TV_DATAKIT_DIR}/gfx/font_001.txt
    DEPENDS tvkit ${TV_DATAKIT_DIR}/gfx/font_001.txt
    COMMENT "Drawing the hierarchy, research and production screens' pictures" VERBATIM)
tv_datakit_output(${_pages_outs})
