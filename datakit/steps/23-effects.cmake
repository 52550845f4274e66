# The war map's shot effects in COMMON: muzzle flashes, impacts, the breaking
# bridge and the projectiles (tvkit gen effects).
set(effects_src ${TV_DATAKIT_DIR}/gfx/effects.txt)
set(effects_stamp ${TV_GEN_DIR}/effects.stamp)
add_custom_command(
    OUTPUT ${effects_stamp}
    COMMAND tvkit gen effects --src ${effects_src} --out ${TV_GEN_DIR}/fs/COMMON
    COMMAND ${CMAKE_COMMAND} -E touch ${effects_stamp}
    DEPENDS tvkit ${effects_src}
    COMMENT "Drawing the shot effects"
    VERBATIM)
tv_datakit_output(${effects_stamp})
