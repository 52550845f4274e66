# The campaign level: COMMON\LEVEL_02.SSD from its readable neighbour list, then
# the consistency check of the level's names (missions, texts, music, tutorial
# files; not the battle maps).
set(campaign_src ${TV_DATAKIT_DIR}/content-src/campaign)
set(ssd_out ${TV_GEN_DIR}/fs/COMMON/LEVEL_02.SSD)
add_custom_command(
    OUTPUT ${ssd_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TV_GEN_DIR}/fs/COMMON
    COMMAND tvkit level ssd ${campaign_src}/LEVEL_02.SSD.txt ${ssd_out}
    DEPENDS tvkit ${campaign_src}/LEVEL_02.SSD.txt
    COMMENT "Building LEVEL_02.SSD"
    VERBATIM)
tv_datakit_output(${ssd_out})

file(GLOB campaign_content CONFIGURE_DEPENDS ${TV_DATAKIT_DIR}/content/fs/COMMON/*.DEF
     ${TV_DATAKIT_DIR}/content/fs/TEXTS/*)
set(check_stamp ${TV_GEN_DIR}/campaign-check.stamp)
add_custom_command(
    OUTPUT ${check_stamp}
    COMMAND tvkit level check ${TV_DATAKIT_DIR}/content LEVEL_02.DEF --ssd ${ssd_out}
    COMMAND ${CMAKE_COMMAND} -E touch ${check_stamp}
    DEPENDS tvkit ${ssd_out} ${campaign_content}
    COMMENT "Checking the names of campaign level 2"
    VERBATIM)
tv_datakit_output(${check_stamp})
