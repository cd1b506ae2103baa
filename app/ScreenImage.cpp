#include "app/ScreenImage.h"

#include <QAbstractEventDispatcher>
#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kRowBytes = ScreenPicture::BytesPerLine();

bool RowsEqual(const std::uint32_t* a, const std::uint32_t* b, int row) {
  const std::size_t offset = static_cast<std::size_t>(row) * kScreenWidth;
  return std::memcmp(a + offset, b + offset, kRowBytes) == 0;
}

}  // namespace

RowSpan ChangedRows(const std::uint32_t* picture, const std::uint32_t* shown) {
  int first = 0;
  while (first < kScreenHeight && RowsEqual(picture, shown, first)) ++first;
  if (first == kScreenHeight) return {kScreenHeight, kScreenHeight - 1};
  int last = kScreenHeight - 1;
  while (last > first && RowsEqual(picture, shown, last)) --last;
  return {first, last};
}

ScreenImage::ScreenImage(QWidget* parent)
    : QWidget(parent),
      view_(reinterpret_cast<const uchar*>(picture_.Bits()), kScreenWidth, kScreenHeight,
            ScreenPicture::BytesPerLine(), QImage::Format_RGB32) {
  // Presented rows go to Qt when the loop is about to wait, or is asked to handle what is pending.
  auto* dispatcher = QAbstractEventDispatcher::instance(thread());
  connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
          &ScreenImage::RequestChangedRows);
  connect(dispatcher, &QAbstractEventDispatcher::awake, this, &ScreenImage::RequestChangedRows);
}

void ScreenImage::MarkDrawn() {
  if (drawn_) return;
  drawn_ = true;
  setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is ours from now on
}

void ScreenImage::Present() {
  presentPending_ = true;
}

void ScreenImage::RequestChangedRows() {
  if (!presentPending_) return;
  presentPending_ = false;
  const RowSpan changed = ChangedRows(picture_.Bits(), shown_.data());
  if (changed.Empty()) return;
  update(0, changed.First, kScreenWidth, changed.Last - changed.First + 1);
}

void ScreenImage::paintEvent(QPaintEvent* event) {
  if (!drawn_) return;
  // grab() and render() paint too, into an image of their own: only a paint into the window's
  // backing store is what the window shows.
  QBackingStore* store = backingStore();
  const bool intoWindow = store != nullptr && redirected(nullptr) == store->paintDevice();
  QPainter painter(this);
  const QRect picture(0, 0, kScreenWidth, kScreenHeight);
  for (const QRect& area : event->region()) {
    const QRect rect = area & picture;
    if (rect.isEmpty()) continue;
    painter.drawImage(rect.topLeft(), view_, rect);
    if (!intoWindow) continue;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      const std::size_t offset = static_cast<std::size_t>(y) * kScreenWidth + rect.left();
      std::memcpy(shown_.data() + offset, picture_.Bits() + offset,
                  static_cast<std::size_t>(rect.width()) * sizeof(std::uint32_t));
    }
  }
}
