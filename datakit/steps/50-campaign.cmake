# The campaign level: COMMON\LEVEL_02.SSD from its readable neighbour list (its
# names are checked by 80-level-check once every entry is made).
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

