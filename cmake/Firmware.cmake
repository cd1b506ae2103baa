# SPDX-License-Identifier: GPL-3.0-or-later
# The firmware's hex for an Arduino Uno or Nano, and the udev rule for those boards' ports,
# installed beside the programs (docs/hardware.md). This build never compiles the firmware:
# scripts/firmware does, with avr-gcc, and the hex it made is installed when it is there at
# configure time (KARU_FIRMWARE_HEX names another), left out with a note otherwise.
include(GNUInstallDirs)
set(KARU_FIRMWARE_HEX ${PROJECT_SOURCE_DIR}/build-firmware/karu-uno.hex
    CACHE FILEPATH "The firmware hex to install (scripts/firmware builds it)")
if(EXISTS ${KARU_FIRMWARE_HEX})
  install(FILES ${KARU_FIRMWARE_HEX} DESTINATION ${CMAKE_INSTALL_DATADIR}/karu/firmware
          RENAME karu-uno.hex)
else()
  message(STATUS "No firmware hex at ${KARU_FIRMWARE_HEX} (scripts/firmware builds it): "
                 "it is not installed")
endif()
# udev reads its rules from /usr/lib/udev/rules.d, whatever the multiarch library folder is.
install(FILES ${PROJECT_SOURCE_DIR}/firmware/udev/60-karu.rules DESTINATION lib/udev/rules.d)
