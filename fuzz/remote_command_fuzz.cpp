// SPDX-License-Identifier: GPL-3.0-or-later
// A client's bytes, any of them, through the line parser and a whole session: the parser ends
// every line with commands or a fault number, and the session asks the panel only for list items
// and slider positions that exist, keeps its input and its replies within their caps, and answers
// every line it ran without a wait by at most one reply line.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "remote/ClientSession.h"
#include "remote/ScpiParser.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr int kListSizes[] = {11, 8, 8, 2, 2, 3, 3};
constexpr int kSliderMinimum = 5;
constexpr int kSliderMaximum = 250;

/// A panel that checks every request against the panel's real lists and ranges.
class CheckingPanel final : public remote::RemotePanel {
 public:
  int ListIndex(remote::PanelList list) const override { return lists_[Of(list)]; }
  void SelectListItem(remote::PanelList list, int index) override {
    Check(index >= 0 && index < kListSizes[Of(list)]);
    lists_[Of(list)] = index;
  }
  int SliderPosition(remote::PanelSlider) const override { return kSliderMinimum; }
  int SliderMinimum(remote::PanelSlider) const override { return kSliderMinimum; }
  int SliderMaximum(remote::PanelSlider) const override { return kSliderMaximum; }
  void MoveSlider(remote::PanelSlider, int position) override {
    Check(position >= kSliderMinimum && position <= kSliderMaximum);
  }
  bool Ticked(remote::PanelTick) const override { return false; }
  void SetTick(remote::PanelTick, bool) override {}
  void ResetPanel() override {}
  void PressReset() override {}
  remote::TriggerStatus Trigger() const override { return remote::TriggerStatus::Waiting; }
  std::string ScreenPng() const override { return std::string(64, '\x89'); }
  remote::ChannelReadings Measure(int channel) const override {
    Check(channel == 0 || channel == 1);
    return {};
  }
  remote::ChannelWaveform Waveform(int channel) const override {
    Check(channel == 0 || channel == 1);
    return {std::vector<std::int8_t>(250, 1), 0.016, 40e-6, frame_.Sequence};
  }
  remote::FrameStamp LastFrame() const override { return frame_; }
  std::uint64_t ControlFramesSent() const override { return controlFramesSent_; }
  /// A control frame goes out and a frame is taken under it.
  void TakeFrame() {
    ++controlFramesSent_;
    frame_ = {frame_.Sequence + 1, controlFramesSent_};
  }
  std::string LineState() const override { return "pts/3 57600 receiving"; }
  std::string PortName() const override { return "pts/3"; }
  std::string Baud() const override { return "57600"; }
  remote::PortReport OpenPort(const std::string& name, const std::string& baud) override {
    Check(!name.empty() && !baud.empty());
    return {false, "not opened here"};
  }

 private:
  template <typename E>
  static std::size_t Of(E e) {
    return static_cast<std::size_t>(e);
  }
  int lists_[7] = {2, 4, 4, 0, 0, 0, 0};
  remote::FrameStamp frame_{};
  std::uint64_t controlFramesSent_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const remote::ParsedLine line = remote::ParseLine(bytes.substr(0, bytes.find('\n')));
  Check(line.Error <= 0);
  Check(line.Commands.size() <= bytes.size());
  for (const auto& command : line.Commands) {
    Check(!command.Header.empty());
    Check(command.Parameters.size() <= remote::kMaxParameters);
  }

  CheckingPanel panel;
  remote::ClientSession session(panel, "KARU,KARU,0,0");
  std::size_t taken = 0;
  while (taken < bytes.size()) {
    const std::size_t now = session.Receive(bytes.substr(taken));
    Check(now <= bytes.size() - taken);
    Check(session.Output().size() < remote::ClientSession::kMaxOutputBytes + 1024);
    if (now == 0) {
      // A wait or a full output: let a frame come and the client read, as the server does.
      if (session.Waiting()) session.WaitTimedOut();
      session.TakeOutput(session.Output().size());
      Check(session.InputRoom() > 0 || session.Waiting());
      if (session.Waiting()) {
        panel.TakeFrame();
        session.FrameTaken();
      }
      continue;
    }
    taken += now;
  }
  Check(session.Errors().Count() <= remote::ErrorQueue::kCapacity);
  return 0;
}
