// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shows pixels of our own straight in a widget's X window, for the parts of the window that change
// many times a second (the scope screen, the "Trg" lamp).
//
// Qt shows a widget's new pixels by repainting them into the window's backing store and then
// waiting for the X server before it may touch that area again: a round trip on every tick. Here
// the pixels go into one of two shared-memory buffers, and the X server copies them into the window
// from there. Each request is followed by a small question whose answer says that the server is
// done with the buffer; the answer is looked at only when that buffer is wanted again, one picture
// later, and waited for only if it has not come by then. So a buffer is never written while the
// server may still read it, and the window never shows half of one picture and half of the next.
// A small area (the strip that a tick adds to a growing trace) goes in the request itself instead,
// from a scratch buffer of ours that the library has copied out once the request is made: no
// question, no answer to read, no wait. The server carries out the requests of a connection in
// order, so each picture lands whole and after those sent before it.
//
// The widget must have a native window that Qt does not paint (Qt::WA_PaintOnScreen, no paint
// engine); only xRGB pixels of 32 bits in the host's byte order are taken, which is what a 24-bit
// X display stores. On a display scaled by a whole factor (200 %, 300 %) each pixel of a picture
// can be shown as a square block of window pixels, as Qt would show it; a display scaled by any
// other factor is left to Qt, which scales the widget itself.

#include <QMetaObject>
#include <QRect>
#include <QSize>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class QWidget;

namespace app::platform {

class X11Presenter {
 public:
  /// Whether the program runs on an X server that can share memory with it and stores pixels as
  /// we draw them; false on any other platform.
  static bool Available();
  /// The factor by which `widget` is shown on its screen when it is a whole number (1 on an
  /// unscaled display, 2 at 200 %), else 0.
  static int WholeScale(const QWidget* widget);
  /// Whether `widget` can be shown by a presenter: Available() on a display scaled by a whole
  /// factor. Widgets that cannot stay as Qt makes them.
  static bool CanServe(const QWidget* widget);
  /// Gives `widget` a window of its own that Qt never paints, leaving its parent and siblings as
  /// they are. Its pictures are then shown by a presenter only. The window is kept clear of the
  /// widgets that Qt shows above the widget (WindowAboveClip).
  static void MakeOwnWindow(QWidget* widget);
  /// A presenter for pictures of `size` shown in `widget`'s own X window (created now if it has
  /// none), each picture pixel as a block of `magnification` x `magnification` window pixels, or
  /// nullptr when that window cannot take them: Qt then paints the widget again.
  static std::unique_ptr<X11Presenter> Create(QWidget* widget, QSize size, int magnification = 1);
  ~X11Presenter();
  X11Presenter(const X11Presenter&) = delete;
  X11Presenter& operator=(const X11Presenter&) = delete;

  /// Asks the server to show `area` of the picture `pixels` (rows of `stride` pixels) at the same
  /// place in the window. The request goes out at the latest when the event loop is about to
  /// wait, together with whatever else the loop has to show by then. An area of at most
  /// InlineLimitBytes() window bytes goes in the request itself, a larger one through shared
  /// memory.
  void Put(const std::uint32_t* pixels, int stride, QRect area);

  /// The most window bytes a put sends in the request itself: what a tick changes while the
  /// trace grows (a strip of 70 x 125 pixels, 35 KB, from a device streaming at "  1  S"; a few
  /// KB from one that sends in real time) fits, at scale 1, while a whole new picture (313 KB)
  /// goes through shared memory. At this size the copy through the socket costs less than the
  /// shared-memory path's question, the allocation of its answer and the wake-up of the thread
  /// that reads it, and three such requests fit in a socket's buffer as Linux sizes it (208 KB), so
  /// making one does not wait for the server to read the one before.
  static constexpr std::size_t kInlinePutBytes = 64 * 1024;
  /// kInlinePutBytes, less where the server takes only shorter requests (its maximum request
  /// length, read once when the presenter is made) or where the whole window is smaller.
  std::size_t InlineLimitBytes() const { return inlineLimitBytes_; }

