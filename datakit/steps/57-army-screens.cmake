# COMMON: the units and buy screens' pictures and their list box, drawn by tvkit
# with the bundled font in the shared colours and the screens' green ramp.
tv_datakit_files(DIR ${TV_GEN_DIR}/fs/COMMON
    FILES VMU_FULL.LZ UNITS.LZ VMU_LST1.LZ VMU_LST2.LZ VMU_SLCT.LZ VMB_FULL.LZ BUY.LZ VMB_LST1.LZ VMB_LST2.LZ
          VMB_DIS2.LZ SB_BG03.LZ SB_BG04.LZ SB_BAR03.LZ
    COMMAND gen army-screens ${TV_GEN_DIR}/fs/COMMON ${TV_DATAKIT_DIR}/gfx/font_001.txt
    DEPENDS ${TV_DATAKIT_DIR}/gfx/font_001.txt
    COMMENT "Drawing the units and buy screens")
