#include "app/Controls.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QWheelEvent>

#include "settings/ColorScheme.h"

namespace {

QColor ToQColor(std::uint32_t color) {
  return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

void FillWith(QWidget* widget, std::uint32_t color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, ToQColor(color));
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
  widget->update();
}

}  // namespace

Panel::Panel(QWidget* parent, const QString& caption) : QFrame(parent), caption_(caption) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
}

void Panel::SetColor(std::uint32_t color) {
  FillWith(this, color);
}

void Panel::paintEvent(QPaintEvent* event) {
  if (!caption_.isEmpty()) {
    QPainter painter(this);
    painter.drawText(rect(), Qt::AlignCenter, caption_);
  }
  QFrame::paintEvent(event);
}

GroupBox::GroupBox(QWidget* parent, const QString& caption) : QGroupBox(caption, parent) {}

void GroupBox::SetColor(std::uint32_t color) {
  FillWith(this, color);
}

CheckBox::CheckBox(QWidget* parent, const QString& text) : QCheckBox(text, parent) {
  connect(this, &QCheckBox::toggled, this, &CheckBox::Click);
}

DropDownList::DropDownList(QWidget* parent, const QStringList& items) : QComboBox(parent) {
  addItems(items);
  setCurrentIndex(-1);  // nothing selected until one is chosen
  connect(this, &QComboBox::activated, this, &DropDownList::Change);
}

void DropDownList::SetItemIndex(int index) {
  const QSignalBlocker quiet(this);
  setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

EditCombo::EditCombo(QWidget* parent, const QString& text, const QStringList& items)
    : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  addItems(items);
  SetText(text);
  connect(this, &QComboBox::activated, this, [this] {
    if (!enterHeld_) emit Change();
  });
  connect(lineEdit(), &QLineEdit::textEdited, this, &EditCombo::Change);
  lineEdit()->installEventFilter(this);
}

bool EditCombo::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    enterHeld_ = key == Qt::Key_Return || key == Qt::Key_Enter;
  } else if (watched == lineEdit() && event->type() == QEvent::KeyRelease) {
    enterHeld_ = false;
  }
  return QComboBox::eventFilter(watched, event);
}

void EditCombo::SetText(const QString& text) {
  const QSignalBlocker quiet(this);
  const QSignalBlocker quietEdit(lineEdit());
  setEditText(text);
}

void EditCombo::SetItems(const QStringList& items) {
  const QSignalBlocker quiet(this);
  const QSignalBlocker quietEdit(lineEdit());
  const QString shown = currentText();
  clear();
  addItems(items);
  setEditText(shown);
}

TrackBar::TrackBar(QWidget* parent, Qt::Orientation orientation, int minimum, int maximum,
                   int pageStep)
    : QSlider(orientation, parent) {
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

void TrackBar::SetFrequency(int frequency) {
  setTickInterval(frequency);
  update();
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
