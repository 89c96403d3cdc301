# The Debian package: what cmake --install puts under /usr, its dependencies
# found by dpkg-shlibdeps (from dpkg-dev) in the program itself.
set(LUMIVEL_PACKAGE_MAINTAINER "Lumivel <lumivel@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumivel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${LUMIVEL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "slideshow screen saver for the pictures of one folder")
# One string: a list would put its ";" into the control file.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Lumivel shows the BMP and JPEG pictures of one folder full screen, one after\n"
       "another, each centred at its own size, with one of twelve transitions\n"
       "(slides, blinds, curtains) or a new random one for every picture. It runs\n"
       "alone (lumivel /s), from a screen locker, or as an XScreenSaver hack\n"
       "(lumivel --root). Its settings dialog (lumivel /c, or the desktop entry) is\n"
       "in French.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xscreensaver)
include(CPack)
