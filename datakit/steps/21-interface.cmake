# Placeholder interface pictures: panel and digit icons,
# lamps, the bar pictures and the button icons named in BUTTONS.ENG.
set(iface_buttons ${TV_DATAKIT_DIR}/content/fs/COMMON/BUTTONS.ENG)
set(iface_dir ${TV_GEN_DIR}/fs/COMMON)
set(iface_stamp ${TV_GEN_DIR}/interface.stamp)
add_custom_command(
    OUTPUT ${iface_stamp}
    COMMAND tvkit gen interface --buttons ${iface_buttons} --out ${iface_dir}
    COMMAND ${CMAKE_COMMAND} -E touch ${iface_stamp}
    DEPENDS tvkit ${iface_buttons}
    COMMENT "Building the placeholder interface pictures"
    VERBATIM)
tv_datakit_output(${iface_stamp})
