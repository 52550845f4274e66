# COMMON: the pictures of the production screen (and the other pages of the army's
# figures), drawn by tvkit with the bundled font in the shared colours.
set(_pages_dir ${TV_GEN_DIR}/fs/COMMON)
set(_pages_outs)
foreach(n VMF_FULL.LZ FACTORY.LZ)
    list(APPEND _pages_outs ${_pages_dir}/${n})
endforeach()
add_custom_command(OUTPUT ${_pages_outs}
    COMMAND tvkit gen pages ${_pages_dir} ${TV_DATAKIT_DIR}/gfx/font_001.txt
    DEPENDS tvkit ${TV_DATAKIT_DIR}/gfx/font_001.txt
    COMMENT "Drawing the production screen's pictures" VERBATIM)
tv_datakit_output(${_pages_outs})
