// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/X11Presenter.h"

#include "app/platform/WindowAboveClip.h"
#include "app/platform/X11Connection.h"

#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace app::platform {

namespace {

constexpr std::uint8_t kDepth = 24;
constexpr std::uint8_t kBitsPerPixel = 32;

const xcb_visualtype_t* VisualOf(const xcb_screen_t* screen, xcb_visualid_t id) {
  for (auto depth = xcb_screen_allowed_depths_iterator(screen); depth.rem; xcb_depth_next(&depth)) {
    for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem;
         xcb_visualtype_next(&visual)) {
      if (visual.data->visual_id == id) return visual.data;
    }
  }
  return nullptr;
}

// 0x00RRGGBB in a 32-bit word, in the host's byte order: what QImage::Format_RGB32 holds.
bool StoresPixelsAsWeDo(xcb_connection_t* connection) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const auto hostOrder = std::endian::native == std::endian::little ? XCB_IMAGE_ORDER_LSB_FIRST
                                                                    : XCB_IMAGE_ORDER_MSB_FIRST;
  if (setup->image_byte_order != hostOrder) return false;
  bool wordPerPixel = false;
  for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem;
       xcb_format_next(&format)) {
    if (format.data->depth == kDepth) {
      wordPerPixel = format.data->bits_per_pixel == kBitsPerPixel;
    }
  }
  const xcb_screen_t* screen = X11DefaultScreen(connection);
  if (!wordPerPixel || screen == nullptr || screen->root_depth != kDepth) return false;
  const xcb_visualtype_t* visual = VisualOf(screen, screen->root_visual);
  return visual != nullptr && visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
         visual->red_mask == 0xFF0000u && visual->green_mask == 0x00FF00u &&
         visual->blue_mask == 0x0000FFu;
}

// The window was made with the screen's own visual, so it takes the same pixels, and it has the
// size that the pictures will fill.
bool TakesPictures(xcb_connection_t* connection, xcb_window_t window, QSize size) {
  xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
      connection, xcb_get_window_attributes(connection, window), nullptr);
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
  const bool same = attributes != nullptr && geometry != nullptr &&
                    attributes->visual == X11DefaultScreen(connection)->root_visual &&
                    geometry->depth == kDepth && geometry->width == size.width() &&
                    geometry->height == size.height();
  std::free(attributes);
  std::free(geometry);
  return same;
}

// A private System V segment that the server attaches read-only. It is marked for removal at
// once, so that it goes away with the last process that has it attached, however we end.
bool AttachSegment(xcb_connection_t* connection, std::size_t bytes, std::uint32_t* segment,
                   std::uint32_t** pixels) {
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id == -1) return false;
  void* address = shmat(id, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return false;
  }
  const xcb_shm_seg_t name = xcb_generate_id(connection);
  xcb_generic_error_t* error =
      xcb_request_check(connection, xcb_shm_attach_checked(connection, name, id, 1));
  shmctl(id, IPC_RMID, nullptr);
  if (error != nullptr) {
    std::free(error);
    shmdt(address);
    return false;
  }
  *segment = name;
  *pixels = static_cast<std::uint32_t*>(address);
  return true;
}

// The most pixel bytes a put request may carry on this connection, up to `wanted`: the server's
// maximum request length (in words of 4 bytes) less the request's own fields.
std::size_t InlineLimit(xcb_connection_t* connection, std::size_t wanted) {
  const std::size_t request = std::size_t{xcb_get_maximum_request_length(connection)} * 4;
  const std::size_t fields = sizeof(xcb_put_image_request_t);
  return request > fields ? std::min(wanted, request - fields) : 0;
}

}  // namespace

bool X11Presenter::Available() {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr || xcb_connection_has_error(connection)) return false;
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);
  return shm != nullptr && shm->present && StoresPixelsAsWeDo(connection);
}

int X11Presenter::WholeScale(const QWidget* widget) {
  const qreal ratio = widget->devicePixelRatio();
  const int whole = qRound(ratio);
  return whole >= 1 && qFuzzyCompare(ratio, static_cast<qreal>(whole)) ? whole : 0;
}

bool X11Presenter::CanServe(const QWidget* widget) {
  return WholeScale(widget) != 0 && Available();
}

void X11Presenter::MakeOwnWindow(QWidget* widget) {
  // By default Qt gives every sibling of a widget with a window of its own one too.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  widget->setAttribute(Qt::WA_DontCreateNativeAncestors);
  widget->setAttribute(Qt::WA_NativeWindow);
  widget->setAttribute(Qt::WA_PaintOnScreen);
  widget->setAttribute(Qt::WA_NoSystemBackground);
  new WindowAboveClip(widget);
}

