// SPDX-License-Identifier: GPL-3.0-or-later
// What the presenter's puts leave in an X window, read back from the server: a small area goes in
// the request itself, a large one through shared memory, and either way the window shows exactly
// the picture's pixels, each as a block of the magnification, in the order they were put. Runs
// under Xvfb (with its shared-memory extension) at scale 1 and 2; on any other platform there is
// no X window and the tests skip.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/platform/X11Connection.h"
#include "app/platform/X11Presenter.h"
#include "tests/app/platform/X11WindowPixels.h"
#include "tests/support/TestApplication.h"

using app::platform::X11Presenter;

namespace {

constexpr int kWidth = 312;
constexpr int kHeight = 251;
constexpr int kWaitMs = 3000;

/// A widget whose own X window shows only what a presenter puts there, as the scope screen's.
class PresentedWidget : public QWidget {
 public:
  using QWidget::QWidget;
  QPaintEngine* paintEngine() const override { return nullptr; }

 protected:
  void paintEvent(QPaintEvent*) override {}
};

/// A picture whose every pixel differs from its neighbours and from the same place in a picture
/// of another seed, so that a pixel shown one place off, or from the wrong put, is seen. The top
/// byte is set, as in the screen's pictures: the server must ignore it.
std::vector<std::uint32_t> Picture(std::uint32_t seed) {
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::uint32_t v = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^
                        static_cast<std::uint32_t>(y) * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
      v ^= v >> 15;
      pixels.push_back(0xFF000000u | (v & 0x00FFFFFFu));
    }
  }
  return pixels;
}

/// `picture` with `area` taken from `over`: what the window holds after putting both.
std::vector<std::uint32_t> With(std::vector<std::uint32_t> picture,
                                const std::vector<std::uint32_t>& over, QRect area) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x)
      picture[y * kWidth + x] = over[y * kWidth + x];
  }
  return picture;
}

bool Viewable(std::uint32_t window) {
  xcb_connection_t* connection = app::platform::X11Connection();
  xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
      connection, xcb_get_window_attributes(connection, window), nullptr);
  const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(attributes);
  return viewable;
}

class X11PresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
      GTEST_SKIP() << "needs an X server";
    }
    ASSERT_TRUE(X11Presenter::Available()) << "an X server with shared memory";
    top = std::make_unique<QWidget>();
    top->resize(kWidth + 16, kHeight + 16);
    shown = new PresentedWidget(top.get());
    shown->setGeometry(8, 8, kWidth, kHeight);
    X11Presenter::MakeOwnWindow(shown);
    top->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top.get()));
    m = X11Presenter::WholeScale(shown);
    ASSERT_GE(m, 1);
    presenter = X11Presenter::Create(shown, QSize(kWidth, kHeight), m);
    ASSERT_NE(presenter, nullptr);
    window = static_cast<std::uint32_t>(shown->winId());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Viewable(window); }, kWaitMs));
    ASSERT_GT(presenter->InlineLimitBytes(), 0u);
  }

  /// Puts `area` of `picture` and checks that it was counted, by the way it was expected to go.
  void Put(const std::vector<std::uint32_t>& picture, QRect area, bool inRequest) {
    const std::uint64_t puts = presenter->PutCount();
    const std::uint64_t inlinePuts = presenter->InlinePutCount();
    presenter->Put(picture.data(), kWidth, area);
    EXPECT_EQ(presenter->PutCount(), puts + 1);
    EXPECT_EQ(presenter->LastPutArea(), area);
    EXPECT_EQ(presenter->InlinePutCount(), inlinePuts + (inRequest ? 1 : 0))
        << (inRequest ? "expected in the request: " : "expected through shared memory: ")
        << area.width() << " x " << area.height() << " at magnification " << m;
  }

  /// The window pixels that differ from the picture pixels they magnify; the first one named.
  ::testing::AssertionResult Shows(const std::vector<std::uint32_t>& picture) const {
    const std::vector<std::uint32_t> window =
        X11WindowPixels(this->window, QRect(0, 0, kWidth * m, kHeight * m));
    if (window.size() != static_cast<std::size_t>(kWidth) * m * kHeight * m) {
      return ::testing::AssertionFailure() << "the window could not be read back";
    }
    int off = 0;
    QPoint first;
    for (int y = 0; y < kHeight * m; ++y) {
      for (int x = 0; x < kWidth * m; ++x) {
        const std::uint32_t want = picture[(y / m) * kWidth + x / m] & 0x00FFFFFFu;
        if (window[static_cast<std::size_t>(y) * kWidth * m + x] == want) continue;
        if (off++ == 0) first = QPoint(x, y);
      }
    }
    if (off == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << off << " window pixels differ, the first at ("
                                         << first.x() << ", " << first.y() << ")";
  }

  std::unique_ptr<QWidget> top;
  PresentedWidget* shown = nullptr;
  std::unique_ptr<X11Presenter> presenter;
  std::uint32_t window = 0;
  int m = 1;
};

