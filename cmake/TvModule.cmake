# Each folder of a level is one static library made of every .cpp in it, so that
# adding a source file needs no edit of a shared list. A library names only the
# libraries below it (scripts/levels.txt holds the order); tests/levels links
# each one alone and all of them whole, so an edge upward or a second definition
# of a symbol fails the build.
function(tv_module name)
    cmake_parse_arguments(M "" "" "DEPS;EXCLUDE" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(ex IN LISTS M_EXCLUDE)
        list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
    endforeach()
    if(srcs)
        add_library(${name} STATIC ${srcs})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${M_DEPS})
        set_property(GLOBAL APPEND PROPERTY TV_LIBRARIES ${name})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${M_DEPS})
    endif()
endfunction()

# One test program per folder of tests/, linking the libraries it names.
function(tv_test_folder name)
    cmake_parse_arguments(T "" "" "DEPS;LABELS" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT srcs)
        return()
    endif()
    add_executable(${name} ${srcs})
    target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name} PRIVATE TV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                               TV_BINARY_DIR="${PROJECT_BINARY_DIR}" TV_GAME_BINARY="$<TARGET_FILE:tarnvale>"
                               TV_TVKIT_BINARY="$<TARGET_FILE:tvkit>")
    # LABELS names the folder's tests for ctest -L (the soak: ctest -L soak).
    if(T_LABELS)
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS "${T_LABELS}")
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
    endif()
endfunction()
