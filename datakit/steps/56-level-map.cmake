# COMMON: level 2's big map (the base picture, the held look, their colours and the
# click map) drawn by tvkit from its readable seeds, with the bundled font.
set(_lmap_dir ${TV_GEN_DIR}/fs/COMMON)
set(_lmap_src ${TV_DATAKIT_DIR}/content-src/campaign/LEVEL_02.MAP.txt)
set(_lmap_outs ${_lmap_dir}/HMLA__02.LZ ${_lmap_dir}/LEVEL_02.LZ ${_lmap_dir}/LEVEL_02.PAL ${_lmap_dir}/LEVEL_02.CLK)
add_custom_command(OUTPUT ${_lmap_outs}
    COMMAND tvkit level map ${_lmap_src} ${TV_DATAKIT_DIR}/gfx/font_001.txt ${_lmap_dir} 02
    DEPENDS tvkit ${_lmap_src} ${TV_DATAKIT_DIR}/gfx/font_001.txt
    COMMENT "Drawing level 2's big map" VERBATIM)
tv_datakit_output(${_lmap_outs})