struct PutCase {
  const char* Name;
  QRect Area;
  bool InRequest;
};

// Each area over a whole picture shown before it, put at once after it: the area shows the new
// picture, magnified, and nothing around it changes.
TEST_F(X11PresenterTest, AnAreaShowsExactlyWhereItWasPutWhicheverWayItGoes) {
  const std::vector<PutCase> cases = {
      {"a strip a few pixels wide", QRect(150, 20, 3, 200), true},
      {"the first pixel", QRect(0, 0, 1, 1), true},
      {"the last pixel", QRect(kWidth - 1, kHeight - 1, 1, 1), true},
      {"a row across the picture", QRect(0, 100, kWidth, 1), true},
      {"the right edge", QRect(kWidth - 2, 0, 2, kHeight), true},
      {"the whole picture", QRect(0, 0, kWidth, kHeight), false},
      {"most of the picture", QRect(5, 7, 300, 240), false},
  };
  std::uint32_t seed = 1;
  for (const PutCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<std::uint32_t> before = Picture(seed++);
    const std::vector<std::uint32_t> after = Picture(seed++);
    Put(before, QRect(0, 0, kWidth, kHeight), false);
    Put(after, c.Area, c.InRequest);
    EXPECT_TRUE(Shows(With(before, after, c.Area)));
  }
}

// The largest area sent in the request and one row more, which goes through shared memory.
TEST_F(X11PresenterTest, AreasUpToTheLimitGoInTheRequestAndLargerOnesThroughSharedMemory) {
  constexpr int kStripWidth = 128;
  const std::size_t rowBytes = static_cast<std::size_t>(kStripWidth) * m * m * 4;
  const int rows = static_cast<int>(presenter->InlineLimitBytes() / rowBytes);
  ASSERT_GE(rows, 1);
  ASSERT_LT(rows, kHeight);
  const std::vector<std::uint32_t> background = Picture(10);
  Put(background, QRect(0, 0, kWidth, kHeight), false);
  const std::vector<std::uint32_t> fits = Picture(11);
  const QRect atTheLimit(100, 3, kStripWidth, rows);
  Put(fits, atTheLimit, true);
  EXPECT_TRUE(Shows(With(background, fits, atTheLimit)));
  const std::vector<std::uint32_t> larger = Picture(12);
  const QRect pastTheLimit(90, 5, kStripWidth, rows + 1);
  Put(larger, pastTheLimit, false);
  EXPECT_TRUE(Shows(With(With(background, fits, atTheLimit), larger, pastTheLimit)));
}

// Puts of both kinds over the same place, made with no read or event between them, land in the
// order they were made: the later one shows.
TEST_F(X11PresenterTest, PutsOfBothKindsLandInTheOrderTheyWereMade) {
  const QRect whole(0, 0, kWidth, kHeight);
  const QRect strip(40, 10, 4, 230);
  std::uint32_t seed = 20;
  for (const bool smallLast : {true, false, true, true, false, false}) {
    SCOPED_TRACE(smallLast ? "the small put last" : "the large put last");
    const std::vector<std::uint32_t> large = Picture(seed++);
    const std::vector<std::uint32_t> small = Picture(seed++);
    if (smallLast) {
      Put(large, whole, false);
      Put(small, strip, true);
      EXPECT_TRUE(Shows(With(large, small, strip)));
    } else {
      Put(small, strip, true);
      Put(large, whole, false);
      EXPECT_TRUE(Shows(large));
    }
  }
}

}  // namespace
