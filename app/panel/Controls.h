// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The front panel's control kinds, on Qt widgets, with the event rules the panel relies on:
// - a check box's Click fires at every change of its tick, by the user or by the program;
// - a drop-down list's Change fires only when the user selects an item;
// - an editable combo box's Change fires when the user takes an entry: picks an item, presses
//   Return or Enter, or moves the focus out of the box with a text other than the one last taken;
//   never while typing and never when the program sets the text. There is no inline completion;
// - a track bar's Change fires for every movement by mouse or keyboard and once more when the
//   movement ends, never when the program sets the position (which clamps it to the range).

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <cstdint>

namespace app::panel {

/// A panel: a frame with an optional centred caption and a background colour. The caption is
/// held as the widget's windowTitle, Qt's caption property, which a child widget shows nowhere
/// but where the panel paints it.
class Panel : public QFrame {
  Q_OBJECT
 public:
  explicit Panel(QWidget* parent, const QString& caption = QString());
  void SetColor(std::uint32_t color);  ///< 0x00BBGGRR; the caption takes the ink for it

 protected:
  void paintEvent(QPaintEvent* event) override;
};

/// A group box whose background colour can be set; the text inside takes the ink for that colour.
class GroupBox : public QGroupBox {
  Q_OBJECT
 public:
  GroupBox(QWidget* parent, const QString& caption);
  void SetColor(std::uint32_t color);
};

class CheckBox : public QCheckBox {
  Q_OBJECT
 public:
  CheckBox(QWidget* parent, const QString& text);
  bool Checked() const { return isChecked(); }
  void SetChecked(bool ticked) { setChecked(ticked); }  ///< raises Click when the tick changes
 signals:
  void Click();
  /// The tick changed, by the user or the program; before Click.
  void ValueChanged();
};

class DropDownList : public QComboBox {
  Q_OBJECT
 public:
  DropDownList(QWidget* parent, const QStringList& items);
  int ItemIndex() const { return currentIndex(); }
  /// Any value is taken; one outside the list leaves nothing selected (index -1). No Change.
  void SetItemIndex(int index);
  /// Selects an item of the list as a user's pick does: Change fires.
  void Pick(int index);
  QString Text() const { return currentText(); }
 signals:
  void Change();
  /// The selection changed, by the user or the program (SetItemIndex too); before Change.
  void ValueChanged();
};

class EditCombo : public QComboBox {
  Q_OBJECT
 public:
  EditCombo(QWidget* parent, const QString& text, const QStringList& items);
  QString Text() const { return currentText(); }
  void SetText(const QString& text);        ///< no Change; the text counts as taken
  void SetItems(const QStringList& items);  ///< the shown text stays as it was; no Change
 signals:
  void Change();

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Take();  ///< the shown text becomes the one taken, and Change fires
  void ShowText(const QString& text);
  QString taken_;  ///< the text last taken or set by the program
};

/// A slider with tick marks, which are drawn in its text colour, like the captions beside it.
class TrackBar : public QSlider {
  Q_OBJECT
 public:
  TrackBar(QWidget* parent, Qt::Orientation orientation, int minimum, int maximum, int pageStep);
  int Position() const { return value(); }
  int Max() const { return maximum(); }
  void SetPosition(int position);  ///< clamped to the range; no Change
 signals:
  void Change();
  /// The position changed, by the user or the program; before Change.
  void ValueChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  bool settingFromProgram_ = false;
};

/// A static text or a label: plain text with a fixed place.
QLabel* MakeLabel(QWidget* parent, const QString& text);

}  // namespace app::panel
