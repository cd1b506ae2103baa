// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/OverlayRenderer.h"

#include <algorithm>
#include <cstdlib>

#include "scope/BitmapFont.h"

namespace scope {

namespace {

constexpr int kMargin = 1;                           ///< the outline around the texts
constexpr int kStripHeight = kCellHeight + kMargin;  ///< glyph rows and their outline
constexpr int kChannelColumns = 14;                  ///< "CH1 13.3mV AC" and a blank
constexpr int kMarkHalfHeight = 3;
constexpr int kMarkWidth = 4;
/// Texts end this far from the right edge: the trigger mark's columns and a gap, so that the mark
/// never touches a text at any level.
constexpr int kRightOfTexts = kMarkWidth + 2;
constexpr std::string_view kMagnifiedNote = "x5 Mag.: the part shown";
/// "CH1 " before a channel's first measurement line, blanks before the others.
constexpr int kLabelColumns = 4;
constexpr int kBlockColumns = kLabelColumns + kMeasurementColumns;
constexpr std::string_view kChannelLabels[] = {"CH1", "CH2"};
constexpr int kLeastContrast = 96;  ///< of luma, 0..255
constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr std::uint32_t kBlack = 0x00000000;

int Luma(std::uint32_t color) {
  // 0x00BBGGRR
  const int red = static_cast<int>(color & 0xFF);
  const int green = static_cast<int>(color >> 8 & 0xFF);
  const int blue = static_cast<int>(color >> 16 & 0xFF);
  return (299 * red + 587 * green + 114 * blue) / 1000;
}

int RightAligned(std::size_t length) {
  return kScreenWidth - kRightOfTexts - TextWidth(length) + 1;  // the last cell's blank column
}

int MeasurementRows(const MeasurementBlock& block) {
  const int extra = std::clamp(block.ExtraLines, 0, MeasurementBlock::kMostExtraLines);
  return block.Channels * (kMeasurementLines + extra) + (block.Magnified ? 1 : 0) +
         (block.Tag.Size() > 0 ? 1 : 0);
}

}  // namespace

std::uint32_t ReadableTextColor(std::uint32_t screen, std::uint32_t preferred) {
  if (std::abs(Luma(preferred) - Luma(screen)) >= kLeastContrast) return preferred;
  return Luma(screen) < 128 ? kWhite : kBlack;
}

ScreenArea TopStrip() {
  return {0, 0, kScreenWidth, kStripHeight};
}

ScreenArea BottomStrip() {
  return {0, kScreenHeight - kStripHeight, kScreenWidth, kScreenHeight};
}

ScreenArea TriggerMarkArea(int trigLevelPosition) {
  return {kScreenWidth - kMarkWidth, trigLevelPosition - kMarkHalfHeight, kScreenWidth,
          trigLevelPosition + kMarkHalfHeight + 1};
}

ScreenArea MeasurementArea(int rows, bool belowTopStrip) {
  // The texts' cells, with their one-pixel outline around them.
  const int top = belowTopStrip ? kStripHeight : 0;
  return {RightAligned(kBlockColumns) - kMargin, top, kScreenWidth - kRightOfTexts + kMargin,
          top + 2 * kMargin + rows * kCellHeight};
}

void RenderReadouts(ScreenPicture& picture, const ReadoutTexts& texts, int trigLevelPosition,
                    int trigSourceIndex, const OverlayColors& colors) {
  // Outlined rather than on a band of background: a trace clipped at an edge runs in these rows.
  const std::uint32_t outline = colors.Screen;
  const int topText = TopStrip().Top + kMargin;
  DrawOutlinedText(picture, kMargin, topText, texts.Ch1.View(), colors.CH1Pen, outline);
  DrawOutlinedText(picture, kMargin + TextWidth(kChannelColumns), topText, texts.Ch2.View(),
                   colors.CH2Pen, outline);
  DrawOutlinedText(picture, RightAligned(texts.Trigger.Size()), topText, texts.Trigger.View(),
                   colors.Text, outline);

  const int bottomText = BottomStrip().Top + kMargin;
  DrawOutlinedText(picture, kMargin, bottomText, texts.Time.View(), colors.Text, outline);
  DrawOutlinedText(picture, RightAligned(texts.Line.Size()), bottomText, texts.Line.View(),
                   colors.Text, outline);

  // A small triangle pointing into the screen at the trigger level's row; the source bit of the
  // control frame is set for any index but 0.
  picture.SetBrushColor(trigSourceIndex == 0 ? colors.CH1Pen : colors.CH2Pen);
  for (int dy = -kMarkHalfHeight; dy <= kMarkHalfHeight; ++dy) {
    const int y = trigLevelPosition + dy;
    picture.FillRect(kScreenWidth - kMarkWidth + std::abs(dy), y, kScreenWidth, y + 1);
  }
}

void RenderMeasurements(ScreenPicture& picture, const MeasurementBlock& block, bool belowTopStrip,
                        std::uint32_t screen) {
  if (block.Channels <= 0) return;
  // No patch of background: outlined texts hide no more of the traces than their outline.
  const ScreenArea area = MeasurementArea(MeasurementRows(block), belowTopStrip);
  const int left = area.Left + kMargin;
  int y = area.Top + kMargin;
  if (block.Magnified) {
    DrawOutlinedText(picture, RightAligned(kMagnifiedNote.size()), y, kMagnifiedNote, block.Note,
                     screen);
    y += kCellHeight;
  }
  if (block.Tag.Size() > 0) {
    DrawOutlinedText(picture, RightAligned(block.Tag.Size()), y, block.Tag.View(), block.Note,
                     screen);
    y += kCellHeight;
  }
  const int extra = std::clamp(block.ExtraLines, 0, MeasurementBlock::kMostExtraLines);
  for (int channel = 0; channel < block.Channels && channel < 2; ++channel) {
    // The colour alone does not say which channel is which: two pens may look alike.
    const int number = block.ChannelNumbers[channel];
    if (number == 1 || number == 2) {
      DrawOutlinedText(picture, left, y, kChannelLabels[number - 1], block.Colors[channel], screen);
    }
    for (const FixedText& line : block.Lines[channel]) {
      DrawOutlinedText(picture, left + TextWidth(kLabelColumns), y, line.View(),
                       block.Colors[channel], screen);
      y += kCellHeight;
    }
    for (int line = 0; line < extra; ++line) {
      DrawOutlinedText(picture, left + TextWidth(kLabelColumns), y,
                       block.Extra[channel][line].View(), block.Colors[channel], screen);
      y += kCellHeight;
    }
  }
}

bool MeasurementBlock::operator==(const MeasurementBlock& other) const {
  if (Channels != other.Channels || Magnified != other.Magnified || Note != other.Note)
    return false;
  if (ExtraLines != other.ExtraLines || Tag.View() != other.Tag.View()) return false;
  for (int channel = 0; channel < Channels && channel < 2; ++channel) {
    if (Colors[channel] != other.Colors[channel] ||
        ChannelNumbers[channel] != other.ChannelNumbers[channel]) {
      return false;
    }
    for (int line = 0; line < kMeasurementLines; ++line) {
      if (Lines[channel][line].View() != other.Lines[channel][line].View()) return false;
    }
    for (int line = 0; line < ExtraLines && line < kMostExtraLines; ++line) {
      if (Extra[channel][line].View() != other.Extra[channel][line].View()) return false;
    }
  }
  return true;
}

namespace {

constexpr std::uint32_t kBlackPixel = 0xFF000000u;  ///< as the picture keeps its pixels
constexpr std::uint32_t kWhiteColor = 0x00FFFFFF;   ///< 0x00BBGGRR

/// A pixel as the picture keeps it (0xFFRRGGBB) in the 0x00BBGGRR form colours come in.
std::uint32_t ColorOf(std::uint32_t pixel) {
  return (pixel & 0xFFu) << 16 | (pixel & 0xFF00u) | (pixel >> 16 & 0xFFu);
}

/// Paints the area drawn on since the picture was last marked shown in one colour again.
void Wipe(ScreenPicture& picture, std::uint32_t color) {
  const PictureArea drawn = picture.Dirty();
  if (!drawn.Empty()) {
    picture.SetBrushColor(color);
    picture.FillRect(drawn.Left, drawn.Top, drawn.Right + 1, drawn.Bottom + 1);
  }
  picture.MarkShown();
}

}  // namespace

OverlayLayer::OverlayLayer()
    : scratch_(std::make_unique<Scratch>()),
      rectangles_(std::make_unique<Rectangle[]>(kCapacity)) {}

OverlayLayer::~OverlayLayer() = default;

void OverlayLayer::Begin() {
  fresh_ = true;
  // Only where the last drawing went: the rest is black and white still.
  Wipe(scratch_->OverBlack, ColorOf(kBlackPixel));
  Wipe(scratch_->OverWhite, kWhiteColor);
}

namespace {

/// The rectangles of one kind that reach the row being read, left to right, and those of the
/// row before it: a run on this row that has the columns and colour of one above makes that one a
/// row taller.
struct OpenRectangles {
  int Above[kScreenWidth];
  int AboveCount = 0;
  int Here[kScreenWidth];
  int HereCount = 0;
  int Next = 0;  ///< the first one above not left of the run

