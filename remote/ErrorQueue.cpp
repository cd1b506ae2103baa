// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/ErrorQueue.h"

namespace remote {

std::string_view ErrorText(int number) {
  switch (number) {
    case error::kNone:
      return "No error";
    case error::kSyntax:
      return "Syntax error";
    case error::kInvalidSeparator:
      return "Invalid separator";
    case error::kDataType:
      return "Data type error";
    case error::kParameterNotAllowed:
      return "Parameter not allowed";
    case error::kMissingParameter:
      return "Missing parameter";
    case error::kMnemonicTooLong:
      return "Program mnemonic too long";
    case error::kUndefinedHeader:
      return "Undefined header";
    case error::kSuffixOutOfRange:
      return "Header suffix out of range";
    case error::kNumericData:
      return "Numeric data error";
    case error::kInvalidSuffix:
      return "Invalid suffix";
    case error::kInvalidString:
      return "Invalid string data";
    case error::kExecution:
      return "Execution error";
    case error::kSettingsConflict:
      return "Settings conflict";
    case error::kIllegalValue:
      return "Illegal parameter value";
    case error::kDataOutOfRange:
      return "Data out of range";
    case error::kHardware:
      return "Hardware error";
    case error::kQueueOverflow:
      return "Queue overflow";
    case error::kInputOverrun:
      return "Input buffer overrun";
    default:
      return "Command error";
  }
}

std::uint8_t EventBitOf(int number) {
  if (number <= -100 && number > -200) return event::kCommandError;
  if (number <= -200 && number > -300) return event::kExecutionError;
  if (number <= -300 && number > -400) return event::kDeviceError;
  if (number <= -400 && number > -500) return event::kQueryError;
  return 0;
}

void ErrorQueue::Push(int number, std::string_view detail) {
  eventBits_ |= EventBitOf(number);  // the event counts even when the queue has no room for it
  if (count_ == kCapacity) return;   // already overflowed: the last entry says so
  Entry& entry = entries_[(first_ + count_) % kCapacity];
  ++count_;
  if (count_ == kCapacity) {
    eventBits_ |= EventBitOf(error::kQueueOverflow);
    entry.Number = error::kQueueOverflow;
    entry.Detail.clear();
    return;
  }
  entry.Number = number;
  entry.Detail.clear();
  // The detail goes into a quoted ASCII string: its quotes are doubled, other bytes become '?'.
  for (const char c : detail.substr(0, kMaxDetail)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"') entry.Detail += '"';
    entry.Detail += byte < 0x20 || byte >= 0x7F ? '?' : c;
  }
}

std::string ErrorQueue::Pop() {
  if (count_ == 0) return "0,\"No error\"";
  const Entry& entry = entries_[first_];
  first_ = (first_ + 1) % kCapacity;
  --count_;
  std::string text = std::to_string(entry.Number) + ",\"" + std::string(ErrorText(entry.Number));
  if (!entry.Detail.empty()) text += ";" + entry.Detail;
  return text + "\"";
}

}  // namespace remote