  // For a widget that shows one of a few fixed looks (a lamp, lit or dark): each look is kept in
  // a buffer of its own, and showing it again copies nothing and waits for no answer.
  static constexpr int kKeptLooks = 2;
  /// Keeps the whole picture `pixels` (rows of `stride` pixels) in the buffer of look `look`
  /// (0 or 1), once the server is done with that buffer: a round trip when it has shown it since
  /// it was last kept. Puts made with Put() use the same buffers: use one way or the other.
  void Keep(int look, const std::uint32_t* pixels, int stride);
  /// Asks the server to show `area` of the look kept last in `look`'s buffer, as Put() does.
  void Show(int look, QRect area);
  QSize Size() const { return size_; }
  int Magnification() const { return magnification_; }
  /// Pictures sent, for tests that check that an unchanged picture is not shown again.
  std::uint64_t PutCount() const { return puts_; }
  QRect LastPutArea() const { return lastArea_; }
  /// Of PutCount(), those that went in the request itself rather than through shared memory.
  std::uint64_t InlinePutCount() const { return inlinePuts_; }

 private:
  struct Buffer {
    std::uint32_t Segment = 0;  ///< the server's name for it
    std::uint32_t* Pixels = nullptr;
    bool Fenced = false;           ///< a request read it; the answer below says when it is done
    unsigned int FenceAnswer = 0;  ///< sequence number of the question sent after that request
    bool ShownUnsettled = false;   ///< Show() read it with no question after it
  };
  X11Presenter() = default;
  /// Create() without giving the widget back to Qt when it fails.
  static std::unique_ptr<X11Presenter> Connect(QWidget* widget, QSize size, int magnification);
  /// Copies `area` of the picture, magnified, to `to` (where its top left pixel goes), in rows
  /// of `toStride` pixels.
  void CopyMagnified(const std::uint32_t* pixels, int stride, QRect area, std::uint32_t* to,
                     std::size_t toStride) const;
  /// The same into a shared buffer, at the area's place in the window.
  void CopyMagnified(const std::uint32_t* pixels, int stride, QRect area,
                     std::uint32_t* buffer) const;
  /// The buffer used least recently, once the server is done with it.
  Buffer& FreeBuffer();
  /// Asks the server to show `area` of the picture (unmagnified, within it) from `buffer`, with
  /// no completion event; then counts the put.
  void PutArea(const Buffer& buffer, QRect area);
  /// Sends `area` of the picture (unmagnified, within it, of at most inlineLimitBytes_ window
  /// bytes) in a request of its own, copied there through scratch_; then counts the put.
  void PutInline(const std::uint32_t* pixels, int stride, QRect area);
  /// Counts a put of `area` and leaves it for the next flush.
  void CountPut(QRect area);
  /// The bytes of `area` (unmagnified) in the window.
  std::size_t WindowBytes(QRect area) const;

  void* connection_ = nullptr;  ///< xcb_connection_t, kept opaque so that users need no xcb headers
  std::uint32_t window_ = 0;
  std::uint32_t context_ = 0;  ///< the graphics context the requests use
  QSize size_;                 ///< of the pictures; the window's is magnification_ times that
  int magnification_ = 1;
  std::array<Buffer, 2> buffers_{};
  std::size_t next_ = 0;  ///< the buffer the next picture goes into
  std::size_t inlineLimitBytes_ = 0;
  std::vector<std::uint32_t> scratch_;  ///< sized once: a put in the request is built here
  std::uint64_t puts_ = 0;
  std::uint64_t inlinePuts_ = 0;
  QRect lastArea_;
  bool unflushed_ = false;  ///< requests made since the last flush
  QMetaObject::Connection flushBeforeWaiting_;
};

}  // namespace app::platform
