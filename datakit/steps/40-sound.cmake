# The bundled sounds: effects, loops and the menu music into SAMPLES, the
# game-over speech into SPEAKER, CD tracks into the CD tree; all made by
# "tvkit gen sound" from the parameters in datakit/sound/sounds.txt.
set(TV_SOUND_PARAMS ${TV_DATAKIT_DIR}/sound/sounds.txt)
file(STRINGS ${TV_SOUND_PARAMS} tv_sound_lines REGEX "^(sound|music|speech|track)[ \t]")
set(tv_sound_outputs "")
foreach(line IN LISTS tv_sound_lines)
    if(line MATCHES "^(sound|music)[ \t]+([^ \t]+)")
        list(APPEND tv_sound_outputs ${TV_GEN_DIR}/fs/SAMPLES/${CMAKE_MATCH_2})
    elseif(line MATCHES "^speech[ \t]+([^ \t]+)")
        list(APPEND tv_sound_outputs ${TV_GEN_DIR}/fs/SPEAKER/${CMAKE_MATCH_1})
    elseif(line MATCHES "^track[ \t]+([0-9]+)")
        set(n ${CMAKE_MATCH_1})
        if(n LESS 10)
            set(n "0${n}")
        endif()
        list(APPEND tv_sound_outputs ${TV_GEN_DIR}/cd/CDAUDIO/TRACK${n}.WAV)
    endif()
endforeach()
add_custom_command(
    OUTPUT ${tv_sound_outputs}
    COMMAND tvkit gen sound --params ${TV_SOUND_PARAMS} --out ${TV_GEN_DIR}
    DEPENDS tvkit ${TV_SOUND_PARAMS}
    COMMENT "Making the bundled sounds"
    VERBATIM)
tv_datakit_output(${tv_sound_outputs})
