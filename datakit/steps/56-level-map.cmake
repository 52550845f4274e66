# COMMON: level 2's big map (the base picture, the held look, their colours and the
# click map) drawn by tvkit from its readable seeds, with the bundled font.
set(_lmap_src ${TV_DATAKIT_DIR}/content-src/campaign/LEVEL_02.MAP.txt)
tv_datakit_files(DIR ${TV_GEN_DIR}/fs/COMMON
    FILES HMLA__02.LZ LEVEL_02.LZ LEVEL_02.PAL LEVEL_02.CLK
    COMMAND level map ${_lmap_src} ${TV_DATAKIT_DIR}/gfx/font_001.txt ${TV_GEN_DIR}/fs/COMMON 02
    DEPENDS ${_lmap_src} ${TV_DATAKIT_DIR}/gfx/font_001.txt
    COMMENT "Drawing level 2's big map")
