// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screen/ScreenImage.h"

#include "app/platform/X11Presenter.h"

#include <QAbstractEventDispatcher>
#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>

using app::platform::X11Presenter;
using scope::kScreenHeight;
using scope::kScreenWidth;
using scope::PictureArea;
using scope::ScreenPicture;

namespace app::screen {

namespace {

const std::uint32_t* Row(const std::uint32_t* pixels, int y) {
  return pixels + static_cast<std::size_t>(y) * kScreenWidth;
}

// Pixels compared at a time while rows agree; a fixed-size compare the compiler does in vectors.
constexpr int kBlock = 8;
constexpr std::size_t kBlockBytes = kBlock * sizeof(std::uint32_t);

// The first column from `from` below `limit` where two rows differ, or `limit`.
int FirstDifference(const std::uint32_t* a, const std::uint32_t* b, int from, int limit) {
  int x = from;
  while (x + kBlock <= limit && std::memcmp(a + x, b + x, kBlockBytes) == 0) x += kBlock;
  while (x < limit && a[x] == b[x]) ++x;
  return x;
}

// The last column from `from` down, above `floor`, where two rows differ, or `floor`.
int LastDifference(const std::uint32_t* a, const std::uint32_t* b, int from, int floor) {
  int x = from;
  while (x - kBlock >= floor &&
         std::memcmp(a + x - kBlock + 1, b + x - kBlock + 1, kBlockBytes) == 0) {
    x -= kBlock;
  }
  while (x > floor && a[x] == b[x]) --x;
  return x;
}

}  // namespace

PictureArea ChangedArea(const std::uint32_t* picture, const std::uint32_t* shown,
                        const PictureArea& within) {
  if (within.Empty()) return PictureArea::None();
  const int first = within.Left;
  const int last = within.Right;
  const std::size_t spanBytes = static_cast<std::size_t>(last - first + 1) * sizeof(std::uint32_t);
  const auto differs = [&](int y) {
    return std::memcmp(Row(picture, y) + first, Row(shown, y) + first, spanBytes) != 0;
  };
  int top = within.Top;
  while (top <= within.Bottom && !differs(top)) ++top;
  if (top > within.Bottom) return PictureArea::None();
  int bottom = within.Bottom;
  while (bottom > top && !differs(bottom)) --bottom;

  // Columns: each differing row can only widen what the rows before it found.
  int left = last + 1;
  int right = first - 1;
  for (int y = top; y <= bottom; ++y) {
    const std::uint32_t* a = Row(picture, y);
    const std::uint32_t* b = Row(shown, y);
    left = std::min(left, FirstDifference(a, b, first, left));
    right = std::max(right, LastDifference(a, b, last, right));
  }
  return {left, top, right, bottom};
}

ScreenImage::ScreenImage(QWidget* parent)
    : QWidget(parent),
      view_(reinterpret_cast<const uchar*>(picture_.Bits()), kScreenWidth, kScreenHeight,
            ScreenPicture::BytesPerLine(), QImage::Format_RGB32) {
  // What changed goes to Qt when the loop is about to wait, or is asked to handle what is pending.
  auto* dispatcher = QAbstractEventDispatcher::instance(thread());
  connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
          &ScreenImage::RequestChangedArea);
  connect(dispatcher, &QAbstractEventDispatcher::awake, this, &ScreenImage::RequestChangedArea);
}

ScreenImage::~ScreenImage() = default;

void ScreenImage::MarkDrawn() {
  if (drawn_) return;
  drawn_ = true;
  setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is ours from now on
  if (X11Presenter::CanServe(this)) {
    X11Presenter::MakeOwnWindow(this);
    if (internalWinId() != 0) StartPresentingDirectly();
  }
}

std::uint64_t ScreenImage::DirectPresentCount() const {
  return presenter_ ? presenter_->PutCount() : 0;
}

QRect ScreenImage::LastDirectArea() const {
  return presenter_ ? presenter_->LastPutArea() : QRect();
}

QPaintEngine* ScreenImage::paintEngine() const {
  return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QWidget::paintEngine();
}

