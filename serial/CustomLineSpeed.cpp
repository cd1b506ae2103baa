// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/CustomLineSpeed.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace serial {

bool SetCustomLineSpeed(int fd, std::uint32_t baud, std::uint32_t& effectiveBaud) {
  struct termios2 line {};
  if (ioctl(fd, TCGETS2, &line) != 0) return false;
  // BOTHER takes the speeds from c_ospeed and c_ispeed; no separate input speed code.
  line.c_cflag &= ~(CBAUD | CIBAUD);
  line.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  line.c_ospeed = baud;
  line.c_ispeed = baud;
  if (ioctl(fd, TCSETS2, &line) != 0) return false;
  struct termios2 effective {};
  if (ioctl(fd, TCGETS2, &effective) != 0) return false;
  effectiveBaud = effective.c_ospeed;
  return true;
}

}  // namespace serial
