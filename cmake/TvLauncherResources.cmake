# The files of the launcher's resources: drawn by the data kit (gen launcher),
# embedded into the launcher by its build.
set(TV_LAUNCHER_RESOURCE_DIR ${CMAKE_BINARY_DIR}/datakit-gen/launcher)
set(TV_LAUNCHER_RESOURCE_NAMES 130.BMP OUTLINE.TBL 128.ICO)
foreach(caption INSTALL SETUP RUN UNINSTALL EXIT)
    foreach(face U D F X)
        list(APPEND TV_LAUNCHER_RESOURCE_NAMES ${caption}${face}.BMP)
    endforeach()
endforeach()
set(TV_LAUNCHER_RESOURCE_FILES "")
foreach(name IN LISTS TV_LAUNCHER_RESOURCE_NAMES)
    list(APPEND TV_LAUNCHER_RESOURCE_FILES ${TV_LAUNCHER_RESOURCE_DIR}/${name})
endforeach()
