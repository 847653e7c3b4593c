# The Debian package: `cpack -G DEB` in the build directory, after a build.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pokopen-quiz)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "pokopen-quiz")
set(CPACK_PACKAGE_CONTACT "pokopen-quiz maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Japanese multiple-choice term drill (ぽこぺんくいず)")
set(CPACK_PACKAGE_DESCRIPTION
  "A desktop drill for learning terms by multiple choice, in Japanese. The user keeps word lists, takes tests of 5 to 20 choices per question and edits or imports the lists. Start it from the desktop's menu; it keeps its data in ~/.local/share/pokopen-quiz.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# The Qt and C++ libraries come from the program itself (dpkg-shlibdeps); the
# fonts of the windows' Japanese text and Qt's own Japanese texts (the save
# dialog's) are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n")

include(CPack)
