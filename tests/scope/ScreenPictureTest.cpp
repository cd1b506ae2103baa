// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/ScreenPicture.h"
#include "tests/scope/GuardedPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace scope;

namespace {

using Pixel = std::pair<int, int>;  // x, y
using PixelSet = std::set<Pixel>;

// Has a zero high byte because ColorAt returns colours without one, and differs from the black of
// a new picture, so painted pixels can be found by colour alone.
constexpr std::uint32_t kInk = 0x00336699;
constexpr std::uint32_t kBlack = 0x00000000;

// Looks inside the picture alone, so a write outside it cannot show up here; the test with extreme
// coordinates checks its guards for that.
PixelSet PixelsOf(const ScreenPicture& picture, std::uint32_t color) {
  PixelSet found;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (picture.ColorAt(x, y) == color) found.insert({x, y});
    }
  }
  return found;
}

/// The smallest area holding every pixel of the set; none for an empty set.
PictureArea BoundsOf(const PixelSet& pixels) {
  PictureArea bounds = PictureArea::None();
  for (const auto& [x, y] : pixels) bounds.Add({x, y, x, y});
  return bounds;
}

// Two empty areas are equal whatever their edges hold, and an empty one does not equal one with
// pixels.
bool SameArea(const PictureArea& a, const PictureArea& b) {
  if (a.Empty() || b.Empty()) return a.Empty() == b.Empty();
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

PixelSet Box(int left, int top, int right, int bottom) {
  PixelSet box;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) box.insert({x, y});
  }
  return box;
}

std::unique_ptr<ScreenPicture> PictureWithInk() {
  auto picture = std::make_unique<ScreenPicture>();
  picture->SetBrushColor(kInk);
  picture->SetPenColor(kInk);
  return picture;
}

// Starts from a new picture on each call, so the results of two calls can be compared as sets
// without one line's pixels showing in the other.
PixelSet DrawLine(int x0, int y0, int x1, int y1) {
  auto picture = PictureWithInk();
  picture->MoveTo(x0, y0);
  picture->LineTo(x1, y1);
  return PixelsOf(*picture, kInk);
}

TEST(ScreenPictureColors, NewPictureIsOpaqueBlack) {
  ScreenPicture picture;
  const std::uint32_t* bits = picture.Bits();
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) ASSERT_EQ(bits[i], 0xFF000000u) << i;
  EXPECT_EQ(picture.ColorAt(kScreenWidth - 1, kScreenHeight - 1), kBlack);
}

TEST(ScreenPictureColors, ColoursGoInAsBgrAndAreStoredAsOpaqueRgb) {
  ScreenPicture picture;
  picture.SetBrushColor(0x00332211);  // red 0x11, green 0x22, blue 0x33
  picture.FillRect(0, 0, 1, 1);
  picture.SetPenColor(0xFF0000FF);  // the high byte is not painted
  picture.MoveTo(1, 0);
  // LineTo leaves out its end point, so this paints the one pixel (1, 0), which is Bits()[1].
  picture.LineTo(2, 0);

  EXPECT_EQ(picture.Bits()[0], 0xFF112233u);
  EXPECT_EQ(picture.ColorAt(0, 0), 0x00332211u);
  EXPECT_EQ(picture.Bits()[1], 0xFFFF0000u);
  EXPECT_EQ(picture.ColorAt(1, 0), 0x000000FFu);
  EXPECT_EQ(ScreenPicture::BytesPerLine(), kScreenWidth * 4);
}

struct FillCase {
  const char* name;
  int left, top, right, bottom;
  int expectLeft, expectTop, expectRight, expectBottom;  // the filled box, edges excluded
};

class FillRectTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillRectTest, FillsExactlyTheClippedBoxWithoutRightAndBottomEdges) {
  const FillCase& c = GetParam();
  auto picture = PictureWithInk();
  picture->FillRect(c.left, c.top, c.right, c.bottom);
  EXPECT_EQ(PixelsOf(*picture, kInk),
            Box(c.expectLeft, c.expectTop, c.expectRight, c.expectBottom));
}