  void NextRow() {
    std::copy_n(Here, HereCount, Above);
    AboveCount = HereCount;
    HereCount = 0;
    Next = 0;
  }
};

}  // namespace

void OverlayLayer::End() {
  made_ = true;
  complete_ = true;
  unders_ = 0;
  overs_ = 0;
  PictureArea area = scratch_->OverBlack.Dirty();
  area.Add(scratch_->OverWhite.Dirty());
  if (area.Empty()) return;
  // Each row's stretches of drawn pixels are painted whole in the colour of their first pixel
  // (a text's outline, mostly), then the runs of other colours in them (its glyphs) over that:
  // fewer rectangles than a rectangle per run of one colour.
  OpenRectangles under;
  OpenRectangles over;
  const auto add = [&](OpenRectangles& open, bool isUnder, int y, int left, int right,
                       std::uint32_t color) {
    const auto at = [&](int index) -> Rectangle& {
      return isUnder ? rectangles_[index] : rectangles_[kCapacity - 1 - index];
    };
    while (open.Next < open.AboveCount && at(open.Above[open.Next]).Left < left) ++open.Next;
    if (open.Next < open.AboveCount) {
      Rectangle& above = at(open.Above[open.Next]);
      if (above.Left == left && above.Right == right && above.Color == color) {
        above.Bottom = static_cast<std::int16_t>(y + 1);
        open.Here[open.HereCount++] = open.Above[open.Next++];
        return true;
      }
    }
    if (unders_ + overs_ == kCapacity) return false;
    const int index = isUnder ? unders_++ : overs_++;
    at(index) = {static_cast<std::int16_t>(left), static_cast<std::int16_t>(y),
                 static_cast<std::int16_t>(right), static_cast<std::int16_t>(y + 1), color};
    open.Here[open.HereCount++] = index;
    return true;
  };
  const std::uint32_t* black = scratch_->OverBlack.Bits();
  const std::uint32_t* white = scratch_->OverWhite.Bits();
  for (int y = area.Top; y <= area.Bottom; ++y) {
    under.NextRow();
    over.NextRow();
    const std::uint32_t* rowBlack = black + y * kScreenWidth;
    const std::uint32_t* rowWhite = white + y * kScreenWidth;
    const auto drawn = [&](int x) { return rowBlack[x] == rowWhite[x]; };
    for (int x = area.Left; x <= area.Right;) {
      if (!drawn(x)) {
        ++x;
        continue;
      }
      int end = x + 1;
      while (end <= area.Right && drawn(end)) ++end;
      const std::uint32_t first = rowBlack[x];
      if (!add(under, true, y, x, end, ColorOf(first))) {
        complete_ = false;  // drawn straight instead
        return;
      }
      for (int run = x + 1; run < end;) {
        if (rowBlack[run] == first) {
          ++run;
          continue;
        }
        const std::uint32_t pixel = rowBlack[run];
        int runEnd = run + 1;
        while (runEnd < end && rowBlack[runEnd] == pixel) ++runEnd;
        if (!add(over, false, y, run, runEnd, ColorOf(pixel))) {
          complete_ = false;
          return;
        }
        run = runEnd;
      }
      x = end;
    }
  }
}

void OverlayLayer::Paint(ScreenPicture& picture) {
  painted_ = Made();
  if (!painted_) return;
  fresh_ = false;
  // Where the layer still shows from its last painting it is not painted again.
  const PictureArea within = picture.LayerRepaintArea();
  if (within.Empty()) return;
  const int left = within.Left;
  const int top = within.Top;
  const int right = within.Right + 1;
  const int bottom = within.Bottom + 1;
  picture.BeginLayer();
  // The stretches first, then what lies over them; within each kind no two meet.
  std::uint32_t brush = 0;
  bool brushSet = false;
  const auto paint = [&](const Rectangle& r) {
    const int x0 = std::max<int>(r.Left, left);
    const int x1 = std::min<int>(r.Right, right);
    const int y0 = std::max<int>(r.Top, top);
    const int y1 = std::min<int>(r.Bottom, bottom);
    if (x0 >= x1 || y0 >= y1) return;
    if (!brushSet || r.Color != brush) {
      brush = r.Color;
      brushSet = true;
      picture.SetBrushColor(brush);
    }
    picture.FillRect(x0, y0, x1, y1);
  };
  for (int i = 0; i < unders_; ++i) paint(rectangles_[i]);
  for (int i = 0; i < overs_; ++i) paint(rectangles_[kCapacity - 1 - i]);
  picture.EndLayer();
}

}  // namespace scope
