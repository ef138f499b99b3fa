# The Debian package, built from the install rules: cpack --config build/CPackConfig.cmake -G DEB
set(TOLVEX_PACKAGE_MAINTAINER "Tolvex developers <tolvex@localhost>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_NAME tolvex)
set(CPACK_PACKAGE_VENDOR "Tolvex")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Persian sales invoice editor")
set(CPACK_PACKAGE_DESCRIPTION
    "Tolvex writes, previews and prints Persian sales invoices on A4 and A5 paper,\n\
keeps a small goods store, and exports invoices to PDF, HTML, JPG, GIF, BMP and RTF,\n\
also from the command line without a display.")
set(CPACK_PACKAGE_CONTACT "${TOLVEX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION office)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links against come from dpkg-shlibdeps; the ones Qt opens as
# plugins at run time (SVG icons) are not visible to it and are listed by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
# Persian texts in Qt's own dialogs, and Wayland sessions; the program runs without either.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")

include(CPack)
