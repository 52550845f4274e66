# COMMON: the pictures and palettes of the hierarchy, research, production and options
# screens and the lists' scroll bars, drawn by tvkit with the bundled font.
tv_datakit_files(DIR ${TV_GEN_DIR}/fs/COMMON
    FILES VMF_FULL.LZ FACTORY.LZ VMR_FULL.LZ RSRCH_BG.LZ VMR_LST1.LZ RES_BAR.LZ _RSEARCH.PAL SB_BAR02.LZ
          SB_BG02.LZ SB_UP.LZ SB_DOWN.LZ VMH_FULL.LZ HIERARCH.LZ _HIERAR.PAL UNT_ACT.LZ0 PRP_ACT.LZ0 PLK_ACT.LZ0
          BRG_ACT.LZ0 RTA_SEL.LZ0 VMO_FULL.LZ OPTIONS.LZ VMO_BAR.LZ OPTNS.CNM _OPTIONS.PAL
    COMMAND gen pages ${TV_GEN_DIR}/fs/COMMON ${TV_DATAKIT_DIR}/gfx/font_001.txt
    DEPENDS ${TV_DATAKIT_DIR}/gfx/font_001.txt
    COMMENT "Drawing the hierarchy, research and production screens' pictures")
