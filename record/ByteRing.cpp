// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/ByteRing.h"

#include <algorithm>

namespace record {

ByteRing::ByteRing(std::size_t capacity)
    : bytes_(std::make_unique<std::uint8_t[]>(capacity)), capacity_(capacity) {}

std::size_t ByteRing::Free() const {
  return capacity_ - static_cast<std::size_t>(head_ - tail_.load(std::memory_order_acquire));
}

void ByteRing::Put(const std::uint8_t* data, std::size_t size) {
  const std::size_t at = static_cast<std::size_t>(head_ % capacity_);
  const std::size_t first = std::min(size, capacity_ - at);
  std::copy_n(data, first, bytes_.get() + at);
  std::copy_n(data + first, size - first, bytes_.get());
  head_ += size;
}

std::size_t ByteRing::Readable(const std::uint8_t*& data) const {
  const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
  const std::uint64_t published = published_.load(std::memory_order_acquire);
  const std::size_t at = static_cast<std::size_t>(tail % capacity_);
  data = bytes_.get() + at;
  return static_cast<std::size_t>(std::min<std::uint64_t>(published - tail, capacity_ - at));
}

}  // namespace record
