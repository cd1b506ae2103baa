// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimRunner.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "sim/ControlFrameParser.h"
#include "sim/ControlLog.h"
#include "sim/DeviceSettings.h"
#include "sim/LinePacer.h"
#include "sim/SimDevice.h"

namespace sim {

namespace {

constexpr int kLoopPeriodMs = 2;  ///< longest wait between two slices of line time
constexpr std::size_t kReadChunk = 256;
constexpr int kMaxReadsPerTurn = 16;  ///< so that a flood of input cannot starve the output
constexpr std::size_t kOutCapacity = 4096;

class Simulator {
 public:
  Simulator(const OpenedLine& line, bool pseudoTerminal, const SimOptions& options,
            StreamSource& source, std::FILE* log)
      : fd_(line.Fd),
        portName_(line.PortName),
        pseudoTerminal_(pseudoTerminal),
        log_(log),
        device_(source),
        pacer_(options.Baud, SimTime{0}),
        start_(std::chrono::steady_clock::now()),
        detached_(pseudoTerminal) {}

  int Run(const volatile std::sig_atomic_t& stopRequested) {
    while (!stopRequested) {
      pollfd p{fd_, POLLIN, 0};
      if (detached_) {
        // The master reports the hang-up at once and forever: wait the slice out, then look.
        poll(nullptr, 0, kLoopPeriodMs);
        if (poll(&p, 1, 0) < 0) continue;
      } else if (poll(&p, 1, kLoopPeriodMs) < 0) {
        continue;  // interrupted, most likely by the stop signal
      }
      if (pseudoTerminal_) {
        detached_ = (p.revents & POLLHUP) != 0;
      } else if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
        return Fail("the line hung up");
      }
      if ((p.revents & POLLIN) && !ReadControl()) return 1;
      if (!SendStream()) return 1;
    }
    return 0;
  }

 private:
  SimTime Now() const {
    return std::chrono::duration_cast<SimTime>(std::chrono::steady_clock::now() - start_);
  }

  int Fail(const char* what) {
    std::fprintf(stderr, "karu-sim: %s: %s\n", portName_.c_str(), what);
    return 1;
  }

  bool ReadControl() {
    for (int turn = 0; turn < kMaxReadsPerTurn; ++turn) {
      const ssize_t n = read(fd_, in_.data(), in_.size());
      if (n > 0) {
        const SimTime now = Now();
        for (ssize_t i = 0; i < n; ++i) {
          if (parser_.Feed(in_[i])) Accept(parser_.Frame(), now);
        }
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return true;
      if (pseudoTerminal_) {
        detached_ = true;  // EIO: the last program that had the port open closed it
        return true;
      }
      Fail(n == 0 ? "the line hung up" : std::strerror(errno));
      return false;
    }
    return true;
  }

  void Accept(const ControlFrame& frame, SimTime now) {
    device_.Apply(DecodeControlFrame(frame), now);
    if (log_ == nullptr) return;
    const std::string_view text = FormatControlLogLine(now, frame, logLine_);
    std::fwrite(text.data(), 1, text.size(), log_);
    std::fputc('\n', log_);
    std::fflush(log_);
  }

  bool SendStream() {
    const SimTime now = Now();
    if (detached_ && device_.WaitsForListener()) {
      pacer_.Idle(now);
      return true;
    }
    if (outPos_ == outLen_) {
      outPos_ = outLen_ = 0;
      const std::size_t allowed = std::min(pacer_.Allowance(now), out_.size());
      const std::size_t n = device_.Produce(now, std::span(out_.data(), allowed));
      pacer_.Sent(n);
      if (n < allowed) pacer_.Idle(now);
      if (!detached_) outLen_ = n;  // with nobody attached the bytes go nowhere
    }
    while (outPos_ < outLen_) {
      const ssize_t n = write(fd_, out_.data() + outPos_, outLen_ - outPos_);
      if (n > 0) {
        outPos_ += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // The receiver's buffer is full: the rest waits and the line pauses meanwhile.
      if (n < 0 && errno == EAGAIN) return true;
      if (pseudoTerminal_) {
        detached_ = true;
        outPos_ = outLen_ = 0;
        return true;
      }
      Fail(std::strerror(errno));
      return false;
    }
    return true;
  }

  int fd_;
  std::string portName_;
  bool pseudoTerminal_;
  std::FILE* log_;
  StreamSource& device_;
  ControlFrameParser parser_;
  LinePacer pacer_;
  std::chrono::steady_clock::time_point start_;
  bool detached_;
  std::array<std::uint8_t, kReadChunk> in_{};
  std::array<std::uint8_t, kOutCapacity> out_{};
  std::size_t outPos_ = 0;
  std::size_t outLen_ = 0;
  ControlLogBuffer logLine_{};
};

}  // namespace

int RunSimulator(const OpenedLine& line, bool pseudoTerminal, const SimOptions& options,
                 std::FILE* log, const volatile std::sig_atomic_t& stopRequested) {
  SimDevice device(options.Signal[0], options.Signal[1], options.FreeRunning);
  return RunSimulator(line, pseudoTerminal, options, device, log, stopRequested);
}

int RunSimulator(const OpenedLine& line, bool pseudoTerminal, const SimOptions& options,
                 StreamSource& source, std::FILE* log,
                 const volatile std::sig_atomic_t& stopRequested) {
  Simulator simulator(line, pseudoTerminal, options, source, log);
  return simulator.Run(stopRequested);
}

}  // namespace sim
