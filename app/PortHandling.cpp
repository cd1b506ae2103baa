// Choosing and opening the serial port from the setup panel.

#include "app/KARUmain.h"
#include "app/PlatformHooks.h"

namespace {

const char kPortOk[] = "\u3000ＣＯＭポート初期化 ＯＫ\u3000";
const char kPortNg[] = "\u3000ＣＯＭポート初期化 ＮＧ\u3000";

std::string StdText(const QString& text) {
  return text.toStdString();
}

}  // namespace

void TForm1::ListPorts(EditCombo* box) {
  QStringList names;
  for (const std::string& name : ListSerialPortNames()) names << QString::fromStdString(name);
  box->SetItems(names);  // the text shown stays: it names the port that opens next
}

void TForm1::OpenPort(bool report) {
  SerialPort.Close();
  SerialPort.SetPort(StdText(ComboBox1->Text()));
  SerialPort.SetBaudText(StdText(CB_Br1->Text()));
  SerialPort.SetByteSizeText("8");
  SerialPort.SetParityText("NONE");
  SerialPort.SetStopBitsText("1");
  SerialPort.SetOutX(0);
  SerialPort.SetInX(0);
  SerialPort.SetXonChar(17);
  SerialPort.SetXoffChar(19);
  const bool ok = SerialPort.Open();
  if (!ok) report = true;  // a failure is always reported
  if (report) {
    Platform().Beep();
    Platform().ShowMessage(QString::fromUtf8(ok ? kPortOk : kPortNg));
  }
}

void TForm1::ComboBox1Change(QObject*) {
  OpenPort(true);
}

void TForm1::CB_Br1Change(QObject*) {
  OpenPort(true);
}
