# The Debian package: `cpack -G DEB` in an optimised build (scripts/package-check
# builds one, and installs and runs the package on a fresh Debian 12).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vextaris-korvane)
set(CPACK_PACKAGE_VENDOR "Vextaris")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vextaris KORVANE maintainers <maintainers@users.noreply.c-seed-c06a5401.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "retro arcade shoot 'em up")
set(CPACK_PACKAGE_DESCRIPTION
  "A retro arcade shooter for the desktop: waves of enemy formations over five\n"
  "Mesoamerican sectors, each with a new enemy, a hazard and a boss, then an\n"
  "endless run. A fixed 60 ticks per second, a local top 10 and an online\n"
  "leaderboard. All texts in the game are in Spanish.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps reads the libraries the program links (SDL2 and its mixer, ttf and
# image libraries, libcurl, the C++ runtime) and writes Depends with their versions.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
