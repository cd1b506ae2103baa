// SPDX-License-Identifier: GPL-3.0-or-later
#include <QImage>

#include "settings/ColorScheme.h"
#include "tests/support/FormFixture.h"

using namespace app;
using namespace settings;

namespace {

using SetupPanelTest = FormTest;

// The setup panel lies over the screen; where it shows, the screen beneath must not show through.
TEST_F(SetupPanelTest, HidesThePartOfTheScreenItLiesOver) {
  TForm1& window = MakeForm();
  window.ClearScreen();
  const QPoint insidePanelOutsidePages(3, 100);  // between Panel1's edge and its page control
  const QPoint inBezel = window.Panel1->mapTo(window.PanelBezel, insidePanelOutsidePages);
  const QColor screen(RedOf(window.ColorScreen), GreenOf(window.ColorScreen),
                      BlueOf(window.ColorScreen));

  QImage closed = window.PanelBezel->grab().toImage();
  EXPECT_EQ(closed.pixelColor(inBezel), screen);

  window.PB_SETTINGClick(window.PB_SETTING);
  QImage open = window.PanelBezel->grab().toImage();
  EXPECT_NE(open.pixelColor(inBezel), screen);
}

}  // namespace
