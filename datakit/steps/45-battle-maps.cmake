# The battle maps: every picture of the terrain set (DATA\TERRAIN1.FS, and the
# selection arrow COMMON\SIPKA.PNM) from its catalogue, and each map's COMMON\<NAME>.DTA
# from its source in content-src/maps (tvkit terrain build, tvkit map build).
set(terrain_catalogue ${TV_DATAKIT_DIR}/content-src/terrain/TERRAIN1.txt)
set(terrain_stamp ${TV_GEN_DIR}/terrain1.stamp)
add_custom_command(
    OUTPUT ${terrain_stamp}
    COMMAND tvkit terrain build ${terrain_catalogue} ${TV_GEN_DIR}/fs
    COMMAND ${CMAKE_COMMAND} -E touch ${terrain_stamp}
    DEPENDS tvkit ${terrain_catalogue}
    COMMENT "Building the pictures of terrain set TERRAIN1"
    VERBATIM)
tv_datakit_output(${terrain_stamp})

file(GLOB map_sources CONFIGURE_DEPENDS ${TV_DATAKIT_DIR}/content-src/maps/*.txt)
foreach(source IN LISTS map_sources)
    get_filename_component(map_name ${source} NAME_WE)
    set(map_out ${TV_GEN_DIR}/fs/COMMON/${map_name}.DTA)
    add_custom_command(
        OUTPUT ${map_out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${TV_GEN_DIR}/fs/COMMON
        COMMAND tvkit map build ${source} ${map_out} --catalogue ${terrain_catalogue}
        DEPENDS tvkit ${source} ${terrain_catalogue}
        COMMENT "Building the battle map ${map_name}"
        VERBATIM)
    tv_datakit_output(${map_out})
endforeach()
