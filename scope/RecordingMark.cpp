// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/RecordingMark.h"

#include <string>

#include "scope/BitmapFont.h"
#include "scope/CornerMark.h"

namespace scope {

namespace {

constexpr std::uint64_t kBytesPerMegabyte = 1'000'000;
constexpr std::uint64_t kMegabytesPerGigabyte = 1000;

void AppendTwoDigits(FixedText& text, std::int64_t value) {
  text.Append(static_cast<char>('0' + value / 10 % 10));
  text.Append(static_cast<char>('0' + value % 10));
}

void AppendNumber(FixedText& text, std::uint64_t value) {
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) text.Append(digits[--n]);
}

}  // namespace

void MakeRecordingMark(FixedText& text, std::int64_t seconds, std::uint64_t bytes) {
  if (seconds < 0) seconds = 0;
  text.Clear();
  text.Append("REC ");
  const std::int64_t hours = seconds / 3600;
  if (hours >= 100) {
    AppendNumber(text, static_cast<std::uint64_t>(hours));
  } else {
    AppendTwoDigits(text, hours);
  }
  text.Append(':');
  AppendTwoDigits(text, seconds / 60 % 60);
  text.Append(':');
  AppendTwoDigits(text, seconds % 60);
  text.Append(' ');
  // Tenths of a megabyte (or hundredths of a gigabyte), cut rather than rounded: the size shown
  // is never more than what is kept.
  const std::uint64_t tenthsOfMb = bytes / (kBytesPerMegabyte / 10);
  if (tenthsOfMb < kMegabytesPerGigabyte * 10) {
    AppendNumber(text, tenthsOfMb / 10);
    text.Append('.');
    AppendNumber(text, tenthsOfMb % 10);
    text.Append(" MB");
  } else {
    const std::uint64_t hundredthsOfGb = bytes / (kBytesPerMegabyte * kMegabytesPerGigabyte / 100);
    AppendNumber(text, hundredthsOfGb / 100);
    text.Append('.');
    AppendTwoDigits(text, static_cast<std::int64_t>(hundredthsOfGb % 100));
    text.Append(" GB");
  }
}

ScreenArea RecordingMarkArea(std::size_t length, bool belowTopStrip) {
  return CornerMarkArea(length, kRecordingMarkRow, belowTopStrip);
}

void RenderRecordingMark(ScreenPicture& picture, const FixedText& text, bool belowTopStrip,
                         std::uint32_t screen) {
  RenderCornerMark(picture, text.View(), kRecordingMarkRow, belowTopStrip, kRecordingMarkColor,
                   screen);
}

}  // namespace scope
