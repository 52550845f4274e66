# The consistency check of campaign level 2's names (missions, texts, music,
# tutorial files, movies and talking heads; not the battle maps), after every
# generated entry it may name.
file(GLOB campaign_content CONFIGURE_DEPENDS ${TV_DATAKIT_DIR}/content/fs/COMMON/*.DEF
     ${TV_DATAKIT_DIR}/content/fs/TEXTS/*)
get_property(_entries_so_far GLOBAL PROPERTY TV_DATAKIT_OUTPUTS)
set(check_stamp ${TV_GEN_DIR}/campaign-check.stamp)
add_custom_command(
    OUTPUT ${check_stamp}
    COMMAND tvkit level check ${TV_DATAKIT_DIR}/content LEVEL_02.DEF --ssd ${ssd_out} --gen ${TV_GEN_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${check_stamp}
    DEPENDS tvkit ${campaign_content} ${_entries_so_far}
    COMMENT "Checking the names of campaign level 2"
    VERBATIM)
tv_datakit_output(${check_stamp})
