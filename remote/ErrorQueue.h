// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The errors a client has not read yet, oldest first, with their standard numbers and texts. The
// queue is bounded: when it is full, its newest entry becomes "-350 Queue overflow" and later
// errors are dropped until one is read.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace remote {

// The numbers and texts the commands report.
// clang-format off
namespace error {
constexpr int kNone                = 0;     // "No error"
constexpr int kSyntax              = -102;  // "Syntax error"
constexpr int kInvalidSeparator    = -103;  // "Invalid separator"
constexpr int kDataType            = -104;  // "Data type error"
constexpr int kParameterNotAllowed = -108;  // "Parameter not allowed"
constexpr int kMissingParameter    = -109;  // "Missing parameter"
constexpr int kMnemonicTooLong     = -112;  // "Program mnemonic too long"
constexpr int kUndefinedHeader     = -113;  // "Undefined header"
constexpr int kSuffixOutOfRange    = -114;  // "Header suffix out of range"
constexpr int kNumericData         = -120;  // "Numeric data error"
constexpr int kInvalidSuffix       = -131;  // "Invalid suffix"
constexpr int kInvalidString       = -151;  // "Invalid string data"
constexpr int kExecution           = -200;  // "Execution error"
constexpr int kSettingsConflict    = -221;  // "Settings conflict"
constexpr int kIllegalValue        = -224;  // "Illegal parameter value"
constexpr int kDataOutOfRange      = -222;  // "Data out of range"
constexpr int kHardware            = -240;  // "Hardware error"
constexpr int kQueueOverflow       = -350;  // "Queue overflow"
constexpr int kInputOverrun        = -363;  // "Input buffer overrun"
}  // namespace error
// clang-format on

/// The standard text of an error number, "Command error" for one not listed.
std::string_view ErrorText(int number);

// The bits of the standard event status register (IEEE 488.2) that an error's class sets.
// clang-format off
namespace event {
constexpr std::uint8_t kOperationComplete = 0x01;  // OPC
constexpr std::uint8_t kQueryError        = 0x04;  // QYE: -400 .. -499
constexpr std::uint8_t kDeviceError       = 0x08;  // DDE: -300 .. -399
constexpr std::uint8_t kExecutionError    = 0x10;  // EXE: -200 .. -299
constexpr std::uint8_t kCommandError      = 0x20;  // CME: -100 .. -199
}  // namespace event
// clang-format on

/// The event bit an error number sets, 0 for none (0, or a number outside the standard classes).
std::uint8_t EventBitOf(int number);

class ErrorQueue {
 public:
  static constexpr std::size_t kCapacity = 16;
  /// The longest detail kept after the text; longer ones are cut.
  static constexpr std::size_t kMaxDetail = 60;

  /// Adds an error, with what it was about ("TIM:DIV 3ms"); see the class comment when full.
  void Push(int number, std::string_view detail = {});
  /// Takes the oldest error as `-113,"Undefined header;FOO"`, or `0,"No error"`.
  std::string Pop();
  std::size_t Count() const { return count_; }
  void Clear() { count_ = 0; }
  /// The event bits of the errors pushed since the last call, dropped ones too; cleared by it.
  std::uint8_t TakeEventBits() { return std::exchange(eventBits_, 0); }

 private:
  struct Entry {
    int Number = 0;
    std::string Detail;
  };
  std::array<Entry, kCapacity> entries_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
  std::uint8_t eventBits_ = 0;
};

}  // namespace remote
