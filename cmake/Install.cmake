# What `cmake --install` puts under the prefix (GNU layout):
#   bin/tarnwick-solve, bin/tarnwick-tune,
#   bin/tarnwick                              the programs
#   share/man/man1/*.1.gz                     their manual pages (docs/man/)
#   share/tarnwick/cancel.ppm                 the window's picture (DataPath.h)
#   share/applications/tarnwick.desktop       the menu entry
#   share/icons/hicolor/scalable/apps/tarnwick.svg
#   share/doc/tarnwick/                       README.md, CHANGELOG.md
# The window's files only where the window is built (TARNWICK_GUI); the fuzz
# build has no programs to install.
if(TARNWICK_FUZZ)
  return()
endif()

# Manual pages: the version filled in from project(VERSION), installed
# compressed as Debian keeps them.
set(TARNWICK_MAN_PAGES tarnwick-solve tarnwick-tune)
if(TARGET tarnwick)
  list(APPEND TARNWICK_MAN_PAGES tarnwick)
endif()
set(compressed_pages)
foreach(page ${TARNWICK_MAN_PAGES})
  set(source ${PROJECT_BINARY_DIR}/man/${page}.1)
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page}.1.in ${source} @ONLY)
  set(compressed ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND sh -c "gzip -9 -n -c \"$0\" > \"$1\"" ${source} ${compressed}
    DEPENDS ${source}
    COMMENT "Compressing the manual page ${page}(1)"
    VERBATIM)
  list(APPEND compressed_pages ${compressed})
endforeach()
add_custom_target(manpages ALL DEPENDS ${compressed_pages})

install(TARGETS tarnwick-solve tarnwick-tune RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tarnwick)

if(TARGET tarnwick)
  install(TARGETS tarnwick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${TARNWICK_DATA_DIR}/cancel.ppm DESTINATION ${CMAKE_INSTALL_DATADIR}/tarnwick)
  install(FILES ${TARNWICK_DATA_DIR}/desktop/tarnwick.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${TARNWICK_DATA_DIR}/desktop/tarnwick.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
