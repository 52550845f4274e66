# COMMON: the big map's own pictures over its frame (the description panel, the
# panel under the list, the list's background, thumb and command icons) and its colours
# _SHARED3.PAL, drawn by tvkit from gfx/bigmap.txt.
set(_bigmap_dir ${TV_GEN_DIR}/fs/COMMON)
set(_bigmap_outs)
foreach(n _SHARED3.PAL VMM_LST1.LZ VMM_LST2.LZ SB_BG01.LZ SB_BAR01.LZ VMM_LI_0.ICO
        VMM_LI_1.ICO VMM_LI_2.ICO)
    list(APPEND _bigmap_outs ${_bigmap_dir}/${n})
endforeach()
add_custom_command(OUTPUT ${_bigmap_outs}
    COMMAND tvkit gen bigmap ${_bigmap_dir} ${TV_DATAKIT_DIR}/gfx/bigmap.txt
    DEPENDS tvkit ${TV_DATAKIT_DIR}/gfx/bigmap.txt
    COMMENT "Drawing the big map's panels" VERBATIM)
tv_datakit_output(${_bigmap_outs})
