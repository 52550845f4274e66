# COMMON: the logos VOR_LOGO, KEL_LOGO and FERROWYN and the credits CRED_01 to CRED_03
# (each .LZ with its .PAL), drawn by tvkit with the bundled font.
set(_pic_dir ${TV_GEN_DIR}/fs/COMMON)
set(_pic_outs)
foreach(n VOR_LOGO KEL_LOGO FERROWYN CRED_01 CRED_02 CRED_03)
    list(APPEND _pic_outs ${_pic_dir}/${n}.LZ ${_pic_dir}/${n}.PAL)
endforeach()
add_custom_command(OUTPUT ${_pic_outs}
    COMMAND tvkit gen pictures ${_pic_dir} ${TV_DATAKIT_DIR}/gfx/font_001.txt
    DEPENDS tvkit ${TV_DATAKIT_DIR}/gfx/font_001.txt
    COMMENT "Drawing the logo and credit pictures" VERBATIM)
tv_datakit_output(${_pic_outs})
