// SPDX-License-Identifier: GPL-3.0-or-later
// The panel's controls keep the event rules its handlers rely on: user actions raise events,
// settings from the program do not (except a check box's tick, which always does).

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <memory>
#include <string>

#include "app/panel/Controls.h"
#include "tests/support/FormFixture.h"

using namespace app::panel;

namespace {

class ControlEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    host = std::make_unique<QWidget>();
    host->resize(300, 300);
  }

  std::unique_ptr<QWidget> host;
};

TEST_F(ControlEventsTest, DropDownListChangesOnlyOnTheUsersSelection) {
  auto* list = new DropDownList(host.get(), {"AUTO", "NORM", "SINGLE"});
  QSignalSpy change(list, &DropDownList::Change);
  EXPECT_EQ(list->ItemIndex(), -1);  // nothing selected until one is chosen

  list->SetItemIndex(2);
  list->SetItemIndex(0);
  EXPECT_EQ(change.count(), 0);

  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->Text(), "NORM");
  EXPECT_EQ(change.count(), 1);

  emit list->activated(2);  // what Qt raises when the user picks an item from the open list
  EXPECT_EQ(change.count(), 2);
}

TEST_F(ControlEventsTest, DropDownListTakesAnyIndexAsNothingSelectedOutsideTheList) {
  auto* list = new DropDownList(host.get(), {"CH1", "CH2"});
  QSignalSpy change(list, &DropDownList::Change);
  for (int index : {1, 2, -5, 99}) {
    list->SetItemIndex(index);
    EXPECT_EQ(list->ItemIndex(), index == 1 ? 1 : -1) << index;
    EXPECT_EQ(list->Text(), index == 1 ? "CH2" : "") << index;
  }
  EXPECT_EQ(change.count(), 0);
}

// An editable box with a neighbour to move the focus to, in a window that has the focus.
class EditComboTest : public ControlEventsTest {
 protected:
  void SetUp() override {
    ControlEventsTest::SetUp();
    box = new EditCombo(host.get(), "57600", {"38400", "57600"});
    box->setGeometry(10, 10, 100, 20);
    neighbour = new QLineEdit(host.get());
    neighbour->setGeometry(10, 40, 100, 20);
    host->show();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    box->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(box->hasFocus());
    change = std::make_unique<QSignalSpy>(box, &EditCombo::Change);
  }

  /// The user replaces the text by typing, keys going where the window sends them.
  void Type(const QString& text) {
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
  }

  EditCombo* box = nullptr;
  QLineEdit* neighbour = nullptr;
  std::unique_ptr<QSignalSpy> change;
};

TEST_F(EditComboTest, TypingIsTakenWhenReturnOrEnterEndsIt) {
  Type("115200");
  EXPECT_EQ(box->Text(), "115200");
  EXPECT_EQ(change->count(), 0);  // nothing while typing
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(change->count(), 1);
  Type("9600");
  QTest::keyClick(box, Qt::Key_Enter);
  EXPECT_EQ(change->count(), 2);
  EXPECT_EQ(box->Text(), "9600");
}

TEST_F(EditComboTest, LeavingTheBoxTakesOnlyATextOtherThanTheOneLastTaken) {
  QTest::keyClick(box, Qt::Key_Tab);  // nothing edited: the text matching item 1 is no pick
  EXPECT_FALSE(box->hasFocus());
  EXPECT_EQ(change->count(), 0);

  box->setFocus(Qt::TabFocusReason);
  Type("38400");
  neighbour->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(change->count(), 1);
  EXPECT_EQ(box->Text(), "38400");

  box->setFocus(Qt::TabFocusReason);
  QTest::keyClick(box, Qt::Key_Return);  // Return always takes: the handler judges the text
  neighbour->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(change->count(), 2);
}

