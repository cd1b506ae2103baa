// SPDX-License-Identifier: GPL-3.0-or-later
// KARU: the front panel and screen of a two-channel serial-port oscilloscope.

#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/KARUmain.h"
#include "app/TerminationSignals.h"
#include "app/platform/AppIcon.h"
#include "app/platform/CommandLine.h"
#include "app/platform/ExceptionDisplay.h"
#include "app/platform/PlatformHooks.h"
#include "app/platform/SingleInstance.h"
#include "app/platform/StartupPlatform.h"

using app::CatchTerminationSignals;
using app::EndOnTerminationSignals;
using app::TForm1;
using app::platform::AcquireSingleInstanceLock;
using app::platform::CommandLineHelp;
using app::platform::CommandLineUsage;
using app::platform::CommandLineVersion;
using app::platform::DisplayCheck;
using app::platform::KaruIcon;
using app::platform::kSingleInstanceFallbackRoot;
using app::platform::ParseCommandLine;
using app::platform::ParsedCommandLine;
using app::platform::Platform;
using app::platform::PreferX11WhereAvailable;
using app::platform::RunGuarded;
using app::platform::SingleInstanceLock;

namespace {

constexpr int kBadCommandLine = 2;
constexpr int kNoDisplay = 1;

}  // namespace

int main(int argc, char* argv[]) {
  // The command line is read before anything touches the display.
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const ParsedCommandLine parsed = ParseCommandLine(args);
  if (!parsed.Error.empty()) {
    std::fprintf(stderr, "karu: %s\n%s", parsed.Error.c_str(), CommandLineUsage().data());
    return kBadCommandLine;
  }
  if (parsed.Options.Help) {
    std::fputs(CommandLineHelp().data(), stdout);
    return 0;
  }
  if (parsed.Options.Version) {
    std::fputs(CommandLineVersion(KARU_VERSION).c_str(), stdout);
    return 0;
  }
  CatchTerminationSignals();

  PreferX11WhereAvailable();
  DisplayCheck display;
  if (!display.MissingReason().empty()) {
    std::fprintf(stderr, "karu: %s\n", display.MissingReason().c_str());
    return kNoDisplay;
  }
  int qtArgc = 1;  // the options are ours alone; Qt sees only the program's name
  QApplication app(qtArgc, argv);
  display.Release();  // only now: Qt has its own connection, the server cannot reset under it
  QApplication::setWindowIcon(KaruIcon());
  EndOnTerminationSignals();

  switch (AcquireSingleInstanceLock()) {
    case SingleInstanceLock::Taken:
      break;
    case SingleInstanceLock::HeldByAnother:
      Platform().Beep();
      Platform().ShowMessage(QString::fromUtf8("\u3000KARU は２重起動禁止です！\u3000"));
      return 0;
    case SingleInstanceLock::NoPlaceForTheLock:
      // Runs all the same: refusing would let whoever squats the folder keep KARU from starting.
      std::fprintf(stderr,
                   "karu: no safe folder for the lock file (%s/karu-%u is not a folder of this "
                   "user); a second copy will not be detected\n",
                   kSingleInstanceFallbackRoot, static_cast<unsigned>(geteuid()));
      break;
  }
  RunGuarded([&parsed] {
    TForm1 form(parsed.Options);
    form.show();
    QApplication::exec();
  });
  return 0;
}