// What a redraw must look at again: exactly around what was painted, nothing when nothing was.
TEST_P(FillRectTest, MarksExactlyThePaintedBoxAsDrawn) {
  const FillCase& c = GetParam();
  auto picture = PictureWithInk();
  // MarkShown empties the dirty area, so that what Dirty returns below comes from this FillRect
  // and not from anything the new picture already counted as drawn.
  picture->MarkShown();
  picture->FillRect(c.left, c.top, c.right, c.bottom);
  EXPECT_TRUE(SameArea(picture->Dirty(), BoundsOf(PixelsOf(*picture, kInk))));
}

// ClippedBottomRight keeps columns 300 to 311 and rows 240 to 250. In HugeCoordinates, right minus
// left is 2^32 - 1, too much for an int, so clipping has to come before any width is computed.
// Inverted boxes paint nothing; their corners are not swapped.
INSTANTIATE_TEST_SUITE_P(
    Rects, FillRectTest,
    ::testing::Values(FillCase{"Inside", 10, 20, 13, 22, 10, 20, 13, 22},
                      FillCase{"OnePixel", 5, 6, 6, 7, 5, 6, 6, 7},
                      FillCase{"WholePicture", 0, 0, 312, 251, 0, 0, 312, 251},
                      FillCase{"ClippedTopLeft", -5, -7, 3, 2, 0, 0, 3, 2},
                      FillCase{"ClippedBottomRight", 300, 240, 1000, 1000, 300, 240, 312, 251},
                      FillCase{"HugeCoordinates", INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 312,
                               251},
                      FillCase{"ZeroWidth", 5, 5, 5, 9, 0, 0, 0, 0},
                      FillCase{"ZeroHeight", 5, 5, 9, 5, 0, 0, 0, 0},
                      FillCase{"Inverted", 9, 9, 5, 5, 0, 0, 0, 0},
                      FillCase{"RightOfPicture", 312, 0, 400, 10, 0, 0, 0, 0},
                      FillCase{"AbovePicture", 0, -20, 10, 0, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

struct LineCase {
  const char* name;
  int x0, y0, x1, y1;
  std::vector<Pixel> expected;
};

class StraightLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(StraightLineTest, PaintsFromTheStartUpToButNotIncludingTheEndPoint) {
  const LineCase& c = GetParam();
  EXPECT_EQ(DrawLine(c.x0, c.y0, c.x1, c.y1), PixelSet(c.expected.begin(), c.expected.end()));
}

TEST_P(StraightLineTest, MarksExactlyThePaintedPixelsAsDrawn) {
  const LineCase& c = GetParam();
  auto picture = PictureWithInk();
  picture->MoveTo(c.x0, c.y0);
  // Comes after MoveTo, so Dirty holds what LineTo alone adds. ToItself and the lines off the
  // picture must leave it empty.
  picture->MarkShown();
  picture->LineTo(c.x1, c.y1);
  EXPECT_TRUE(SameArea(picture->Dirty(), BoundsOf(PixelsOf(*picture, kInk))));
}

// Direction matters, as the start is painted and the end is not: Rightwards covers columns 5 to 9,
// Leftwards 10 to 6. EndsJustOutside still reaches column 311, because the point left out is 312.
INSTANTIATE_TEST_SUITE_P(
    Lines, StraightLineTest,
    ::testing::Values(LineCase{"Rightwards", 5, 5, 10, 5, {{5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}}},
                      LineCase{"Leftwards", 10, 5, 5, 5, {{10, 5}, {9, 5}, {8, 5}, {7, 5}, {6, 5}}},
                      LineCase{"Downwards", 3, 0, 3, 4, {{3, 0}, {3, 1}, {3, 2}, {3, 3}}},
                      LineCase{"Upwards", 3, 4, 3, 0, {{3, 4}, {3, 3}, {3, 2}, {3, 1}}},
                      LineCase{"Diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
                      LineCase{"AntiDiagonal", 10, 0, 7, 3, {{10, 0}, {9, 1}, {8, 2}}},
                      LineCase{"OneStep", 7, 7, 8, 7, {{7, 7}}},
                      LineCase{"ToItself", 7, 7, 7, 7, {}},
                      LineCase{"EntirelyLeft", -50, -10, -5, 300, {}},
                      LineCase{"EntirelyBelow", 0, 251, 311, 400, {}},
                      LineCase{"EndsJustOutside", 309, 0, 312, 0, {{309, 0}, {310, 0}, {311, 0}}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(ScreenPictureLines, ARowCrossingThePictureCoversEveryColumn) {
  EXPECT_EQ(DrawLine(-1000, 125, 5000, 125), Box(0, 125, kScreenWidth, 126));
  EXPECT_EQ(DrawLine(100, -1000, 100, 5000), Box(100, 0, 101, kScreenHeight));
  EXPECT_EQ(DrawLine(100, 5000, 100, -1000), Box(100, 0, 101, kScreenHeight));
}

TEST(ScreenPictureLines, TheEndPointBecomesTheCurrentPosition) {
  auto picture = PictureWithInk();
  picture->MoveTo(5, 5);
  picture->LineTo(8, 5);
  picture->LineTo(8, 7);
  // The corner (8, 5) is left out by the first line and painted as the start of the second; (8, 7)
  // stays unpainted.
  EXPECT_EQ(PixelsOf(*picture, kInk), (PixelSet{{5, 5}, {6, 5}, {7, 5}, {8, 5}, {8, 6}}));
}

// Any one-pixel line will do, as long as it takes one pixel per step along its longer axis and
// stays within half a pixel of the ideal line.
TEST(ScreenPictureLines, SlantedLinesTakeOnePixelPerStepNearTheIdealLine) {
  // All ends lie inside the picture, so clipping removes nothing and the pixel count can be exact.
  // The first four entries are two lines, drawn both ways.
  const int ends[][4] = {{10, 10, 50, 23},  {50, 23, 10, 10},    {10, 200, 17, 20},
                         {17, 20, 10, 200}, {0, 250, 311, 0},    {300, 5, 3, 240},
                         {20, 20, 23, 120}, {155, 125, 156, 124}};
  for (const auto& e : ends) {
    const int x0 = e[0], y0 = e[1], x1 = e[2], y1 = e[3];
    SCOPED_TRACE(testing::Message() << "(" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ")");
    const int dx = x1 - x0, dy = y1 - y0;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int steps = xMajor ? std::abs(dx) : std::abs(dy);

    const PixelSet painted = DrawLine(x0, y0, x1, y1);

    ASSERT_EQ(static_cast<int>(painted.size()), steps);
    std::set<int> majorSeen;
    for (const auto& [x, y] : painted) {
      // Steps from the start along the longer axis, made positive for lines running left or up: 0
      // at the start, steps - 1 at the last painted pixel.
      const int t = xMajor ? (x - x0) * (dx > 0 ? 1 : -1) : (y - y0) * (dy > 0 ? 1 : -1);
      EXPECT_GE(t, 0);
      EXPECT_LT(t, steps) << "the end point is painted";
      majorSeen.insert(t);
      // Distance along the minor axis from the ideal point, scaled by 2 * steps.
      const long ideal2 = xMajor ? 2L * y0 * steps + 2L * t * dy : 2L * x0 * steps + 2L * t * dx;
      const long actual2 = 2L * (xMajor ? y : x) * steps;
      // Both distances are multiplied by 2 * steps to stay in whole numbers, which makes half a
      // pixel equal to `steps`. On (10,10)-(50,23), step 20 has the ideal y 16.5, so ideal2 is
      // 1320; rows 16 and 17 give 1280 and 1360, both 40 off and both accepted.
      EXPECT_LE(std::labs(actual2 - ideal2), steps) << "pixel " << x << "," << y;
    }
    // With as many pixels as steps, seeing all the steps means that no step has two pixels or
    // none.
    EXPECT_EQ(static_cast<int>(majorSeen.size()), steps);
  }
}

// A start far outside must give exactly the pixels the same line gives from a point on it inside
// the picture: clipping may skip steps but must not shift the line.
TEST(ScreenPictureLines, ClippingAFarStartDoesNotShiftTheLine) {
  struct Pair {
    int farX0, farY0, nearX0, nearY0, x1, y1;
  };
  // Both starts lie exactly on the same line. From (100, -3000) to (110, 5000) x grows by 1 every
  // 800 rows, so y -600 gives x 103. Some near starts are themselves outside the picture, such as
  // (-6, 54). In the last pair the far line's deltas are 2^32 - 1, beyond the range of int.
  const Pair pairs[] = {
      {-2000000, -1000000, 0, 0, 300, 150},        // shallow, from the top left
      {-2000000, 1000250, 0, 250, 300, 100},       // shallow, from the bottom left
      {100, -3000, 103, -600, 110, 5000},          // steep, both ends outside
      {2000300, 1000150, 312, 156, -2, -1},        // reversed, leaving at the top left
      {-600000, 400050, -6, 54, 306, -154},        // 3:-2 slope through the middle
      {INT_MIN, INT_MIN, 0, 0, INT_MAX, INT_MAX},  // the widest possible diagonal
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(testing::Message() << "far start " << p.farX0 << "," << p.farY0);
    const PixelSet far = DrawLine(p.farX0, p.farY0, p.x1, p.y1);
    // Two empty sets would compare equal, so a line clipped away altogether has to fail here.
    EXPECT_FALSE(far.empty());
    EXPECT_EQ(far, DrawLine(p.nearX0, p.nearY0, p.x1, p.y1));
  }
}

TEST(ScreenPictureLines, ExtremeCoordinatesNeverWriteOutsideThePicture) {
  auto g = std::make_unique<GuardedPicture>();

  g->picture.SetPenColor(kInk);
  g->picture.SetBrushColor(kInk);
  const int points[][2] = {
      {INT_MIN, 5}, {INT_MAX, 7},  {INT_MAX, INT_MIN}, {0, INT_MAX},       {-1, -1},
      {312, 251},   {-1000, 5000}, {5000, -1000},      {INT_MIN, INT_MIN}, {311, INT_MAX},
      {311, 250},   {312, 250},    {INT_MAX, 250},     {-1, INT_MIN},      {0, -1}};
  g->picture.MoveTo(155, 125);
  // The points form one chain: each line starts where the one before ended, so lines also run from
  // one extreme to the other, such as from INT_MIN to INT_MAX in x.
  for (const auto& p : points) g->picture.LineTo(p[0], p[1]);
  g->picture.FillRect(-1, -1, 313, 252);

  ASSERT_TRUE(g->GuardsIntact());
  EXPECT_EQ(PixelsOf(g->picture, kInk).size(), std::size_t{kScreenWidth * kScreenHeight});
}

TEST(ScreenPictureLines, AnyPointReadOutsideThePictureIsBlank) {
  ScreenPicture picture;
  EXPECT_EQ(picture.ColorAt(-1, 0), 0u);
  EXPECT_EQ(picture.ColorAt(kScreenWidth, 0), 0u);
  EXPECT_EQ(picture.ColorAt(0, kScreenHeight), 0u);
}

// ---- the base a redraw starts from --------------------------------------------------------------

/// A base picture: a background, a frame of lines and a pen left somewhere.
std::unique_ptr<ScreenPicture> Base(std::uint32_t background) {
  auto base = std::make_unique<ScreenPicture>();
  base->SetBrushColor(background);
  base->FillRect(0, 0, kScreenWidth, kScreenHeight);
  base->SetPenColor(kInk);
  base->MoveTo(0, 0);
  base->LineTo(311, 250);
  base->MoveTo(10, 240);
  // Leaves the pen at (300, 240) with kInk as its colour, the state that a restored picture has to
  // go on from.
  base->LineTo(300, 240);
  return base;
}

bool SamePixels(const ScreenPicture& a, const ScreenPicture& b) {
  return std::equal(a.Bits(), a.Bits() + kScreenWidth * kScreenHeight, b.Bits());
}

TEST(ScreenPictureBase, RestoringItUndoesWhatWasDrawnSinceAndItsDrawingState) {
  const auto base = Base(0x00400000);
  auto picture = std::make_unique<ScreenPicture>();
  picture->RestoreBase(*base, 7);
  ASSERT_TRUE(SamePixels(*picture, *base));
  // Each round draws in other places under the same key, so anything a restore missed would show
  // in the comparison with the base.
  for (int round = 0; round < 3; ++round) {
    picture->SetPenColor(0x0000FFFF);
    picture->MoveTo(5 + round, 200);
    picture->LineTo(250, 20 + round * 40);
    picture->SetBrushColor(0x00FFFFFF);
    picture->FillRect(100, 100 + round, 120, 130);
    picture->RestoreBase(*base, 7);
    EXPECT_TRUE(SamePixels(*picture, *base)) << "round " << round;
  }
  // The copy carries the base's pen position and colour along with its pixels. The same LineTo on
  // both pictures matches if RestoreBase took over that state too.
  auto drawnOnBase = std::make_unique<ScreenPicture>(*base);
  picture->LineTo(40, 3);  // goes on from the base's pen, in its colour
  drawnOnBase->LineTo(40, 3);
  EXPECT_TRUE(SamePixels(*picture, *drawnOnBase));
}

TEST(ScreenPictureBase, AnotherKeyOrACopyTakesTheWholeBase) {
  const auto first = Base(0x00400000);
  const auto second = Base(0x00004000);
  auto picture = std::make_unique<ScreenPicture>();
  picture->RestoreBase(*first, 1);
  picture->RestoreBase(*second, 2);
  EXPECT_TRUE(SamePixels(*picture, *second));

  // A copy brings its pixels from elsewhere: all of it counts as drawn.
  *picture = *first;
  EXPECT_TRUE(SameArea(picture->Dirty(), PictureArea::Whole()));
  picture->MarkShown();
  // Key 2 was the last one restored before the assignment, yet the pixels are now those of
  // `first`. The assignment must therefore make the picture forget that key, or this restore could
  // take them for the second base and leave them. MarkShown just before makes the full dirty area
  // below a result of this restore.
  picture->RestoreBase(*second, 2);
  EXPECT_TRUE(SamePixels(*picture, *second));
  EXPECT_TRUE(SameArea(picture->Dirty(), PictureArea::Whole()));
}

TEST(ScreenPictureBase, ADrawingWithinAnAreaGivesTheWholeDrawingThereAndLeavesTheRest) {
  // Lines of every slope, from inside, from far outside and across; fills half in and out.
  const auto base = Base(0x00400000);
  // `round` shifts the starts, some of the ends and the fill, so rounds 0 and 1 differ. The
  // remainders minus 40 let x run from -40 to 359 and y from -40 to 299, past all four borders.
  const auto draw = [](ScreenPicture& picture, int round) {
    picture.SetPenColor(0x0000FFFF);
    for (int i = 0; i < 40; ++i) {
      const int x0 = (i * 37 + round * 11) % 400 - 40;
      const int y0 = (i * 53 + round * 7) % 340 - 40;
      picture.MoveTo(x0, y0);
      picture.LineTo((i * 91 + 13) % 400 - 40, (i * 29 + round * 5) % 340 - 40);
      picture.LineTo(i * 8, 250 - i * 6);
    }
    picture.SetBrushColor(0x00FFFFFF);
    picture.FillRect(90, 40 + round, 140, 300);
  };
  // Areas include their right and bottom edges, hence the - 1. The second is a single column, the
  // third 3 by 3 pixels at the right border.
  const PictureArea areas[] = {{100, 0, 130, kScreenHeight - 1},
                               {0, 0, 0, kScreenHeight - 1},
                               {kScreenWidth - 3, 10, kScreenWidth - 1, 12},
                               {20, 100, 200, 180}};
  for (const PictureArea& area : areas) {
    SCOPED_TRACE(std::to_string(area.Left) + "," + std::to_string(area.Top));
    auto whole = std::make_unique<ScreenPicture>();
    whole->RestoreBase(*base, 3);
    draw(*whole, 1);
    auto within = std::make_unique<ScreenPicture>();
    within->RestoreBase(*base, 3);
    draw(*within, 0);  // what the area's redraw replaces
    const auto before = std::make_unique<ScreenPicture>(*within);
    within->MarkShown();
    // From here to EndClip painting is confined to the area, so the complete drawing can be
    // repeated without working out which parts touch it.
    within->RestoreBaseWithin(*base, 3, area);
    draw(*within, 1);
    within->EndClip();
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const bool inside = x >= area.Left && x <= area.Right && y >= area.Top && y <= area.Bottom;
        ASSERT_EQ(within->ColorAt(x, y), (inside ? *whole : *before).ColorAt(x, y))
            << x << "," << y;
      }
    }
    const PictureArea dirty = within->Dirty();
    EXPECT_TRUE(dirty.Left >= area.Left && dirty.Right <= area.Right && dirty.Top >= area.Top &&
                dirty.Bottom <= area.Bottom);
    // What was drawn outside the area before is still to be restored by the next whole restore.
    within->RestoreBase(*base, 3);
    // Outside the area the pixels still come from round 0 and were already marked as shown. What
    // differs from the base must hence be remembered apart from the dirty area, or this restore
    // under the same key would leave them.
    EXPECT_TRUE(SamePixels(*within, *base));
  }
}

}  // namespace
