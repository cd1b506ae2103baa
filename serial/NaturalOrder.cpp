// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/NaturalOrder.h"

#include <cstddef>

namespace serial {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t DigitRunEnd(std::string_view text, std::size_t from) {
  while (from < text.size() && IsDigit(text[from])) ++from;
  return from;
}

// A run of only zeros becomes empty, so zero counts as the shortest number.
std::string_view WithoutLeadingZeros(std::string_view digits) {
  std::size_t zeros = 0;
  while (zeros < digits.size() && digits[zeros] == '0') ++zeros;
  return digits.substr(zeros);
}

// -1, 0 or 1 as the number in digit run a is below, equal to or above that in b; any length.
int CompareDigitRuns(std::string_view a, std::string_view b) {
  const std::string_view x = WithoutLeadingZeros(a);
  const std::string_view y = WithoutLeadingZeros(b);
  // With leading zeros gone, the longer run is the larger number: 10 beats 9 by length. Nothing is
  // converted to an integer, so no run can overflow.
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  const int byDigits = x.compare(y);
  if (byDigits != 0) return byDigits < 0 ? -1 : 1;
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

}  // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      const std::size_t endA = DigitRunEnd(a, i);
      const std::size_t endB = DigitRunEnd(b, j);
      const int order = CompareDigitRuns(a.substr(i, endA - i), b.substr(j, endB - j));
      // A difference in leading zeros alone also decides here, before later text is seen: a1z
      // comes before a01b.
      if (order != 0) return order < 0;
      i = endA;
      j = endB;
      continue;
    }
    if (a[i] != b[j]) {
      // Compared unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
      return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    }
    ++i;
    ++j;
  }
  // At least one text is used up here; equal texts give 0 < 0, false, as std::sort requires.
  return (a.size() - i) < (b.size() - j);
}

}  // namespace serial
