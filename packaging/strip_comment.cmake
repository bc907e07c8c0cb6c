# Run by CPack on the staged files before the package is made: the programs lose the
# compilers' .comment section, as dh_strip leaves Debian's.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CPACK_KESTRUP_OBJCOPY} --remove-section=.comment ${program}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
