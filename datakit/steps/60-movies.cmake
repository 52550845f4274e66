# The movies (MOVIE) and talking-head clips (SPEAKER) from datakit/movies/: each
# source's first line names its entry ("movie NAME ..." or "clip NAME ...").
file(GLOB tv_movie_sources CONFIGURE_DEPENDS ${TV_DATAKIT_DIR}/movies/*.txt)
set(_font ${TV_DATAKIT_DIR}/gfx/font_001.txt)
foreach(src IN LISTS tv_movie_sources)
    file(STRINGS ${src} _head REGEX "^(movie|clip)[ \t]+[^ \t]+" LIMIT_COUNT 1)
    if(NOT _head MATCHES "^(movie|clip)[ \t]+([^ \t]+)")
        message(FATAL_ERROR "${src}: no 'movie NAME' or 'clip NAME' line")
    endif()
    set(_name ${CMAKE_MATCH_2})
    if(CMAKE_MATCH_1 STREQUAL "movie")
        set(_out ${TV_GEN_DIR}/fs/MOVIE/${_name})
        add_custom_command(OUTPUT ${_out}
            COMMAND tvkit movie encode ${src} ${_out} --font ${_font}
            DEPENDS tvkit ${src} ${_font}
            COMMENT "Encoding the movie ${_name}" VERBATIM)
    else()
        set(_out ${TV_GEN_DIR}/fs/SPEAKER/${_name})
        add_custom_command(OUTPUT ${_out}
            COMMAND tvkit clip pack ${src} ${_out}
            DEPENDS tvkit ${src}
            COMMENT "Packing the talking head ${_name}" VERBATIM)
    endif()
    tv_datakit_output(${_out})
endforeach()
