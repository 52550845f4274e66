# COMMON\GAMMA.TBL: the palette's gamma rows, computed by tvkit.
set(out ${TV_GEN_DIR}/fs/COMMON/GAMMA.TBL)
add_custom_command(OUTPUT ${out} COMMAND tvkit gen gamma ${out} DEPENDS tvkit
    COMMENT "Generating GAMMA.TBL" VERBATIM)
tv_datakit_output(${out})
