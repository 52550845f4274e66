# COMMON: the logos VOR_LOGO, KEL_LOGO and FERROWYN and the credits CRED_01 to CRED_03
# (each .LZ with its .PAL), drawn by tvkit with the bundled font.
set(_pic_files)
foreach(n VOR_LOGO KEL_LOGO FERROWYN CRED_01 CRED_02 CRED_03)
    list(APPEND _pic_files ${n}.LZ ${n}.PAL)
endforeach()
tv_datakit_files(DIR ${TV_GEN_DIR}/fs/COMMON
    FILES ${_pic_files}
    COMMAND gen pictures ${TV_GEN_DIR}/fs/COMMON ${TV_DATAKIT_DIR}/gfx/font_001.txt
    DEPENDS ${TV_DATAKIT_DIR}/gfx/font_001.txt
    COMMENT "Drawing the logo and credit pictures")
