// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/platform/X11WindowPixels.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include "app/platform/X11Connection.h"

std::vector<std::uint32_t> X11WindowPixels(std::uint32_t window, QRect area) {
  xcb_connection_t* connection = app::platform::X11Connection();
  if (connection == nullptr || area.isEmpty()) return {};
  xcb_get_image_reply_t* image = xcb_get_image_reply(
      connection,
      xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
                    static_cast<std::int16_t>(area.x()), static_cast<std::int16_t>(area.y()),
                    static_cast<std::uint16_t>(area.width()),
                    static_cast<std::uint16_t>(area.height()), ~0u),
      nullptr);
  std::vector<std::uint32_t> pixels;
  const std::size_t count = static_cast<std::size_t>(area.width()) * area.height();
  // A 24-bit window comes as one word a pixel, rows unpadded, in the host's byte order (the
  // presenter shows nothing on a server that stores them otherwise).
  if (image != nullptr && image->depth == 24 &&
      static_cast<std::size_t>(xcb_get_image_data_length(image)) == count * 4) {
    pixels.resize(count);
    std::memcpy(pixels.data(), xcb_get_image_data(image), count * 4);
    for (std::uint32_t& pixel : pixels) pixel &= 0x00FFFFFFu;  // the top byte is padding
  }
  std::free(image);
  return pixels;
}
