# Installing to the usual places of a Linux system, and the Debian package (CPack).
#
#   bin/kbconsult                      the console program
#   lib/kbshell/bin/kbshell            the desktop program; bin/kbshell links to it
#   lib/kbshell/Help -> share/kbshell/Help
#                                      the help pages, beside the program's folder: the desktop
#                                      program looks for them in the sibling "Help" of the folder
#                                      its executable is in
#   share/kbshell/examples             the example knowledge bases, their answers and cases
#   share/kbshell/web                  the page (cmake/Web.cmake): index.html with its script
#                                      and .wasm, and the one-file kbshell.html, which
#                                      kbconsult --publish finds there
#   share/applications, share/mime/packages, share/icons/hicolor
#                                      the menu entry, the three file types, the icon
#   share/man/ru/man1, share/man/man1  the manual pages, Russian and English
#   share/doc/kbshell                  copyright and changelog
include(GNUInstallDirs)

set(KB_DATADIR ${CMAKE_INSTALL_DATADIR}/kbshell)
set(KB_PRIVDIR lib/kbshell)

install(TARGETS kbconsult RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY examples/ DESTINATION ${KB_DATADIR}/examples)
install(FILES dist/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(KB_WEB)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/web/ DESTINATION ${KB_DATADIR}/web
          FILES_MATCHING PATTERN "*.html" PATTERN "*.css" PATTERN "*.js" PATTERN "*.wasm"
          PATTERN "kbcore-single.js" EXCLUDE)
endif()

# Relative symbolic links, made in the build tree and installed as links.
function(kb_install_link target name destination)
  set(link ${CMAKE_BINARY_DIR}/links/${destination}/${name})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/links/${destination})
  file(CREATE_LINK ${target} ${link} SYMBOLIC)
  install(FILES ${link} DESTINATION ${destination})
endfunction()

# Compressed files: the manual pages and the changelog. The pages carry the version in their
# heading as written, so that they read right in the tree too (man -l man/ru/kbconsult.1); the
# test install checks that it is this project's version.
set(KB_GZ_FILES)
function(kb_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
  list(APPEND KB_GZ_FILES ${output})
  set(KB_GZ_FILES ${KB_GZ_FILES} PARENT_SCOPE)
endfunction()

set(KB_MAN_PAGES kbconsult)
if(TARGET kbshell)
  list(APPEND KB_MAN_PAGES kbshell)
endif()
foreach(lang ru en)
  set(dir ${CMAKE_INSTALL_MANDIR}/ru/man1)
  if(lang STREQUAL "en")
    set(dir ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
  foreach(page ${KB_MAN_PAGES})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/man/${lang}/${page}.1)
      file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man/${lang})
      kb_gzip(${CMAKE_CURRENT_SOURCE_DIR}/man/${lang}/${page}.1
              ${CMAKE_BINARY_DIR}/man/${lang}/${page}.1.gz)
      install(FILES ${CMAKE_BINARY_DIR}/man/${lang}/${page}.1.gz DESTINATION ${dir})
    endif()
  endforeach()
endforeach()
kb_gzip(${CMAKE_CURRENT_SOURCE_DIR}/dist/changelog ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
add_custom_target(kb_compressed ALL DEPENDS ${KB_GZ_FILES})

if(TARGET kbshell)
  install(TARGETS kbshell RUNTIME DESTINATION ${KB_PRIVDIR}/bin)
  kb_install_link(../${KB_PRIVDIR}/bin/kbshell kbshell ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY Help/ DESTINATION ${KB_DATADIR}/Help)
  kb_install_link(../../${KB_DATADIR}/Help Help ${KB_PRIVDIR})
  install(FILES dist/kbshell.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES dist/kbshell.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
  foreach(size 16 24 32 48 64 128 256)
    install(FILES resources/icon/kbshell-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME kbshell.png)
  endforeach()
  install(FILES resources/icon/kbshell.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# The installed tree, checked in a temporary prefix (tests/install_test.sh).
if(TARGET kbshell AND KB_TESTS)
  add_test(NAME install
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/install_test.sh ${CMAKE_BINARY_DIR}
                   ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_VERSION})
  set_tests_properties(install PROPERTIES TIMEOUT 120)
endif()

# The Debian package: scripts/package.sh builds it (cmake --build ... --target package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kbshell)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "kbshell developers <kbshell@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "expert-system shell with rules and certainty factors")
set(CPACK_PACKAGE_DESCRIPTION "A knowledge engineer writes production rules, facts and questions; a user
names a goal, and the shell chains backwards through the rules, asks for
what no rule supplies, carries certainty factors and explains its
reasoning. The package holds the desktop program kbshell, the console
program kbconsult, Russian help pages and example knowledge bases. All texts
are Russian; knowledge-base files are Windows-1251 text.")
# What the programs use at run time without linking to it: Qt's Russian texts of the standard
# buttons and dialogs, and xdg-open, which hands the help pages to the browser.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/kbshell")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