std::unique_ptr<X11Presenter> X11Presenter::Create(QWidget* widget, QSize size, int magnification) {
  std::unique_ptr<X11Presenter> presenter = Connect(widget, size, magnification);
  if (presenter == nullptr) {
    // The window cannot take our pixels as they are: Qt shows them after all.
    widget->setAttribute(Qt::WA_PaintOnScreen, false);
    widget->update();
  }
  return presenter;
}

std::unique_ptr<X11Presenter> X11Presenter::Connect(QWidget* widget, QSize size,
                                                    int magnification) {
  if (!CanServe(widget) || size.isEmpty() || magnification < 1) return nullptr;
  xcb_connection_t* connection = X11Connection();
  const auto window = static_cast<xcb_window_t>(widget->winId());
  const QSize windowSize = size * magnification;
  if (!TakesPictures(connection, window, windowSize)) return nullptr;

  std::unique_ptr<X11Presenter> presenter(new X11Presenter);
  presenter->connection_ = connection;
  presenter->window_ = window;
  presenter->size_ = size;
  presenter->magnification_ = magnification;
  const std::size_t bytes = static_cast<std::size_t>(windowSize.width()) * windowSize.height() * 4;
  for (Buffer& buffer : presenter->buffers_) {
    if (!AttachSegment(connection, bytes, &buffer.Segment, &buffer.Pixels)) return nullptr;
  }
  presenter->inlineLimitBytes_ = std::min(InlineLimit(connection, kInlinePutBytes), bytes);
  presenter->scratch_.resize(presenter->inlineLimitBytes_ / sizeof(std::uint32_t));
  presenter->context_ = xcb_generate_id(connection);
  const std::uint32_t noExposures = 0;
  xcb_create_gc(connection, presenter->context_, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  // Requests made while the loop works go out in one write when it is about to wait; a loop
  // that put nothing has nothing to write.
  X11Presenter* self = presenter.get();
  presenter->flushBeforeWaiting_ =
      QObject::connect(QAbstractEventDispatcher::instance(widget->thread()),
                       &QAbstractEventDispatcher::aboutToBlock, [connection, self] {
                         if (!self->unflushed_) return;
                         self->unflushed_ = false;
                         xcb_flush(connection);
                       });
  return presenter;
}

X11Presenter::~X11Presenter() {
  // After the application object is gone its connection is too; the segments still go with us.
  xcb_connection_t* connection = X11Connection();
  for (Buffer& buffer : buffers_) {
    if (buffer.Pixels == nullptr) continue;
    if (connection != nullptr) {
      if (buffer.Fenced) xcb_discard_reply(connection, buffer.FenceAnswer);
      xcb_shm_detach(connection, buffer.Segment);
    }
    shmdt(buffer.Pixels);
  }
  QObject::disconnect(flushBeforeWaiting_);
  if (connection != nullptr) {
    if (context_ != 0) xcb_free_gc(connection, context_);
    xcb_flush(connection);
  }
}

X11Presenter::Buffer& X11Presenter::FreeBuffer() {
  Buffer& buffer = buffers_[next_];
  next_ = (next_ + 1) % buffers_.size();
  if (buffer.Fenced) {
    // Normally answered long ago: the buffer was last sent a picture earlier.
    auto* connection = static_cast<xcb_connection_t*>(connection_);
    std::free(xcb_get_input_focus_reply(connection, {buffer.FenceAnswer}, nullptr));
    buffer.Fenced = false;
  }
  return buffer;
}

void X11Presenter::CopyMagnified(const std::uint32_t* pixels, int stride, QRect area,
                                 std::uint32_t* to, std::size_t toStride) const {
  const int m = magnification_;
  const auto rowBytes = static_cast<std::size_t>(area.width()) * m * sizeof(std::uint32_t);
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const std::uint32_t* from = pixels + static_cast<std::size_t>(y) * stride + area.left();
    std::uint32_t* row = to + static_cast<std::size_t>(y - area.top()) * m * toStride;
    if (m == 1) {
      std::memcpy(row, from, rowBytes);
      continue;
    }
    std::uint32_t* out = row;
    for (int x = 0; x < area.width(); ++x) {
      for (int i = 0; i < m; ++i) *out++ = from[x];
    }
    // The other rows of the block are copies of the first.
    for (int i = 1; i < m; ++i) std::memcpy(row + i * toStride, row, rowBytes);
  }
}

