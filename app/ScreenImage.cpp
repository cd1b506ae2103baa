#include "app/ScreenImage.h"

#include <QImage>
#include <QPainter>

ScreenImage::ScreenImage(QWidget* parent) : QWidget(parent) {}

void ScreenImage::paintEvent(QPaintEvent*) {
  if (!drawn_) return;
  const QImage image(reinterpret_cast<const uchar*>(picture_.Bits()), kScreenWidth, kScreenHeight,
                     ScreenPicture::BytesPerLine(), QImage::Format_RGB32);
  QPainter painter(this);
  painter.drawImage(0, 0, image);
}
