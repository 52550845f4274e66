# COMMON: the pictures and palettes of the info and statistics screens; RESEARCH: the
# info screen's entry texts, wrapped to its page in the bundled font.
set(_info_dir ${TV_GEN_DIR}/fs/COMMON)
set(_info_outs)
foreach(n VMI_FULL.LZ INFO.LZ _INFO.PAL VMS_FULL.LZ STATS.LZ _STATS.PAL)
    list(APPEND _info_outs ${_info_dir}/${n})
endforeach()
add_custom_command(OUTPUT ${_info_outs}
    COMMAND tvkit gen info-pages ${_info_dir} ${TV_DATAKIT_DIR}/gfx/font_001.txt
    DEPENDS tvkit ${TV_DATAKIT_DIR}/gfx/font_001.txt
    COMMENT "Drawing the info and statistics screens' pictures" VERBATIM)
tv_datakit_output(${_info_outs})

set(_texts_src ${TV_DATAKIT_DIR}/content-src/info/research.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_texts_src})
file(STRINGS ${_texts_src} _entries REGEX "^== ")
set(_texts_outs)
foreach(e IN LISTS _entries)
    string(SUBSTRING "${e}" 3 -1 name)
    list(APPEND _texts_outs ${TV_GEN_DIR}/fs/RESEARCH/${name})
endforeach()
add_custom_command(OUTPUT ${_texts_outs}
    COMMAND tvkit info build ${_texts_src} ${TV_DATAKIT_DIR}/gfx/font_001.txt ${TV_GEN_DIR}/fs/RESEARCH
    DEPENDS tvkit ${_texts_src} ${TV_DATAKIT_DIR}/gfx/font_001.txt
    COMMENT "Wrapping the info screen's entry texts" VERBATIM)
tv_datakit_output(${_texts_outs})
