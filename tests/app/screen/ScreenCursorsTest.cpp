// SPDX-License-Identifier: GPL-3.0-or-later
// The cursors and the trigger mark's drag on the real window offscreen: synthetic pointer events
// on the screen, the keyboard, what the picture shows, the next control frame (a pseudo-terminal
// plays the device) and what the settings file keeps.

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <vector>

#include "app/screen/ScreenCursors.h"
#include "app/screen/ScreenMenu.h"
#include "scope/CursorRenderer.h"
#include "scope/OverlayRenderer.h"
#include "tests/support/FormFixture.h"
#include "tests/support/PseudoTerminal.h"
#include "wire/ControlFrameLayout.h"

using namespace app;
using namespace app::screen;
using namespace scope;

namespace {

constexpr std::size_t kFrameBytes = 11;
constexpr int kRow = 100;     ///< where the pointer grabs a time cursor
constexpr int kColumn = 150;  ///< where it grabs a voltage cursor

using Pixels = std::vector<std::uint32_t>;

Pixels CopyOf(const ScreenPicture& picture) {
  return {picture.Bits(), picture.Bits() + kScreenWidth * kScreenHeight};
}

class ScreenCursorsTest : public FormTest {
 protected:
  /// The window on the device's port, the cycle driven by hand; `menu` is the settings file's
  /// screen menu section.
  TForm1& Form(const std::string& menu = "") {
    EXPECT_TRUE(device.Ready());
    WriteSettings("[CommPort]\nPortNo=" + device.PortName() + "\n" + menu);
    return Reopen();
  }
  /// The window again on the settings file as the last one left it.
  TForm1& Reopen() {
    form.reset();
    TForm1& window = MakeForm();
    window.Timer1->stop();
    EXPECT_EQ(window.Instrument.Port().Opened, 1);
    return window;
  }

  QAction* Item(const QString& text) {
    for (QAction* action : form->ScreenMenu->Popup().actions()) {
      if (action->text() == text) return action;
    }
    ADD_FAILURE() << "no item " << text.toStdString();
    return nullptr;
  }
  /// Chooses a menu item as a click on it does.
  void Choose(const QString& text) { Item(text)->trigger(); }

  /// A frame of sloped traces on the screen.
  void ShowFrame(int shift = 0) {
    scope::SampleStore& samples = form->Instrument.Samples();
    for (int slot = 0; slot < 250; ++slot) {
      samples.Ch1.Samples[slot] = (slot + shift) % 200 - 100;
      samples.Ch2.Samples[slot] = 100 - (slot * 2 + shift) % 200;
    }
    samples.Ch1.LastIndex = samples.Ch2.LastIndex = 249;
    form->RefreshScreen();
  }

  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QWidget* screen = form->Image1;
    QMouseEvent event(type, QPointF(at), QPointF(screen->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(screen, &event);
  }
  void Press(QPoint at) { Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
  void MoveHeld(QPoint to) { Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton); }
  void Release(QPoint at) { Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, {}); }
  void Drag(QPoint from, QPoint to) {
    Press(from);
    MoveHeld((from + to) / 2);
    MoveHeld(to);
    Release(to);
  }

  ScreenCursors& Cursors() { return form->ScreenMenu->Cursors(); }
  std::uint32_t CursorInk() const {
    return ReadableTextColor(form->ColorScreen, kDefaultCursorColor);
  }
  /// The readout's pixels.
  Pixels Readout() {
    const ScreenArea area = CursorReadoutArea();
    Pixels pixels;
    for (int y = area.Top; y < area.Bottom; ++y) {
      for (int x = area.Left; x < area.Right; ++x) {
        pixels.push_back(form->Image1->Picture().ColorAt(x, y));
      }
    }
    return pixels;
  }
  /// Pixels of the cursors' ink in an area.
  int InkIn(const ScreenArea& area) {
    int ink = 0;
    for (int y = area.Top; y < area.Bottom; ++y) {
      for (int x = area.Left; x < area.Right; ++x) {
        ink += form->Image1->Picture().ColorAt(x, y) == CursorInk() ? 1 : 0;
      }
    }
    return ink;
  }

