// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/ErrorQueue.h"

#include <gtest/gtest.h>

using remote::ErrorQueue;
namespace error = remote::error;

TEST(ErrorQueueTest, GivesErrorsOldestFirstThenNoError) {
  ErrorQueue queue;
  queue.Push(error::kUndefinedHeader, "FOO");
  queue.Push(error::kDataOutOfRange);
  EXPECT_EQ(queue.Pop(), "-113,\"Undefined header;FOO\"");
  EXPECT_EQ(queue.Pop(), "-222,\"Data out of range\"");
  EXPECT_EQ(queue.Pop(), "0,\"No error\"");
}

TEST(ErrorQueueTest, AFullQueueEndsInOverflowAndDropsTheRest) {
  ErrorQueue queue;
  for (std::size_t i = 0; i < ErrorQueue::kCapacity + 5; ++i) queue.Push(error::kSyntax);
  ASSERT_EQ(queue.Count(), ErrorQueue::kCapacity);
  for (std::size_t i = 0; i + 1 < ErrorQueue::kCapacity; ++i) {
    EXPECT_EQ(queue.Pop(), "-102,\"Syntax error\"");
  }
  EXPECT_EQ(queue.Pop(), "-350,\"Queue overflow\"");
  // Once read, the queue takes errors again, and it wraps around its storage.
  queue.Push(error::kMissingParameter);
  EXPECT_EQ(queue.Pop(), "-109,\"Missing parameter\"");
}

TEST(ErrorQueueTest, TheDetailCannotBreakOutOfItsQuotes) {
  ErrorQueue queue;
  queue.Push(error::kSyntax, std::string("a\"b\n\xff") + std::string(200, 'x'));
  const std::string entry = queue.Pop();
  EXPECT_EQ(entry.substr(0, 28), "-102,\"Syntax error;a\"\"b??xxx");
  EXPECT_LE(entry.size(), 30 + ErrorQueue::kMaxDetail);
  EXPECT_EQ(entry.back(), '"');
}