TEST_F(EditComboTest, TextSetByTheProgramIsNeverAChangeAndCountsAsTaken) {
  box->SetText("19200");
  box->SetItems({"9600", "19200", "38400"});
  EXPECT_EQ(box->Text(), "19200");  // new items leave the shown text alone
  EXPECT_EQ(box->count(), 3);
  neighbour->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(change->count(), 0);
}

TEST_F(EditComboTest, NoCompletionInsideTheText) {
  Type("5");
  EXPECT_EQ(box->Text(), "5");
  EXPECT_EQ(box->lineEdit()->selectedText(), "");
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(box->Text(), "5");
  EXPECT_EQ(change->count(), 1);
}

TEST_F(EditComboTest, APickIsTakenAtOnce) {
  QTest::keyClick(box, Qt::Key_Up);  // from the list: "38400", above "57600"
  EXPECT_EQ(box->Text(), "38400");
  EXPECT_EQ(change->count(), 1);
  emit box->activated(1);  // a pick from the open list
  EXPECT_EQ(change->count(), 2);
  neighbour->setFocus(Qt::MouseFocusReason);  // already taken
  EXPECT_EQ(change->count(), 2);
}

TEST_F(EditComboTest, TheWindowLosingTheFocusIsNoLeaving) {
  Type("384");
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_EQ(change->count(), 0);
}

TEST_F(ControlEventsTest, TrackBarWheelStepIsAMovementAndItsEnd) {
  auto* bar = new TrackBar(host.get(), Qt::Horizontal, 0, 198, 2);
  bar->SetPosition(50);
  QSignalSpy change(bar, &TrackBar::Change);
  const QPointF at(bar->width() / 2.0, bar->height() / 2.0);
  QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(bar, &wheel);
  EXPECT_NE(bar->Position(), 50);
  EXPECT_EQ(change.count(), 2);
}

TEST_F(ControlEventsTest, TrackBarChangesForKeyboardMovementAndAtItsEnd) {
  auto* bar = new TrackBar(host.get(), Qt::Vertical, 0, 200, 10);
  bar->SetPosition(100);
  QSignalSpy change(bar, &TrackBar::Change);

  // Vertical bars have their minimum at the top, so Up moves towards it.
  QTest::keyClick(bar, Qt::Key_Up);
  EXPECT_EQ(bar->Position(), 99);
  EXPECT_EQ(change.count(), 2);  // the movement, then its end

  QTest::keyClick(bar, Qt::Key_Down);
  QTest::keyClick(bar, Qt::Key_Down);
  EXPECT_EQ(bar->Position(), 101);
  QTest::keyClick(bar, Qt::Key_PageDown);
  EXPECT_EQ(bar->Position(), 111);
  QTest::keyClick(bar, Qt::Key_PageUp);
  EXPECT_EQ(bar->Position(), 101);
  EXPECT_EQ(change.count(), 10);
}

struct TrackBarKeyCase {
  const char* name;
  Qt::Orientation orientation;
  Qt::Key key;
  int expected;  ///< from 100 on a bar of 0 to 200 with page step 10
};

// The same keys on both kinds of bar: Left, Up and Page Up towards the minimum, Right, Down and
// Page Down towards the maximum, Home and End to the ends.
const TrackBarKeyCase kTrackBarKeys[] = {
    {"VerticalLeft", Qt::Vertical, Qt::Key_Left, 99},
    {"VerticalUp", Qt::Vertical, Qt::Key_Up, 99},
    {"VerticalPageUp", Qt::Vertical, Qt::Key_PageUp, 90},
    {"VerticalRight", Qt::Vertical, Qt::Key_Right, 101},
    {"VerticalDown", Qt::Vertical, Qt::Key_Down, 101},
    {"VerticalPageDown", Qt::Vertical, Qt::Key_PageDown, 110},
    {"VerticalHome", Qt::Vertical, Qt::Key_Home, 0},
    {"VerticalEnd", Qt::Vertical, Qt::Key_End, 200},
    {"HorizontalLeft", Qt::Horizontal, Qt::Key_Left, 99},
    {"HorizontalUp", Qt::Horizontal, Qt::Key_Up, 99},
    {"HorizontalPageUp", Qt::Horizontal, Qt::Key_PageUp, 90},
    {"HorizontalRight", Qt::Horizontal, Qt::Key_Right, 101},
    {"HorizontalDown", Qt::Horizontal, Qt::Key_Down, 101},
    {"HorizontalPageDown", Qt::Horizontal, Qt::Key_PageDown, 110},
    {"HorizontalHome", Qt::Horizontal, Qt::Key_Home, 0},
    {"HorizontalEnd", Qt::Horizontal, Qt::Key_End, 200},
};

