# COMMON: the pictures and palettes of the info and statistics screens; RESEARCH: the
# info screen's entry texts, wrapped to its page in the bundled font.
tv_datakit_files(DIR ${TV_GEN_DIR}/fs/COMMON
    FILES VMI_FULL.LZ INFO.LZ _INFO.PAL VMS_FULL.LZ STATS.LZ _STATS.PAL
    COMMAND gen info-pages ${TV_GEN_DIR}/fs/COMMON ${TV_DATAKIT_DIR}/gfx/font_001.txt
    DEPENDS ${TV_DATAKIT_DIR}/gfx/font_001.txt
    COMMENT "Drawing the info and statistics screens' pictures")

# The entries' names are the source's "== NAME" lines.
set(_texts_src ${TV_DATAKIT_DIR}/content-src/info/research.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_texts_src})
file(STRINGS ${_texts_src} _entries REGEX "^== ")
list(TRANSFORM _entries REPLACE "^== " "" OUTPUT_VARIABLE _texts_names)
tv_datakit_files(DIR ${TV_GEN_DIR}/fs/RESEARCH
    FILES ${_texts_names}
    COMMAND info build ${_texts_src} ${TV_DATAKIT_DIR}/gfx/font_001.txt ${TV_GEN_DIR}/fs/RESEARCH
    DEPENDS ${_texts_src} ${TV_DATAKIT_DIR}/gfx/font_001.txt
    COMMENT "Wrapping the info screen's entry texts")
