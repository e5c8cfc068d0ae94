# SPDX-License-Identifier: GPL-3.0-or-later
# Runs in CPack once the files are staged: compresses the manual pages and the
# changelog as Debian's policy asks, without time stamps.
file(GLOB_RECURSE staged_texts
    ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/*.[1-9]
    ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/*/changelog)
foreach(text IN LISTS staged_texts)
    execute_process(COMMAND gzip -9nf ${text} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