void ScreenImage::StartPresentingDirectly() {
  presenter_ = X11Presenter::Create(this, QSize(kScreenWidth, kScreenHeight),
                                    X11Presenter::WholeScale(this));
}

void ScreenImage::Present() {
  presentPending_ = true;
}

void ScreenImage::RequestChangedArea() {
  if (!presentPending_) return;
  presentPending_ = false;
  if (testAttribute(Qt::WA_PaintOnScreen)) {
    PresentDirectly();
    return;
  }
  const PictureArea changed = ChangedArea(picture_.Bits(), shown_.data());
  if (changed.Empty()) return;
  if (X11Presenter::WholeScale(this) == 0) {
    update(scaled_.WidgetAreaOf(changed));
    return;
  }
  update(QRect(QPoint(changed.Left, changed.Top), QPoint(changed.Right, changed.Bottom)));
}

void ScreenImage::PresentDirectly() {
  // Until the window exists there is nothing to show in; its first expose asks for everything.
  if (!presenter_) return;
  if (presenter_->Magnification() != X11Presenter::WholeScale(this)) {
    // The window went to a screen of another scale: shown anew, or by Qt when we cannot.
    presenter_.reset();
    StartPresentingDirectly();
    if (!presenter_) return;
    owed_ = rect() & QRect(0, 0, kScreenWidth, kScreenHeight);
  }
  // Outside the area drawn on since the last present, the picture is what was shown then.
  const PictureArea changed = ChangedArea(picture_.Bits(), shown_.data(), picture_.Dirty());
  if (changed.Empty() && owed_.isEmpty()) {
    picture_.MarkShown();  // nothing differs anywhere
    return;
  }
  QRect area = owed_;
  if (!changed.Empty()) {
    area |= QRect(QPoint(changed.Left, changed.Top), QPoint(changed.Right, changed.Bottom));
  }
  presenter_->Put(picture_.Bits(), kScreenWidth, area);
  owed_ = QRect();
  NoteShown(area);
  picture_.MarkShown();
}

void ScreenImage::NoteShown(const QRect& area) {
  const QRect rect = area & QRect(0, 0, kScreenWidth, kScreenHeight);
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    const std::size_t offset = static_cast<std::size_t>(y) * kScreenWidth + rect.left();
    std::memcpy(shown_.data() + offset, picture_.Bits() + offset,
                static_cast<std::size_t>(rect.width()) * sizeof(std::uint32_t));
  }
}

void ScreenImage::paintEvent(QPaintEvent* event) {
  if (!drawn_) return;
  if (testAttribute(Qt::WA_PaintOnScreen) && redirected(nullptr) == nullptr) {
    // The X server asks for an area again (first shown, or uncovered).
    if (!presenter_) StartPresentingDirectly();
    if (presenter_) {
      owed_ |= event->region().boundingRect();
      PresentDirectly();
    }
    // Without a presenter Qt paints the widget from now on, starting with a repaint it has asked
    // for; this paint has nothing to paint into.
    return;
  }
  // grab() and render() paint too, into an image of their own: only a paint into the window's
  // backing store is what the window shows.
  QBackingStore* store = backingStore();
  const bool intoWindow = store != nullptr && redirected(nullptr) == store->paintDevice();
  QPainter painter(this);
  const QRect picture(0, 0, kScreenWidth, kScreenHeight);
  if (ScaledScreenView::Paints(painter)) {
    scaled_.Begin(painter);
    for (const QRect& area : event->region()) {
      const PictureArea shown = scaled_.Refresh(picture_, area & picture);
      if (intoWindow && !shown.Empty()) {
        NoteShown(QRect(QPoint(shown.Left, shown.Top), QPoint(shown.Right, shown.Bottom)));
      }
    }
    scaled_.End(painter);
    return;
  }
  for (const QRect& area : event->region()) {
    const QRect rect = area & picture;
    if (rect.isEmpty()) continue;
    painter.drawImage(rect.topLeft(), view_, rect);
    if (intoWindow) NoteShown(rect);
  }
}

}  // namespace app::screen
