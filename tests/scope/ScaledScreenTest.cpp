// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/ScaledScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scope/ScreenRenderer.h"

using namespace scope;

namespace {

constexpr ScreenColors kColors{0x00400000, 0x00000080, 0x0000FFFF, 0x00FFFF00};
constexpr std::uint32_t kGridPixel = 0xFF800000u;  // kColors.Grid as the buffer holds it

struct LineRun {
  int Start;
  int Length;
};

// The runs of graticule pixels along one device row or column.
std::vector<LineRun> GridRuns(int size, const std::function<std::uint32_t(int)>& pixelAt) {
  std::vector<LineRun> runs;
  for (int i = 0; i < size; ++i) {
    if (pixelAt(i) != kGridPixel) continue;
    if (!runs.empty() && runs.back().Start + runs.back().Length == i) {
      ++runs.back().Length;
    } else {
      runs.push_back({i, 1});
    }
  }
  return runs;
}

// Every run as wide as the graticule's lines, and the steps from one to the next within one
// device pixel of each other.
void ExpectEvenLines(const std::vector<LineRun>& runs, std::size_t count, int lineWidth) {
  ASSERT_EQ(runs.size(), count);
  int minStep = 1 << 30;
  int maxStep = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].Length, lineWidth) << "line " << i << " at " << runs[i].Start;
    if (i == 0) continue;
    const int step = runs[i].Start - runs[i - 1].Start;
    minStep = std::min(minStep, step);
    maxStep = std::max(maxStep, step);
  }
  EXPECT_LE(maxStep - minStep, 1) << "steps from " << minStep << " to " << maxStep;
}

// Device sizes as a window at that scale shows the screen: 312 x 251 times the scale, each edge
// rounded, so the height differs by one with the screen's place in the window.
struct ScaleCase {
  const char* Name;
  double Scale;
  int Width;
  int Height;
};

void PrintTo(const ScaleCase& c, std::ostream* out) {
  *out << c.Name;
}

const ScaleCase kScales[] = {
    {"At125", 1.25, 390, 314}, {"At125OnAnOddRow", 1.25, 390, 313},
    {"At150", 1.5, 468, 376},  {"At150OnAnOddRow", 1.5, 468, 377},
    {"At175", 1.75, 546, 440}, {"At175OnAnOddRow", 1.75, 546, 439},
    {"At250", 2.5, 780, 628},
};

class ScaledScreenTest : public ::testing::TestWithParam<ScaleCase> {
 protected:
  void SetUp() override {
    RenderGrid(*picture, kColors);
    screen.Fit(GetParam().Width, GetParam().Height, GraticuleLineWidth(GetParam().Scale));
    device.assign(static_cast<std::size_t>(screen.Width()) * screen.Height(), 0);
    screen.Draw(*picture, Whole(), device.data(), screen.Width());
  }

  DeviceArea Whole() const { return {0, 0, screen.Width() - 1, screen.Height() - 1}; }
  std::uint32_t At(int x, int y) const {
    return device[static_cast<std::size_t>(y) * screen.Width() + x];
  }
  /// The first device row that shows picture row `row`, the same for columns.
  int RowShowing(int row) const { return screen.DeviceAreaOf({0, row, 0, row}).Top; }
  int ColumnShowing(int column) const { return screen.DeviceAreaOf({column, 0, column, 0}).Left; }
  std::vector<LineRun> RunsAcross(int y) const {
    return GridRuns(screen.Width(), [&](int x) { return At(x, y); });
  }
  std::vector<LineRun> RunsDown(int x) const {
    return GridRuns(screen.Height(), [&](int y) { return At(x, y); });
  }

  std::unique_ptr<ScreenPicture> picture = std::make_unique<ScreenPicture>();
  ScaledScreen screen;
  std::vector<std::uint32_t> device;
};

TEST_P(ScaledScreenTest, DivisionLinesAreEquallyWideAndEvenlySpaced) {
  EXPECT_EQ(screen.LineWidth(), GraticuleLineWidth(GetParam().Scale));
  // Picture row and column 15 cross the division lines of the other direction and nothing else.
  const std::vector<LineRun> down = RunsAcross(RowShowing(15));
  ExpectEvenLines(down, 11, screen.LineWidth());
  const std::vector<LineRun> across = RunsDown(ColumnShowing(15));
  ExpectEvenLines(across, 9, screen.LineWidth());
  // The outer lines lie at the device's edges, as the picture's do.
  EXPECT_EQ(down.front().Start, 0);
  EXPECT_EQ(down.back().Start + down.back().Length, screen.Width());
  EXPECT_EQ(across.front().Start, 0);
  EXPECT_EQ(across.back().Start + across.back().Length, screen.Height());
}

TEST_P(ScaledScreenTest, MinorTicksOnTheAxesAreEquallyWideAndEvenlySpaced) {
  // Picture row 124 and column 154 cross the ticks on the centre row and column, beside the axes.
  ExpectEvenLines(RunsAcross(RowShowing(124)), kTickPlacesAcross + 1, screen.LineWidth());
  ExpectEvenLines(RunsDown(ColumnShowing(154)), kTickPlacesDown + 1, screen.LineWidth());
}

