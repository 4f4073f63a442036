# Installs the game the way Linux games are laid out: the program in games/ (as Debian's games are;
# -DCMAKE_INSTALL_BINDIR=bin for bin/), its content in share/stuntline/ (found from the program's own
# place, so any prefix works), a desktop entry, the icon at the usual sizes and as SVG, AppStream
# metainfo, a man page and a changelog. `cpack` makes a .deb of it.
set(CMAKE_INSTALL_BINDIR "games" CACHE PATH "Where the program goes, under the prefix")
include(GNUInstallDirs)

set(STUNTLINE_APP_ID "com.stuntline.game")
set(STUNTLINE_HOMEPAGE "https://www.stuntline-games.com" CACHE STRING "The game's home page, for the metainfo")
set(STUNTLINE_SCREENSHOTS_URL "${STUNTLINE_HOMEPAGE}/screenshots" CACHE STRING
    "Where the pictures of docs/screenshots/ are published, for the metainfo")
set(STUNTLINE_RELEASE_DATE "2026-12-25")
set(linux_dir "${CMAKE_CURRENT_SOURCE_DIR}/packaging/linux")
set(data_dest "${CMAKE_INSTALL_DATADIR}/stuntline")

# The executable looks for its content at this path relative to its own folder.
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_DATADIR}")
  message(WARNING "Absolute CMAKE_INSTALL_BINDIR or CMAKE_INSTALL_DATADIR: the installed game cannot be moved")
  file(RELATIVE_PATH installed_assets "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/stuntline")
else()
  file(RELATIVE_PATH installed_assets "/${CMAKE_INSTALL_BINDIR}" "/${data_dest}")
endif()
target_compile_definitions(stuntline_app PRIVATE STUNTLINE_INSTALLED_ASSETS="${installed_assets}")

install(TARGETS stuntline RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
# A stripped install (cpack's, or cmake --install --strip) also drops the compilers' notes, as
# Debian's own packaging does.
if(CMAKE_OBJCOPY)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/stuntline\" COMMAND_ERROR_IS_FATAL ANY)
endif()")
endif()
install(DIRECTORY "${STUNTLINE_ASSETS_DIR}/" DESTINATION "${data_dest}")
# The Java side, for `--bridge jvm` (a Java runtime is then needed at run time, so it is only suggested).
if(TARGET stuntline_bridge_jar)
  install(FILES "${CMAKE_BINARY_DIR}/java/stuntline-bridge.jar" "${CMAKE_BINARY_DIR}/java/stuntline-adnet.jar"
          DESTINATION "${data_dest}/java")
endif()
install(FILES "${linux_dir}/${STUNTLINE_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(DIRECTORY "${linux_dir}/icons/" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor")
configure_file("${linux_dir}/${STUNTLINE_APP_ID}.metainfo.xml.in" "${STUNTLINE_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/${STUNTLINE_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${linux_dir}/copyright" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(FILES "${linux_dir}/lintian-overrides" DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides"
        RENAME stuntline)
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT changelog.gz
                   COMMAND "${GZIP}" -9nc "${linux_dir}/changelog" > changelog.gz
                   DEPENDS "${linux_dir}/changelog")
add_custom_target(changelog ALL DEPENDS "${CMAKE_CURRENT_BINARY_DIR}/changelog.gz")
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# The man page, from the program's own --help (help2man; in a cross build through the emulator).
find_program(HELP2MAN help2man)
if(HELP2MAN AND (NOT CMAKE_CROSSCOMPILING OR CMAKE_CROSSCOMPILING_EMULATOR))
  set(run_game "$<TARGET_FILE:stuntline>")
  if(CMAKE_CROSSCOMPILING)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
    set(run_game "${emulator} $<TARGET_FILE:stuntline>")
  endif()
  add_custom_command(
    OUTPUT stuntline.6.gz
    # help2man runs "PROGRAM --help" through the shell, so an emulator in front works.
    COMMAND "${CMAKE_COMMAND}" -E env SOURCE_DATE_EPOCH=1798156800
            "${HELP2MAN}" --no-info --section=6 --version-string=${PROJECT_VERSION}
            --include=${linux_dir}/stuntline.h2m --output=stuntline.6 "${run_game}"
    COMMAND "${GZIP}" -9nf stuntline.6
    DEPENDS stuntline "${linux_dir}/stuntline.h2m"
    COMMENT "Writing the man page from stuntline --help"
    VERBATIM)
  add_custom_target(manpage ALL DEPENDS "${CMAKE_CURRENT_BINARY_DIR}/stuntline.6.gz")
  install(FILES "${CMAKE_CURRENT_BINARY_DIR}/stuntline.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
else()
  message(STATUS "help2man not found: no man page (scripts/deps installs it)")
endif()

# The Debian package: its dependencies come from the binary's shared libraries (dpkg-shlibdeps),
# plus what the program opens at run time by name (the fonts, the OpenGL library).
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "stuntline")
set(CPACK_PACKAGE_VENDOR "The Stuntline developers")
set(CPACK_PACKAGE_CONTACT "The Stuntline developers <games@stuntline-games.com>" CACHE STRING "The package's maintainer")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "single-player 3D stunt-driving game")
set(CPACK_PACKAGE_DESCRIPTION
    "Pick a car in the garage, buy faster ones with the coins you collect, and
drive forty levels of elevated roads, ramps, jumps, narrow planks, containers
and rolling balls. Plays with a keyboard, a gamepad or a mouse, in a window or
fullscreen. Progress is kept in the player's own data folder.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${STUNTLINE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-league-spartan, fonts-fork-awesome, libgl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "openjdk-17-jre-headless")
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "arm64")
endif()
include(CPack)
