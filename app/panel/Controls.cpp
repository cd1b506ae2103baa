// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/panel/Controls.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include "app/panel/PanelPalette.h"
#include "settings/ColorScheme.h"

using settings::BlueOf;
using settings::GreenOf;
using settings::RedOf;

namespace app::panel {

namespace {

QColor ToQColor(std::uint32_t color) {
  return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

// The text on a ground is written in the ink chosen for that ground: captions inside, and the
// tick marks of the bars, stay readable on any colour.
void FillWith(QWidget* widget, std::uint32_t color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, ToQColor(color));
  palette.setColor(QPalette::WindowText, InkOn(ToQColor(color)));
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
  widget->update();
}

/// Draws a slider as the style does, except that its tick marks are in the slider's text colour:
/// styles derive them from the background (Fusion: 1.4 times darker), which on a pale or a dark
/// ground leaves them faint or invisible. The ticks keep the style's shape and place, and their
/// place between the groove and the handle.
class TickInkStyle : public QProxyStyle {
 public:
  explicit TickInkStyle(const QString& baseStyle) : QProxyStyle(baseStyle) {}

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override {
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_Slider || !slider || !(slider->subControls & SC_SliderTickmarks)) {
      QProxyStyle::drawComplexControl(control, option, painter, widget);
      return;
    }
    QStyleOptionSlider part(*slider);
    part.subControls = slider->subControls & SC_SliderGroove;
    QProxyStyle::drawComplexControl(control, &part, painter, widget);
    DrawTicks(*slider, painter, widget);
    part.subControls = slider->subControls & ~(SC_SliderGroove | SC_SliderTickmarks);
    QProxyStyle::drawComplexControl(control, &part, painter, widget);
  }

 private:
  // The style's ticks go into an image of their own, which then takes the ink where they are.
  // A bar repaints only when it moves or changes colour.
  void DrawTicks(const QStyleOptionSlider& slider, QPainter* painter, const QWidget* widget) const {
    const qreal ratio = painter->device()->devicePixelRatioF();
    QImage ticks((QSizeF(slider.rect.size()) * ratio).toSize(),
                 QImage::Format_ARGB32_Premultiplied);
    ticks.setDevicePixelRatio(ratio);
    ticks.fill(Qt::transparent);
    QPainter ticksPainter(&ticks);
    ticksPainter.translate(-slider.rect.topLeft());
    QStyleOptionSlider onlyTicks(slider);
    onlyTicks.subControls = SC_SliderTickmarks;
    QProxyStyle::drawComplexControl(CC_Slider, &onlyTicks, &ticksPainter, widget);
    ticksPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    ticksPainter.fillRect(slider.rect, slider.palette.color(QPalette::WindowText));
    ticksPainter.end();
    painter->drawImage(slider.rect.topLeft(), ticks);
  }
};

}  // namespace

Panel::Panel(QWidget* parent, const QString& caption) : QFrame(parent) {
  setWindowTitle(caption);
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
}

void Panel::SetColor(std::uint32_t color) {
  FillWith(this, color);
}

void Panel::paintEvent(QPaintEvent* event) {
  const QString caption = windowTitle();
  if (!caption.isEmpty()) {
    QPainter painter(this);
    painter.drawText(rect(), Qt::AlignCenter, caption);
  }
  QFrame::paintEvent(event);
}

GroupBox::GroupBox(QWidget* parent, const QString& caption) : QGroupBox(caption, parent) {}

void GroupBox::SetColor(std::uint32_t color) {
  FillWith(this, color);
}

CheckBox::CheckBox(QWidget* parent, const QString& text) : QCheckBox(text, parent) {
  connect(this, &QCheckBox::toggled, this, &CheckBox::ValueChanged);
  connect(this, &QCheckBox::toggled, this, &CheckBox::Click);
}

DropDownList::DropDownList(QWidget* parent, const QStringList& items) : QComboBox(parent) {
  addItems(items);
  setCurrentIndex(-1);  // nothing selected until one is chosen
  connect(this, &QComboBox::currentIndexChanged, this, &DropDownList::ValueChanged);
  connect(this, &QComboBox::activated, this, &DropDownList::Change);
}

void DropDownList::SetItemIndex(int index) {
  const int before = currentIndex();
  {
    const QSignalBlocker quiet(this);
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
  }
  if (currentIndex() != before) emit ValueChanged();
}

void DropDownList::Pick(int index) {
  setCurrentIndex(index);
  emit activated(currentIndex());
}