  /// Ticks on the fake clock until the next control frame has gone out, and returns it.
  std::vector<std::uint8_t> NextControlFrame() {
    for (int tick = 0; tick < 5; ++tick) {
      clock.now += 20;
      form->Timer1Timer(nullptr);
    }
    return device.Receive(kFrameBytes);
  }

  PseudoTerminal device;
};

TEST_F(ScreenCursorsTest, DraggingATimeCursorMovesItsLineAndItsReadout) {
  TForm1& window = Form();
  ShowFrame();
  const int t1 = CursorPositions().At(CursorId::T1);
  Press({t1, kRow});
  EXPECT_FALSE(Cursors().Active().has_value()) << "unticked, the cursors take no press";
  Release({t1, kRow});

  Choose(QStringLiteral("Cursors"));
  const Pixels before = Readout();
  EXPECT_EQ(window.Image1->Picture().ColorAt(t1, kRow), CursorInk());

  Drag({t1 + 2, kRow}, {200, kRow + 40});  // grabbed two pixels off its line
  EXPECT_EQ(Cursors().Positions().At(CursorId::T1), 200);
  EXPECT_EQ(Cursors().Active(), CursorId::T1);
  EXPECT_EQ(window.Image1->Picture().ColorAt(200, kRow), CursorInk()) << "solid: picked";
  EXPECT_NE(window.Image1->Picture().ColorAt(t1, kRow), CursorInk());
  EXPECT_NE(Readout(), before);

  // t1 went from 4 ms to 12.8 ms at 2 mS: the readout is that of the new place.
  CursorTexts texts;
  MakeCursorTexts(ReadCursors(Cursors().Positions(), window.Instrument.ReadingPanel(), 0), 0,
                  texts);
  EXPECT_EQ(texts.Times.View(), "t1 12.8ms  t2 16.0ms");
  auto expected = std::make_unique<ScreenPicture>(window.Image1->Picture());
  RenderCursors(*expected, Cursors().Positions(), CursorId::T1, texts,
                {window.ColorScreen, CursorInk()});
  EXPECT_EQ(CopyOf(window.Image1->Picture()), CopyOf(*expected));

  // A voltage cursor follows the pointer's rows; off the screen it stops at the edge.
  const int v2 = CursorPositions().At(CursorId::V2);
  Drag({kColumn, v2 - 3}, {kColumn, 400});
  EXPECT_EQ(Cursors().Positions().At(CursorId::V2), kScreenHeight - 1);
  EXPECT_EQ(Cursors().Positions().At(CursorId::T1), 200);

  // A press in the open grabs nothing.
  Drag({kColumn + 20, kRow}, {kColumn + 60, kRow + 20});
  EXPECT_EQ(Cursors().Active(), CursorId::V2);
  EXPECT_TRUE(shown.empty());
}

TEST_F(ScreenCursorsTest, UntickedThePictureIsByteForByteAsWithoutThemAlsoWithPile) {
  TForm1& window = Form();
  for (bool pile : {false, true}) {
    SCOPED_TRACE(pile ? "Pile" : "no Pile");
    window.CB_PILE->SetChecked(false);
    ShowFrame(7);
    window.CB_PILE->SetChecked(pile);
    ShowFrame(7);
    const Pixels plain = CopyOf(window.Image1->Picture());

    Choose(QStringLiteral("Cursors"));
    EXPECT_NE(CopyOf(window.Image1->Picture()), plain);
    Drag({CursorPositions().At(CursorId::T2), kRow}, {30, kRow});
    Drag({kColumn, CursorPositions().At(CursorId::V1)}, {kColumn, 140});
    ShowFrame(7);  // the same frame again, over the cursors when piled
    Choose(QStringLiteral("Cursors"));
    EXPECT_EQ(CopyOf(window.Image1->Picture()), plain);
    ShowFrame(7);
    EXPECT_EQ(CopyOf(window.Image1->Picture()), plain);
  }
}

TEST_F(ScreenCursorsTest, TheKeyboardPicksACursorAndMovesItAPixelOrADivision) {
  TForm1& window = Form();
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ShowFrame();

  // Unticked, Ctrl+Right is the focused slider's.
  window.TB_OFS1->setFocus();
  const int offset = window.TB_OFS1->Position();
  QTest::keyClick(window.TB_OFS1, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(window.TB_OFS1->Position(), offset + 1);
  EXPECT_EQ(Cursors().Positions(), CursorPositions());

  Choose(QStringLiteral("Cursors"));
  const struct {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    CursorId id;
    int at;
  } steps[] = {
      {"none picked: Right moves T1", Qt::Key_Right, Qt::ControlModifier, CursorId::T1, 63},
      {"Ctrl+2 picks T2", Qt::Key_2, Qt::ControlModifier, CursorId::T2, 250},
      {"a pixel left", Qt::Key_Left, Qt::ControlModifier, CursorId::T2, 249},
      {"to the next division on the left", Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier,
       CursorId::T2, 218},
      {"up and down leave a time cursor be", Qt::Key_Up, Qt::ControlModifier, CursorId::T2, 218},
      {"Ctrl+4 picks V2", Qt::Key_4, Qt::ControlModifier, CursorId::V2, 188},
      {"a pixel up", Qt::Key_Up, Qt::ControlModifier, CursorId::V2, 187},
      {"down to the next division: level -63", Qt::Key_Down,
       Qt::ControlModifier | Qt::ShiftModifier, CursorId::V2, 188},
      {"and one more: level -94", Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier,
       CursorId::V2, 219},
  };
  for (const auto& step : steps) {
    window.TB_OFS1->setFocus();
    QTest::keyClick(window.TB_OFS1, static_cast<Qt::Key>(step.key), step.modifiers);
    EXPECT_EQ(Cursors().Active(), step.id) << step.what;
    EXPECT_EQ(Cursors().Positions().At(step.id), step.at) << step.what;
  }
  EXPECT_EQ(window.TB_OFS1->Position(), offset + 1) << "the slider kept its place";
  // Its own keys, unmodified, stay the slider's.
  QTest::keyClick(window.TB_OFS1, Qt::Key_Down);
  EXPECT_EQ(window.TB_OFS1->Position(), offset + 2);
  EXPECT_EQ(Cursors().Positions().At(CursorId::V2), 219);
  EXPECT_EQ(window.Image1->Picture().ColorAt(kColumn, 219), CursorInk());
  EXPECT_TRUE(shown.empty());
}

TEST_F(ScreenCursorsTest, DraggingTheTriggerMarkMovesTheSliderAndTheNextControlFrame) {
  TForm1& window = Form("[Screen_Menu]\nShow_Readouts=1\n");
  form->Timer1Timer(nullptr);  // the first tick sends the first frame
  ASSERT_EQ(device.Receive(kFrameBytes).size(), kFrameBytes);
  ShowFrame();
  window.CB_TRG_CH->SetItemIndex(1);
  window.CB_RNG2->SetItemIndex(1);  // 50mV: a level is 1.6 mV
  QSignalSpy changes(window.TB_TRGL, &panel::TrackBar::Change);
  ASSERT_EQ(window.TB_TRGL->Position(), 125);

  const QPoint onMark{kScreenWidth - 2, 126};  // a row below the mark's tip
  Press(onMark);
  MoveHeld({kScreenWidth - 30, 61});
  EXPECT_EQ(window.TB_TRGL->Position(), 60);
  EXPECT_GT(changes.count(), 0) << "moved as a user moves it";
  // While dragging, the level in CH2's volts beside the mark: level 65 at 1.6 mV.
  FixedText label;
  MakeTriggerLevelText(window.Instrument.Panel(), label);
  EXPECT_EQ(label.View(), "Trig 104mV");
  auto expected = std::make_unique<ScreenPicture>(window.Image1->Picture());
  RenderTriggerLevelLabel(*expected, 60, label, {window.ColorScreen, CursorInk()});
  EXPECT_EQ(CopyOf(window.Image1->Picture()), CopyOf(*expected));
  EXPECT_GT(InkIn(TriggerLevelLabelArea(60)), 20);

  MoveHeld({kScreenWidth - 2, -500});  // past the top: the slider's end
  EXPECT_EQ(window.TB_TRGL->Position(), window.TB_TRGL->minimum());
  MoveHeld({kScreenWidth - 2, 201});
  Release({kScreenWidth - 2, 201});
  EXPECT_EQ(window.TB_TRGL->Position(), 200);
  EXPECT_EQ(InkIn(TriggerLevelLabelArea(200)), 0) << "the label goes with the release";

  const std::vector<std::uint8_t> frame = NextControlFrame();
  ASSERT_EQ(frame.size(), kFrameBytes);
  EXPECT_EQ(frame[wire::kTriggerLevelByte], 200);

  // Without the readouts there is no mark to take.
  Choose(QStringLiteral("Readouts"));
  Drag({kScreenWidth - 2, 200}, {kScreenWidth - 2, 100});
  EXPECT_EQ(window.TB_TRGL->Position(), 200);
  EXPECT_TRUE(shown.empty());
}

TEST_F(ScreenCursorsTest, TheMarkIsTakenBeforeAVoltageCursorOnItsRow) {
  TForm1& window = Form("[Screen_Menu]\nShow_Readouts=1\nShow_Cursors=1\nCursor_V1=125\n");
  ShowFrame();
  Drag({kScreenWidth - 1, 125}, {kScreenWidth - 1, 90});
  EXPECT_EQ(window.TB_TRGL->Position(), 90);
  EXPECT_EQ(Cursors().Positions().At(CursorId::V1), 125);
  Drag({kColumn, 125}, {kColumn, 130});
  EXPECT_EQ(Cursors().Positions().At(CursorId::V1), 130);
}

TEST_F(ScreenCursorsTest, PlacesChannelAndColourLiveInTheMenusSection) {
  Form();
  ShowFrame();
  Choose(QStringLiteral("Cursors"));
  Choose(QStringLiteral("Cursors on CH2"));
  EXPECT_EQ(Cursors().Channel(), 1);
  Drag({CursorPositions().At(CursorId::T1), kRow}, {100, kRow});
  Drag({kColumn, CursorPositions().At(CursorId::V2)}, {kColumn, 240});
  form->close();
  const std::string saved = ReadSettings();
  EXPECT_NE(saved.find("[Screen_Menu]\nShow_Cursors=1\nCursor_T1=100\nCursor_V2=240\n"
                       "Cursor_Channel=2\n"),
            std::string::npos)
      << saved;
  EXPECT_EQ(saved.find("Cursor_Color"), std::string::npos) << "the default is not written";

  Reopen();
  EXPECT_TRUE(Item(QStringLiteral("Cursors"))->isChecked());
  EXPECT_TRUE(Item(QStringLiteral("Cursors on CH2"))->isChecked());
  EXPECT_EQ(Cursors().Channel(), 1);
  CursorPositions expected;
  expected.Set(CursorId::T1, 100);
  expected.Set(CursorId::V2, 240);
  EXPECT_EQ(Cursors().Positions(), expected);
  Choose(QStringLiteral("Cursors"));
  form->close();
  EXPECT_NE(ReadSettings().find("Show_Cursors=0\n"), std::string::npos) << "in the file already";
}

TEST_F(ScreenCursorsTest, AColourFromTheFileIsUsedAndBadValuesFallBack) {
  // 0x00BBGGRR: green, which stands out from the dark screen.
  TForm1& window = Form(
      "[Screen_Menu]\nShow_Cursors=1\nCursor_Color=65280\nCursor_T1=-40\nCursor_V1=9999\n"
      "Cursor_Channel=7\n");
  ShowFrame();
  EXPECT_EQ(window.Image1->Picture().ColorAt(0, 0), 0x0000FF00u) << "T1 on the left edge";
  EXPECT_EQ(Cursors().Positions().At(CursorId::T1), 0);
  EXPECT_EQ(Cursors().Positions().At(CursorId::V1), kScreenHeight - 1);
  EXPECT_EQ(Cursors().Channel(), 0);
  form->close();
  EXPECT_NE(ReadSettings().find("Cursor_Color=65280\n"), std::string::npos) << ReadSettings();
  form.reset();

  Form("[Screen_Menu]\nShow_Cursors=1\nCursor_Color=-1\n");
  ShowFrame();
  EXPECT_EQ(form->Image1->Picture().ColorAt(CursorPositions().At(CursorId::T1), 0), CursorInk());
}

}  // namespace
