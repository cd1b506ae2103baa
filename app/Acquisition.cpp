// The 20 ms heartbeat: countdowns, the "Trg" lamp, receiving, the control frame every 100 ms, and
// the screen cleared when the signal has stopped.

#include "app/KARUmain.h"
#include "app/TriggerLamp.h"
#include "scope/AcquisitionCycle.h"

ReceiveState Receive;
std::uint32_t LastTick = 0;

PanelSnapshot TForm1::ReadPanel() const {
  PanelSnapshot panel{};
  panel.RangeCh1Index = CB_RNG1->ItemIndex();
  panel.RangeCh2Index = CB_RNG2->ItemIndex();
  panel.AcCh1 = CB_ACC1->Checked();
  panel.AcCh2 = CB_ACC2->Checked();
  panel.TimeBaseIndex = CB_TMDIV->ItemIndex();
  panel.TrigSourceIndex = CB_TRG_CH->ItemIndex();
  panel.TrigSlopeIndex = CB_TRG_EG->ItemIndex();
  panel.TrigModeIndex = CB_TRG_MD->ItemIndex();
  panel.ResetPending = ResetPending;
  panel.TrigLevelPosition = TB_TRGL->Position();
  panel.PositionCh1Max = TB_OFS1->Max();
  panel.PositionCh1 = TB_OFS1->Position();
  panel.PositionCh2Max = TB_OFS2->Max();
  panel.PositionCh2 = TB_OFS2->Position();
  panel.GainCh1Max = TB_GAIN1->Max();
  panel.GainCh1 = TB_GAIN1->Position();
  panel.GainCh2Max = TB_GAIN2->Max();
  panel.GainCh2 = TB_GAIN2->Position();
  return panel;
}

void TForm1::SendControlFrame() {
  const ControlFrame frame = EncodeControlFrame(ReadPanel());
  ResetPending = false;  // the reset request goes out in exactly one frame, sent or not
  // Never waits on a line that takes nothing (a device that stopped reading): the window goes on.
  SerialPort.WriteFrameNow(frame.data(), static_cast<std::uint32_t>(frame.size()));
}

void TForm1::PumpReceive() {
  SerialPort.BeginPump();
  const PumpResult seen = PumpStream(SerialPort, SampleStore, CB_HOLD->Checked(), Receive);
  if (seen.SawFrameStart) TrigLampMs = kTrigLampReloadMs;
  if (seen.SawSample) NoSignalMs = kNoSignalReloadMs;
  if (seen.FrameEnded) RefreshScreen();
}

void TForm1::Timer1Timer(QObject*) {
  const std::int32_t elapsed = MeasureElapsed(LastTick, clock_->GetTickCount());
  RunDown(NoSignalMs, elapsed);
  RunDown(SendCountdownMs, elapsed);
  RunDown(TrigLampMs, elapsed);
  const bool lit = TrigLampMs != 0;
  static_cast<TriggerLamp*>(RB_TRGD)->SetLit(lit);  // the panel makes it a TriggerLamp
  PB_RES->setVisible(CB_TRG_MD->ItemIndex() == kTrigModeSingle);
  TB_HX5->setVisible(CB_HX5->Checked());
  Poll();
  if (RefreshesEveryTick(CB_TMDIV->ItemIndex())) RefreshScreen();
}

void TForm1::Poll() {
  PumpReceive();
  if (SendCountdownMs == 0) {
    SendCountdownMs = kSendPeriodMs;
    SendControlFrame();
  }
  if (ClearsForNoSignal(NoSignalMs, CB_TRG_MD->ItemIndex(), CB_HOLD->Checked())) {
    SampleStore.Ch2.LastIndex = 0;
    SampleStore.Ch1.LastIndex = 0;
    ClearScreen();
  }
}
