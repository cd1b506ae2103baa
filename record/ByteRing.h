// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A byte ring between one producer thread and one consumer thread, allocated once: the producer
// copies bytes in and publishes them, the consumer writes them out and frees them. Neither side
// ever waits on the other.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace record {

class ByteRing {
 public:
  explicit ByteRing(std::size_t capacity);

  // Producer side.
  /// Bytes that can be put without overwriting what the consumer has not freed.
  std::size_t Free() const;
  /// Copies bytes after those put since the last Publish; the caller checked Free().
  void Put(const std::uint8_t* data, std::size_t size);
  /// Makes every byte put so far visible to the consumer.
  void Publish() { published_.store(head_, std::memory_order_release); }

  // Consumer side.
  /// The published bytes that lie in one piece from the oldest on; size 0 when none.
  std::size_t Readable(const std::uint8_t*& data) const;
  /// Frees the oldest `size` bytes.
  void Consume(std::size_t size) { tail_.fetch_add(size, std::memory_order_release); }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t capacity_;
  std::uint64_t head_ = 0;  ///< producer's own count of bytes put
  std::atomic<std::uint64_t> published_{0};
  std::atomic<std::uint64_t> tail_{0};
};

}  // namespace record
