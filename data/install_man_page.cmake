# Run by cmake --install: makes the man page for the prefix of this install
# and installs it compressed. Set before: LUMIVEL_VERSION, the page's source
# and build folders, and GNUInstallDirs' BINDIR, DATADIR and MANDIR as
# LUMIVEL_INSTALL_<dir>.
foreach(dir BINDIR DATADIR MANDIR)
  set(path ${LUMIVEL_INSTALL_${dir}})
  cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} NORMALIZE)
  set(LUMIVEL_${dir} ${path})
endforeach()
configure_file(${LUMIVEL_MAN_SOURCE}/lumivel.1.in ${LUMIVEL_MAN_BUILD}/lumivel.1 @ONLY)
execute_process(COMMAND gzip -9 -n -f ${LUMIVEL_MAN_BUILD}/lumivel.1 RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip could not compress ${LUMIVEL_MAN_BUILD}/lumivel.1")
endif()
file(INSTALL ${LUMIVEL_MAN_BUILD}/lumivel.1.gz DESTINATION ${LUMIVEL_MANDIR}/man1)
