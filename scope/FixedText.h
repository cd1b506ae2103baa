// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A short text in a fixed buffer: what the screen's readouts are built in, so that making them
// never allocates. Appending past the capacity drops the rest.

#include <cstddef>
#include <string_view>

namespace scope {

class FixedText {
 public:
  static constexpr std::size_t kCapacity = 64;  ///< more than a line of the screen holds

  FixedText() = default;
  explicit FixedText(std::string_view text) { Append(text); }

  void Clear() { size_ = 0; }
  void Append(std::string_view text) {
    for (char c : text) Append(c);
  }
  void Append(char c) {
    if (size_ < kCapacity) text_[size_++] = c;
  }
  /// Appends blanks until the text is `width` characters long.
  void PadTo(std::size_t width) {
    while (size_ < width && size_ < kCapacity) text_[size_++] = ' ';
  }
  std::string_view View() const { return {text_, size_}; }
  std::size_t Size() const { return size_; }

 private:
  char text_[kCapacity];
  std::size_t size_ = 0;
};

}  // namespace scope
