// SPDX-License-Identifier: GPL-3.0-or-later
// No caption of the front panel is cut: every text shows whole in the face in use.

#include <QAbstractButton>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <string>

#include "tests/support/FormFixture.h"

using namespace app;

namespace {

constexpr int kRoom = 20;  ///< even, so that a centred caption moves by whole pixels

QImage Rendered(QWidget* widget) {
  QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  widget->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
  return image;
}

void SetCaption(QWidget* widget, const QString& text) {
  if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(text);
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(text);
}

QString CaptionOf(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  return qobject_cast<QAbstractButton*>(widget)->text();
}

/// Pixels from column fromX on that the caption inks: those that differ from the same widget
/// drawn without it (a widget that paints its own backdrop, like the lamp, paints that in both).
int InkFrom(QWidget* widget, int fromX) {
  const QImage with = Rendered(widget);
  const QString caption = CaptionOf(widget);
  SetCaption(widget, QString());
  const QImage without = Rendered(widget);
  SetCaption(widget, caption);
  int ink = 0;
  for (int y = 0; y < with.height(); ++y) {
    for (int x = fromX; x < with.width(); ++x) ink += with.pixel(x, y) != without.pixel(x, y);
  }
  return ink;
}

/// Column where the caption starts: after the tick of a check box or radio button.
int CaptionLeft(QWidget* widget) {
  auto* button = qobject_cast<QAbstractButton*>(widget);
  if (!button) return 0;
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  const auto element = qobject_cast<QRadioButton*>(widget) ? QStyle::SE_RadioButtonContents
                                                           : QStyle::SE_CheckBoxContents;
  return widget->style()->subElementRect(element, &option, widget).left();
}

/// Ink of the caption as it stands, and with room to the right (and below a tick box): the same
/// when nothing of it is cut. A caption keeps its left edge and moves down by whole pixels at most.
/// A label is as high as its face; the room below it belongs to the control under it.
std::pair<int, int> InkAsShownAndWithRoom(QWidget* widget) {
  const int left = CaptionLeft(widget);
  const int shown = InkFrom(widget, left);
  const QSize size = widget->size();
  widget->resize(size + QSize(kRoom, qobject_cast<QLabel*>(widget) ? 0 : kRoom));
  const int withRoom = InkFrom(widget, left);
  widget->resize(size);
  return {shown, withRoom};
}

using FrontPanelCaptionTest = FormTest;

TEST_F(FrontPanelCaptionTest, EveryLabelAndTickBoxShowsItsWholeCaption) {
  TForm1& window = MakeForm();
  int captions = 0;
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    auto* label = qobject_cast<QLabel*>(widget);
    const bool tickBox = qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget);
    if (!(label && label->frameWidth() == 0) && !tickBox) continue;
    // A wrapped text (the "COM Port" page's status line) reflows with room; it is no caption.
    if (label && label->wordWrap()) continue;
    SCOPED_TRACE(widget->objectName().toStdString());
    const auto [shown, withRoom] = InkAsShownAndWithRoom(widget);
    EXPECT_GT(shown, 0);
    EXPECT_EQ(shown, withRoom);
    if (label) {
      EXPECT_GE(label->height(), QFontMetrics(label->font()).height());
    }
    ++captions;
  }
  EXPECT_EQ(captions, 31);  // 19 labels, 5 static texts, 6 check boxes, the lamp
}

// Bordered static texts and push buttons draw bevels that move when they grow: their text must fit
// the room the style leaves inside.
TEST_F(FrontPanelCaptionTest, EveryButtonAndBorderedTextHasRoomForItsCaption) {
  TForm1& window = MakeForm();
  int captions = 0;
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    QString text;
    QRect room;
    if (auto* label = qobject_cast<QLabel*>(widget); label && label->frameWidth() > 0) {
      text = label->text();
      room = label->contentsRect();
    } else if (auto* button = qobject_cast<QPushButton*>(widget);
               button && !button->text().isEmpty()) {
      text = button->text();
      QStyleOptionButton option;
      option.initFrom(button);
      option.text = text;
      room = widget->style()->subElementRect(QStyle::SE_PushButtonContents, &option, widget);
    } else {
      continue;
    }
    SCOPED_TRACE(widget->objectName().toStdString());
    const QFontMetrics metrics(widget->font());
    EXPECT_LE(metrics.horizontalAdvance(text), room.width());
    EXPECT_LE(metrics.height(), room.height());
    ++captions;
  }
  EXPECT_EQ(captions, 14);  // 2 bordered texts, 12 buttons
}

// The caption check above sees cuts: the design sizes cut these captions in the face in use.
TEST_F(FrontPanelCaptionTest, TheCheckSeesACaptionCutAtItsDesignSize) {
  TForm1& window = MakeForm();
  const std::pair<QWidget*, QSize> design[] = {
      {window.L_TRG_MODE, {27, 12}}, {window.L_CH1_RANGE, {67, 12}}, {window.L_TIME_DIV, {60, 12}},
      {window.L_CH1X25, {21, 11}},   {window.L_CH1Z, {6, 12}},       {window.CB_SNAP, {45, 10}},
  };
  for (const auto& [widget, size] : design) {
    SCOPED_TRACE(widget->objectName().toStdString());
    const QSize grown = widget->size();
    widget->resize(size);
    const auto [shown, withRoom] = InkAsShownAndWithRoom(widget);
    EXPECT_LT(shown, withRoom);
    widget->resize(grown);
  }
}

}  // namespace
