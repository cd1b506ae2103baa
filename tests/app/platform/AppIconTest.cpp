// SPDX-License-Identifier: GPL-3.0-or-later
// The window's icon comes from the program's resources, at the sizes the desktop's theme has.

#include <gtest/gtest.h>

#include <QImage>

#include "app/platform/AppIcon.h"
#include "tests/support/FormFixture.h"

using namespace app::platform;

namespace {

TEST(AppIconTest, HasItsPicturesAtFortyEightAndOneHundredTwentyEightPixels) {
  TestApplication();
  const QIcon icon = KaruIcon();
  for (const int size : {48, 128}) {
    const QImage picture = icon.pixmap(QSize(size, size)).toImage();
    ASSERT_FALSE(picture.isNull()) << size;
    EXPECT_EQ(picture.size(), QSize(size, size));
    // The scope screen's dark blue, top left inside the bezel, between the grid lines.
    const QColor screen = picture.pixelColor(size * 28 / 128, size * 32 / 128);
    EXPECT_LT(screen.red(), 0x20) << size;
    EXPECT_LT(screen.green(), 0x20) << size;
    EXPECT_GT(screen.blue(), 0x30) << size;
  }
}

}  // namespace