// Traces and texts stay legible: every picture pixel shows, in order, within a picture pixel and
// a half of where a plain stretch would put it.
TEST_P(ScaledScreenTest, EveryPicturePixelShowsNearItsScaledPlace) {
  const auto check = [](int size, int pictureSize, const std::function<int(int)>& source) {
    const double scale = static_cast<double>(size) / pictureSize;
    std::vector<int> shown(static_cast<std::size_t>(pictureSize), 0);
    for (int d = 0; d < size; ++d) {
      const int p = source(d);
      ASSERT_GE(p, 0);
      ASSERT_LT(p, pictureSize);
      if (d > 0) {
        EXPECT_GE(p, source(d - 1)) << "device pixel " << d;
      }
      EXPECT_LE(std::abs((d + 0.5) / scale - (p + 0.5)), 1.5) << "device pixel " << d;
      ++shown[static_cast<std::size_t>(p)];
    }
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 0), 0);
  };
  check(screen.Width(), kScreenWidth, [&](int x) { return screen.SourceColumn(x); });
  check(screen.Height(), kScreenHeight, [&](int y) { return screen.SourceRow(y); });
}

TEST_P(ScaledScreenTest, AreasOfThePictureAndOfTheDeviceCorrespond) {
  const PictureArea areas[] = {{0, 0, 0, 0},       {155, 125, 155, 125}, {30, 60, 32, 63},
                               {100, 0, 200, 250}, {311, 250, 311, 250}, PictureArea::Whole()};
  for (const PictureArea& area : areas) {
    const DeviceArea shown = screen.DeviceAreaOf(area);
    // Exactly the device pixels that show a pixel of the area.
    for (int x = 0; x < screen.Width(); ++x) {
      const int p = screen.SourceColumn(x);
      EXPECT_EQ(x >= shown.Left && x <= shown.Right, p >= area.Left && p <= area.Right) << x;
    }
    for (int y = 0; y < screen.Height(); ++y) {
      const int p = screen.SourceRow(y);
      EXPECT_EQ(y >= shown.Top && y <= shown.Bottom, p >= area.Top && p <= area.Bottom) << y;
    }
    const PictureArea back = screen.PictureWithin(shown);
    EXPECT_EQ(back.Left, area.Left);
    EXPECT_EQ(back.Top, area.Top);
    EXPECT_EQ(back.Right, area.Right);
    EXPECT_EQ(back.Bottom, area.Bottom);
  }
  // A device area that cuts through a picture pixel leaves that pixel out.
  const DeviceArea pixel = screen.DeviceAreaOf({155, 125, 155, 125});
  const PictureArea cut =
      screen.PictureWithin({pixel.Left + 1, pixel.Top, pixel.Right + 40, pixel.Bottom});
  EXPECT_EQ(cut.Left, 156);
  EXPECT_TRUE(screen.PictureWithin({pixel.Left + 1, pixel.Top, pixel.Right, pixel.Bottom}).Empty());
}

TEST_P(ScaledScreenTest, DrawingAnAreaWritesThoseDevicePixelsOnly) {
  constexpr std::uint32_t kUntouched = 0x12345678u;
  std::vector<std::uint32_t> part(device.size(), kUntouched);
  const DeviceArea area{17, 40, 200, 41 + GetParam().Height / 3};
  screen.Draw(*picture, area, part.data(), screen.Width());
  screen.Draw(*picture, {-5, -5, -1, 10}, part.data(), screen.Width());  // wholly outside
  for (int y = 0; y < screen.Height(); ++y) {
    for (int x = 0; x < screen.Width(); ++x) {
      const bool inside = x >= area.Left && x <= area.Right && y >= area.Top && y <= area.Bottom;
      ASSERT_EQ(part[static_cast<std::size_t>(y) * screen.Width() + x],
                inside ? At(x, y) : kUntouched)
          << x << ", " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledScreenTest, ::testing::ValuesIn(kScales),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ScaledScreen, AtThePicturesOwnSizeEachDevicePixelIsItsPicturePixel) {
  ScaledScreen screen;
  screen.Fit(kScreenWidth, kScreenHeight, 1);
  for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(screen.SourceColumn(x), x);
  for (int y = 0; y < kScreenHeight; ++y) ASSERT_EQ(screen.SourceRow(y), y);
}

TEST(ScaledScreen, DevicesTooSmallOrEmptyStayInsideThePicture) {
  const struct {
    int Width, Height, LineWidth;
  } cases[] = {{0, 0, 1}, {-4, -4, 2}, {1, 1, 3}, {7, 5, 2}, {100, 80, 1}, {468, 377, 50}};
  auto picture = std::make_unique<ScreenPicture>();
  for (const auto& c : cases) {
    ScaledScreen screen;
    screen.Fit(c.Width, c.Height, c.LineWidth);
    EXPECT_EQ(screen.Width(), std::max(c.Width, 0));
    for (int x = 0; x < screen.Width(); ++x) {
      EXPECT_GE(screen.SourceColumn(x), 0);
      EXPECT_LT(screen.SourceColumn(x), kScreenWidth);
    }
    for (int y = 0; y < screen.Height(); ++y) {
      EXPECT_GE(screen.SourceRow(y), 0);
      EXPECT_LT(screen.SourceRow(y), kScreenHeight);
    }
    std::vector<std::uint32_t> device(static_cast<std::size_t>(screen.Width()) * screen.Height());
    screen.Draw(*picture, {0, 0, 1 << 20, 1 << 20}, device.data(), screen.Width());
  }
}

TEST(ScaledScreen, GraticuleLinesAreOnePicturePixelRounded) {
  const struct {
    double Scale;
    int Width;
  } cases[] = {{0.5, 1}, {1.0, 1}, {1.25, 1}, {1.49, 1}, {1.5, 2}, {1.75, 2}, {2.5, 3}};
  for (const auto& c : cases) EXPECT_EQ(GraticuleLineWidth(c.Scale), c.Width) << c.Scale;
}

}  // namespace