class TrackBarKeyTest : public ControlEventsTest,
                        public ::testing::WithParamInterface<TrackBarKeyCase> {};

TEST_P(TrackBarKeyTest, KeyMovesTheSameWayOnEveryBarWithAChangeAndOneMoreAtItsEnd) {
  const TrackBarKeyCase& row = GetParam();
  auto* bar = new TrackBar(host.get(), row.orientation, 0, 200, 10);
  bar->SetPosition(100);
  QSignalSpy change(bar, &TrackBar::Change);
  QTest::keyClick(bar, row.key);
  EXPECT_EQ(bar->Position(), row.expected);
  EXPECT_EQ(change.count(), 2);  // the movement, then its end
}

INSTANTIATE_TEST_SUITE_P(Keys, TrackBarKeyTest, ::testing::ValuesIn(kTrackBarKeys),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlEventsTest, TrackBarEndOfMovementFiresEvenWhenNothingMoved) {
  auto* bar = new TrackBar(host.get(), Qt::Vertical, 5, 250, 2);
  bar->SetPosition(5);
  QSignalSpy change(bar, &TrackBar::Change);

  QTest::keyClick(bar, Qt::Key_Up);  // already at the top
  EXPECT_EQ(bar->Position(), 5);
  EXPECT_EQ(change.count(), 1);
}

TEST_F(ControlEventsTest, TrackBarSetFromTheProgramClampsWithoutChange) {
  auto* bar = new TrackBar(host.get(), Qt::Horizontal, 0, 198, 2);
  QSignalSpy change(bar, &TrackBar::Change);
  struct {
    int set, expected;
  } rows[] = {{50, 50}, {500, 198}, {-3, 0}, {198, 198}};
  for (const auto& row : rows) {
    bar->SetPosition(row.set);
    EXPECT_EQ(bar->Position(), row.expected) << row.set;
  }
  EXPECT_EQ(change.count(), 0);

  // A horizontal bar has its minimum on the left, and Left moves towards it.
  QTest::keyClick(bar, Qt::Key_Left);
  EXPECT_EQ(bar->Position(), 197);
}

TEST_F(ControlEventsTest, VerticalTrackBarHasItsMinimumAtTheTopForTheMouse) {
  auto* bar = new TrackBar(host.get(), Qt::Vertical, 0, 200, 10);
  bar->setGeometry(8, 53, 32, 110);
  bar->SetPosition(100);
  host->show();
  QSignalSpy change(bar, &TrackBar::Change);

  // A click on the groove near the top end pages towards the value drawn there: the minimum.
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, 3));
  EXPECT_LT(bar->Position(), 100);
  EXPECT_EQ(change.count(), 2);  // the page movement, then the release that ends it
}

TEST_F(ControlEventsTest, CheckBoxClicksAtEveryChangeOfItsTick) {
  auto* box = new CheckBox(host.get(), "AC");
  box->setGeometry(47, 156, 40, 17);
  host->show();
  QSignalSpy click(box, &CheckBox::Click);
  EXPECT_FALSE(box->Checked());

  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 8));
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(click.count(), 1);

  box->SetChecked(false);
  EXPECT_EQ(click.count(), 2);
  box->SetChecked(false);  // no change of the tick, no click
  EXPECT_EQ(click.count(), 2);

  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(click.count(), 3);
}

}  // namespace
