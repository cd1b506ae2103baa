# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `cpack -G DEB` in a build folder (scripts/package makes the Release build
# and runs it) gives karu_VERSION_ARCH.deb with what `cmake --install` installs under /usr, the
# programs stripped. Its dependencies are computed by dpkg-shlibdeps from the libraries the
# programs link (package dpkg-dev); only the fonts, which no library names, are given here.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME karu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The KARU developers")
set(CPACK_PACKAGE_CONTACT "The KARU developers <karu@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "front panel and screen of a two-channel serial-port oscilloscope")
set(CPACK_PACKAGE_DESCRIPTION
    "KARU is the PC side of a small two-channel digital oscilloscope whose
acquisition hardware sits on a serial port. One fixed-size window shows a live
10 x 8 division scope screen and holds the knobs: ranges, coupling, position
and gain of each channel, time base, trigger, Hold, persistence and a x5
horizontal magnifier. The panel settings go to the device as a control frame
every 100 ms, and every setting is kept in a settings file.
.
The package also holds karu-sim, a simulated acquisition device on a
pseudo-terminal, to try KARU without the hardware.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/karu/karu)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-ipafont-gothic)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
