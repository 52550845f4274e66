# The CD launcher's resources (not part of the CD tree): the background with its
# outline, the button faces and the icon, drawn from gfx/launcher.txt with the
# bundled font and embedded into the launcher program.
include(${PROJECT_SOURCE_DIR}/cmake/TvLauncherResources.cmake)
add_custom_command(OUTPUT ${TV_LAUNCHER_RESOURCE_FILES}
    COMMAND tvkit gen launcher --src ${TV_DATAKIT_DIR}/gfx/launcher.txt --font ${TV_DATAKIT_DIR}/gfx/font_001.txt
            --out ${TV_LAUNCHER_RESOURCE_DIR}
    DEPENDS tvkit ${TV_DATAKIT_DIR}/gfx/launcher.txt ${TV_DATAKIT_DIR}/gfx/font_001.txt
    COMMENT "Drawing the launcher's resources" VERBATIM)
add_custom_target(datakit_launcher DEPENDS ${TV_LAUNCHER_RESOURCE_FILES})