EditCombo::EditCombo(QWidget* parent, const QString& text, const QStringList& items)
    : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  // The text shown is always what was typed or picked: no completion inside the text.
  setCompleter(nullptr);
  addItems(items);
  SetText(text);
  // Qt reports a typed text that matches an item as a pick of that item when editing ends; only
  // real picks (from the list, by the arrow keys, by the wheel) may count as picks here.
  disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
  connect(this, &QComboBox::activated, this, &EditCombo::Take);
  connect(lineEdit(), &QLineEdit::returnPressed, this, &EditCombo::Take);
}

void EditCombo::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  // The focus leaves the box when the user moves on inside the window; its own drop-down list
  // opening, or the whole window losing the focus, is no leaving.
  const Qt::FocusReason reason = event->reason();
  if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return;
  if (Text() != taken_) Take();
}

void EditCombo::Take() {
  taken_ = Text();
  emit Change();
}

void EditCombo::SetText(const QString& text) {
  const QSignalBlocker quiet(this);
  const QSignalBlocker quietEdit(lineEdit());
  ShowText(text);
  taken_ = text;
}

void EditCombo::ShowText(const QString& text) {
  // The current item follows the text, so that the arrow keys pick the item next to the one
  // shown; a text that is no item selects none.
  setCurrentIndex(findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
  setEditText(text);
}

void EditCombo::SetItems(const QStringList& items) {
  const QSignalBlocker quiet(this);
  const QSignalBlocker quietEdit(lineEdit());
  const QString shown = currentText();
  clear();
  addItems(items);
  ShowText(shown);
}

TrackBar::TrackBar(QWidget* parent, Qt::Orientation orientation, int minimum, int maximum,
                   int pageStep)
    : QSlider(orientation, parent) {
  // A child of the bar, so deleted with it; a widget holds its style by a guarded pointer.
  auto* ticksInInk = new TickInkStyle(style()->name());
  ticksInInk->setParent(this);
  setStyle(ticksInInk);
  setRange(minimum, maximum);
  setSingleStep(1);
  setPageStep(pageStep);
  setTickInterval(10);
  if (orientation == Qt::Vertical) {
    // The minimum sits at the top end, and the wheel turned down moves the handle down.
    setInvertedAppearance(true);
    setInvertedControls(true);
    setTickPosition(QSlider::TicksLeft);
  } else {
    setTickPosition(QSlider::TicksAbove);
  }
  connect(this, &QSlider::valueChanged, this, &TrackBar::ValueChanged);
  connect(this, &QSlider::valueChanged, this, [this] {
    if (!settingFromProgram_) emit Change();
  });
  connect(this, &QSlider::sliderReleased, this, &TrackBar::Change);
}

void TrackBar::SetPosition(int position) {
  settingFromProgram_ = true;
  setValue(position);  // QSlider clamps to the range
  settingFromProgram_ = false;
}

// The same keys on every bar, whichever way it lies: Left, Up and Page Up towards the minimum,
// Right, Down and Page Down towards the maximum, Home and End to the two ends.
void TrackBar::keyPressEvent(QKeyEvent* event) {
  SliderAction action = SliderNoAction;
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      action = SliderSingleStepSub;
      break;
    case Qt::Key_Right:
    case Qt::Key_Down:
      action = SliderSingleStepAdd;
      break;
    case Qt::Key_PageUp:
      action = SliderPageStepSub;
      break;
    case Qt::Key_PageDown:
      action = SliderPageStepAdd;
      break;
    case Qt::Key_Home:
      action = SliderToMinimum;
      break;
    case Qt::Key_End:
      action = SliderToMaximum;
      break;
    default:
      QSlider::keyPressEvent(event);
      return;
  }
  triggerAction(action);  // a movement raises Change through the value it sets
  event->accept();
}

void TrackBar::keyReleaseEvent(QKeyEvent* event) {
  QSlider::keyReleaseEvent(event);
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
      if (!event->isAutoRepeat()) emit Change();  // the end of a keyboard movement
      break;
    default:
      break;
  }
}

void TrackBar::mouseReleaseEvent(QMouseEvent* event) {
  const bool wasDragging = isSliderDown();
  QSlider::mouseReleaseEvent(event);
  if (!wasDragging) emit Change();  // a click on the groove ends its page movement here
}

void TrackBar::wheelEvent(QWheelEvent* event) {
  QSlider::wheelEvent(event);
  if (event->isAccepted()) emit Change();  // a wheel step is a movement that ends at once
}

QLabel* MakeLabel(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace app::panel
