# The installer's part of the CD tree: its pictures and archive pieces (tvkit gen
# installer) and the font in DATA\INSTALL.FS beside the texts of content/fs/INSTALL,
# the background INSTALL.PCX, the slides of DATA\SLIDE and the launcher's icon.
# After the CD is built, the check of every name and picture size the installer loads.
set(_inst_fs ${TV_GEN_DIR}/fs/INSTALL)
set(_inst_cd ${TV_GEN_DIR}/cd)
set(_inst_outs ${_inst_cd}/INSTALL.PCX ${_inst_cd}/TARNVALE.ICO)
foreach(n BAR.LZ BTN_UP.LZ BTN_DOWN.LZ MASK.LZ RAM1ROH.DTA RAM1HORZ.DTA RAM1VERT.DTA RAM1PAT.DTA SIPKA.CUR)
    list(APPEND _inst_outs ${_inst_fs}/${n})
endforeach()
foreach(n DEFAULT SLIDE1 SLIDE2 SLIDE3 SLIDE4)
    list(APPEND _inst_outs ${_inst_cd}/DATA/SLIDE/${n}.PCX)
endforeach()
add_custom_command(OUTPUT ${_inst_outs}
    COMMAND tvkit gen installer --font ${TV_DATAKIT_DIR}/gfx/font_001.txt --fs ${_inst_fs} --cd ${_inst_cd}
    DEPENDS tvkit ${TV_DATAKIT_DIR}/gfx/font_001.txt
    COMMENT "Drawing the installer's pictures" VERBATIM)
add_custom_command(OUTPUT ${_inst_fs}/FONT_001.FNT
    COMMAND tvkit gfx font --src ${TV_DATAKIT_DIR}/gfx/font_001.txt --out ${_inst_fs}/FONT_001.FNT
    DEPENDS tvkit ${TV_DATAKIT_DIR}/gfx/font_001.txt VERBATIM)
tv_datakit_output(${_inst_outs} ${_inst_fs}/FONT_001.FNT)

set(_inst_check ${TV_GEN_DIR}/installer-check.stamp)
add_custom_command(OUTPUT ${_inst_check}
    COMMAND tvkit installer check --cd ${TV_CD_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${_inst_check}
    DEPENDS tvkit ${TV_CD_DIR}/.stamp
    COMMENT "Checking the installer's files on the CD" VERBATIM)
add_custom_target(datakit_installer_check ALL DEPENDS ${_inst_check})
