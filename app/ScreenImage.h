#pragma once
// Image1: the widget that shows the scope screen's picture. The picture is ours (a fixed pixel
// buffer); the widget only copies it to the window when Qt repaints.

#include <QWidget>

#include "scope/ScreenPicture.h"

class ScreenImage : public QWidget {
  Q_OBJECT
 public:
  explicit ScreenImage(QWidget* parent);
  ScreenPicture& Picture() { return picture_; }
  const ScreenPicture& Picture() const { return picture_; }
  /// The picture has been drawn on at least once, so there is something to show.
  void MarkDrawn() { drawn_ = true; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ScreenPicture picture_;
  bool drawn_ = false;
};
