# COMMON: the big map's own pictures over its frame (the description panel, the
# panel under the list, the list's background, thumb and command icons) and its colours
# _SHARED3.PAL, drawn by tvkit from gfx/bigmap.txt.
tv_datakit_files(DIR ${TV_GEN_DIR}/fs/COMMON
    FILES _SHARED3.PAL VMM_LST1.LZ VMM_LST2.LZ SB_BG01.LZ SB_BAR01.LZ VMM_LI_0.ICO VMM_LI_1.ICO VMM_LI_2.ICO
    COMMAND gen bigmap ${TV_GEN_DIR}/fs/COMMON ${TV_DATAKIT_DIR}/gfx/bigmap.txt
    DEPENDS ${TV_DATAKIT_DIR}/gfx/bigmap.txt
    COMMENT "Drawing the big map's panels")