void X11Presenter::CopyMagnified(const std::uint32_t* pixels, int stride, QRect area,
                                 std::uint32_t* buffer) const {
  const int m = magnification_;
  const auto width = static_cast<std::size_t>(size_.width()) * m;
  CopyMagnified(pixels, stride, area,
                buffer + static_cast<std::size_t>(area.top()) * m * width +
                    static_cast<std::size_t>(area.left()) * m,
                width);
}

std::size_t X11Presenter::WindowBytes(QRect area) const {
  const auto m = static_cast<std::size_t>(magnification_);
  return static_cast<std::size_t>(area.width()) * m * static_cast<std::size_t>(area.height()) * m *
         sizeof(std::uint32_t);
}

void X11Presenter::Put(const std::uint32_t* pixels, int stride, QRect area) {
  area &= QRect(QPoint(0, 0), size_);
  if (area.isEmpty()) return;
  if (WindowBytes(area) <= inlineLimitBytes_) {
    PutInline(pixels, stride, area);
    return;
  }
  Buffer& buffer = FreeBuffer();
  CopyMagnified(pixels, stride, area, buffer.Pixels);
  PutArea(buffer, area);
  // The server answers in order, so this answer comes only after it has read the buffer. The
  // program's event thread reads it off the connection without waking the main loop.
  buffer.FenceAnswer = xcb_get_input_focus(static_cast<xcb_connection_t*>(connection_)).sequence;
  buffer.Fenced = true;
}

void X11Presenter::PutArea(const Buffer& buffer, QRect area) {
  const int m = magnification_;
  const QRect shown(area.topLeft() * m, area.size() * m);
  xcb_shm_put_image(
      static_cast<xcb_connection_t*>(connection_), window_, context_,
      static_cast<std::uint16_t>(size_.width() * m), static_cast<std::uint16_t>(size_.height() * m),
      static_cast<std::uint16_t>(shown.left()), static_cast<std::uint16_t>(shown.top()),
      static_cast<std::uint16_t>(shown.width()), static_cast<std::uint16_t>(shown.height()),
      static_cast<std::int16_t>(shown.left()), static_cast<std::int16_t>(shown.top()), kDepth,
      XCB_IMAGE_FORMAT_Z_PIXMAP, 0, buffer.Segment, 0);
  CountPut(area);
}

void X11Presenter::PutInline(const std::uint32_t* pixels, int stride, QRect area) {
  const int m = magnification_;
  const QRect shown(area.topLeft() * m, area.size() * m);
  // Rows of 32-bit pixels need no padding, so the request's data is the rows one after another.
  CopyMagnified(pixels, stride, area, scratch_.data(), static_cast<std::size_t>(shown.width()));
  // The library has copied the data out, or written it, by the time this returns.
  xcb_put_image(static_cast<xcb_connection_t*>(connection_), XCB_IMAGE_FORMAT_Z_PIXMAP, window_,
                context_, static_cast<std::uint16_t>(shown.width()),
                static_cast<std::uint16_t>(shown.height()), static_cast<std::int16_t>(shown.left()),
                static_cast<std::int16_t>(shown.top()), 0, kDepth,
                static_cast<std::uint32_t>(WindowBytes(area)),
                reinterpret_cast<const std::uint8_t*>(scratch_.data()));
  ++inlinePuts_;
  CountPut(area);
}

void X11Presenter::CountPut(QRect area) {
  ++puts_;
  lastArea_ = area;
  unflushed_ = true;
}

void X11Presenter::Keep(int look, const std::uint32_t* pixels, int stride) {
  if (look < 0 || look >= kKeptLooks) return;
  Buffer& buffer = buffers_[static_cast<std::size_t>(look)];
  auto* connection = static_cast<xcb_connection_t*>(connection_);
  if (buffer.Fenced) {
    std::free(xcb_get_input_focus_reply(connection, {buffer.FenceAnswer}, nullptr));
    buffer.Fenced = false;
  }
  if (buffer.ShownUnsettled) {
    // Answered only once the server has done every request before it, those reading the buffer.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    buffer.ShownUnsettled = false;
  }
  CopyMagnified(pixels, stride, QRect(QPoint(0, 0), size_), buffer.Pixels);
}

void X11Presenter::Show(int look, QRect area) {
  area &= QRect(QPoint(0, 0), size_);
  if (look < 0 || look >= kKeptLooks || area.isEmpty()) return;
  Buffer& buffer = buffers_[static_cast<std::size_t>(look)];
  PutArea(buffer, area);
  buffer.ShownUnsettled = true;
}

}  // namespace app::platform
