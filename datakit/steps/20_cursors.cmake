# COMMON\*.CUR: the nine pointer pictures, drawn by tvkit, and their colours CURSOR.PAL.
set(names SIPKA TARGT_U TARGT_D TARGT_UD DOJAZD OTAZNIK SELECT WAIT UNT_INF)
set(outs ${TV_GEN_DIR}/fs/COMMON/CURSOR.PAL)
foreach(n IN LISTS names)
    list(APPEND outs ${TV_GEN_DIR}/fs/COMMON/${n}.CUR)
endforeach()
add_custom_command(OUTPUT ${outs} COMMAND tvkit gen cursors ${TV_GEN_DIR}/fs/COMMON DEPENDS tvkit
    COMMENT "Generating the cursors" VERBATIM)
tv_datakit_output(${outs})
