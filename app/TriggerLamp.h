#pragma once
// The "Trg" lamp: a radio button used as an indicator that lights at every frame start. It paints
// what its group box shows beneath it itself (kept in a small image until the box's colours or
// sizes change), so lighting or dimming it repaints the lamp alone, never the box.

#include <QPixmap>
#include <QRadioButton>

class TriggerLamp : public QRadioButton {
  Q_OBJECT
 public:
  TriggerLamp(const QString& text, QWidget* parent);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  /// Renders the parent beneath the lamp again when anything it depends on has changed.
  void RefreshBackdrop();

  QPixmap backdrop_;
  qint64 backdropPalette_ = -1;  ///< cache key of the parent's palette the backdrop was made with
  QRect backdropPlace_;          ///< the lamp's geometry then
  QSize backdropParentSize_;     ///< the parent's size then
};
