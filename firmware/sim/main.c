// SPDX-License-Identifier: GPL-3.0-or-later
// karu-avr-sim: the firmware's ELF on a simulated ATmega328P at 16 MHz, its UART on a
// pseudo-terminal of its own and its converter fed with test signals, held to real time. The
// first line of standard output names the pseudo-terminal ("pts/N"); SIGTERM or SIGINT ends it.

#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <getopt.h>
#include <libgen.h>
#include <limits.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "FrameParser.h"
#include "Protocol.h"
#include "Signal.h"
#include "Timing.h"
#include "avr_adc.h"
#include "avr_uart.h"
#include "sim_avr.h"
#include "sim_elf.h"
#include "sim_irq.h"

#define CPU_HZ 16000000u
#define SUPPLY_MV 5000u
/// Chip cycles between two bytes into the chip: ten bits at the speed its UBRR gives.
#define CYCLES_PER_BYTE_IN (10u * 8u * (KaruUbrrForLine() + 1u))
#define LINE_BUFFER_BYTES 65536u /* bytes from the chip that the pseudo-terminal has not taken */
#define INSTRUCTIONS_PER_LOOK 2000
#define MAX_AHEAD_US 1000 /* the simulation sleeps when it is this far ahead of the clock */

static volatile sig_atomic_t stopRequested;

static unsigned KaruUbrrForLine(void) {
  return KaruUbrr(CPU_HZ, KARU_LINE_BAUD, 1);
}

typedef struct Line {
  int Master;
  uint8_t Out[LINE_BUFFER_BYTES];  ///< from the chip, waiting for the pseudo-terminal
  size_t OutHead, OutCount;
  unsigned long OutLost;
  uint8_t In[4096];  ///< from the pseudo-terminal, waiting for the chip's receiver
  size_t InHead, InCount;
  avr_cycle_count_t NextInCycle;
  int ReceiverFull;          ///< the chip's receive queue signalled XOFF
  FILE* Log;                 ///< frame starts and ends, in the chip's seconds; NULL for none
  unsigned Samples;          ///< sample bytes since the last 0xFF
  KaruFrameParser Incoming;  ///< the control frames on their way in, for the log
  uint8_t LastFrame[KARU_CONTROL_FRAME_BYTES];
} Line;

typedef struct Simulation {
  avr_t* Avr;
  avr_irq_t* AdcInputs[2];
  avr_irq_t* UartInput;
  Signal Inputs[2];
  Line Wire;
} Simulation;

static Simulation simulation;

static double ChipSeconds(const avr_t* avr) {
  return (double)avr->cycle / CPU_HZ;
}

static void OnChipByte(struct avr_irq_t* irq, uint32_t value, void* param) {
  (void)irq;
  Simulation* sim = param;
  Line* line = &sim->Wire;
  const uint8_t byte = (uint8_t)value;
  if (line->OutCount == LINE_BUFFER_BYTES) {
    ++line->OutLost;
  } else {
    line->Out[(line->OutHead + line->OutCount) % LINE_BUFFER_BYTES] = byte;
    ++line->OutCount;
  }
  if (!line->Log) return;
  if (byte == 0xFF) {
    fprintf(line->Log, "%.6f start\n", ChipSeconds(sim->Avr));
    line->Samples = 0;
  } else if (byte == 0x00) {
    fprintf(line->Log, "%.6f end %u\n", ChipSeconds(sim->Avr), line->Samples);
  } else {
    ++line->Samples;
    return;
  }
  fflush(line->Log);
}

static void OnReceiverXon(struct avr_irq_t* irq, uint32_t value, void* param) {
  (void)irq;
  (void)value;
  ((Simulation*)param)->Wire.ReceiverFull = 0;
}

static void OnReceiverXoff(struct avr_irq_t* irq, uint32_t value, void* param) {
  (void)irq;
  (void)value;
  ((Simulation*)param)->Wire.ReceiverFull = 1;
}

// The converter asks for its input as a conversion starts: the signal at that instant.
static void OnConversion(struct avr_irq_t* irq, uint32_t value, void* param) {
  (void)irq;
  Simulation* sim = param;
  union {
    avr_adc_mux_t mux;
    uint32_t raw;
  } request = {.raw = value};
  if (request.mux.kind != ADC_MUX_SINGLE || request.mux.src > 1) return;
  const unsigned input = request.mux.src;
  const double volts = SignalVolts(&sim->Inputs[input], ChipSeconds(sim->Avr));
  avr_raise_irq(sim->AdcInputs[input], PinMillivolts(volts));
}

// The simulation keeps time itself; the chip's idle sleep costs no wall-clock time here.
static void SleepNot(avr_t* avr, avr_cycle_count_t howLong) {
  (void)avr;
  (void)howLong;
}

// simavr's messages go to standard error, and only its errors: standard output's first line is
// the port's name.
static void LogToStderr(avr_t* avr, const int level, const char* format, va_list arguments) {
  (void)avr;
  if (level <= LOG_ERROR) vfprintf(stderr, format, arguments);
}

static void OnSignal(int number) {
  (void)number;
  stopRequested = 1;
}

static uint64_t MonotonicMicroseconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (uint64_t)now.tv_sec * 1000000u + (uint64_t)now.tv_nsec / 1000u;
}

/// Opens the pseudo-terminal, raw, and keeps its slave open so that the master never reads a
/// hang-up while no program has the port open. Returns the master, or -1.
static int OpenLine(char* name, size_t size) {
  int master, slave;
  if (openpty(&master, &slave, NULL, NULL, NULL) != 0) return -1;
  struct termios raw;
  if (tcgetattr(slave, &raw) == 0) {
    cfmakeraw(&raw);
    cfsetspeed(&raw, B57600);
    tcsetattr(slave, TCSANOW, &raw);
  }
  const char* path = ttyname(slave);
  if (!path || strncmp(path, "/dev/", 5) != 0) return -1;
  snprintf(name, size, "%s", path + 5);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  return master;
}

/// Logs each control frame that changes the panel, as the chip gets it: "SECONDS panel FF ..".
static void LogControlFrame(Simulation* sim, uint8_t byte) {
  Line* line = &sim->Wire;
  KaruSettings unused;
  if (!line->Log || !KaruParserTake(&line->Incoming, byte, &unused)) return;
  if (memcmp(line->Incoming.Bytes, line->LastFrame, sizeof line->LastFrame) == 0) return;
  memcpy(line->LastFrame, line->Incoming.Bytes, sizeof line->LastFrame);
  fprintf(line->Log, "%.6f panel", ChipSeconds(sim->Avr));
  for (unsigned i = 0; i < sizeof line->LastFrame; ++i)
    fprintf(line->Log, " %02X", line->LastFrame[i]);
  fprintf(line->Log, "\n");
  fflush(line->Log);
}

static void ServiceLine(Simulation* sim) {
  Line* line = &sim->Wire;
  while (line->InCount < sizeof line->In) {
    const size_t at = (line->InHead + line->InCount) % sizeof line->In;
    const size_t room = at >= line->InHead ? sizeof line->In - at : line->InHead - at;
    const ssize_t got = read(line->Master, line->In + at, room);
    if (got <= 0) break;
    line->InCount += (size_t)got;
  }
  // Into the chip at the pace of its line, and only while its receiver has room.
  if (line->InCount > 0 && !line->ReceiverFull && sim->Avr->cycle >= line->NextInCycle) {
    LogControlFrame(sim, line->In[line->InHead]);
    avr_raise_irq(sim->UartInput, line->In[line->InHead]);
    line->InHead = (line->InHead + 1) % sizeof line->In;
    --line->InCount;
    line->NextInCycle = sim->Avr->cycle + CYCLES_PER_BYTE_IN;
  }
  while (line->OutCount > 0) {
    const size_t span = LINE_BUFFER_BYTES - line->OutHead;
    const size_t count = line->OutCount < span ? line->OutCount : span;
    const ssize_t put = write(line->Master, line->Out + line->OutHead, count);
    if (put <= 0) break;
    line->OutHead = (line->OutHead + (size_t)put) % LINE_BUFFER_BYTES;
    line->OutCount -= (size_t)put;
  }
}

static void Usage(FILE* to) {
  fprintf(to,
          "usage: karu-avr-sim [--elf FILE] [--log FILE]\n"
          "                    [--ch1 KIND] [--ch1-freq HZ] [--ch1-amp V] [--ch1-offset V]\n"
          "                    [--ch2 KIND] [--ch2-freq HZ] [--ch2-amp V] [--ch2-offset V]\n"
          "The firmware (karu-uno.elf beside this program unless --elf names one) on a simulated\n"
          "ATmega328P at 16 MHz; its UART is a pseudo-terminal whose name is the first line out.\n"
          "KIND: sine, square, triangle or dc; volts at the board's input, peak (default: CH1 a\n"
          "50 Hz sine of 1 V, CH2 0 V). --log FILE (- for standard error) writes a line for each\n"
          "frame start and end the chip sends and for each control frame that changes the panel,\n"
          "in the chip's seconds. Ends on SIGTERM or SIGINT.\n");
}

static int ParseNumber(const char* text, double* value) {
  char* end;
  errno = 0;
  *value = strtod(text, &end);
  return errno == 0 && end != text && *end == '\0';
}

static int ParseOptions(int argc, char** argv, char* elf, size_t elfSize, const char** logPath) {
  enum { kElf = 1, kLog, kHelp, kSignal = 16 };  // kSignal + 4 x channel + field
  static const struct option kOptions[] = {
      {"elf", required_argument, NULL, kElf},
      {"log", required_argument, NULL, kLog},
      {"help", no_argument, NULL, kHelp},
      {"ch1", required_argument, NULL, kSignal + 0},
      {"ch1-freq", required_argument, NULL, kSignal + 1},
      {"ch1-amp", required_argument, NULL, kSignal + 2},
      {"ch1-offset", required_argument, NULL, kSignal + 3},
      {"ch2", required_argument, NULL, kSignal + 4},
      {"ch2-freq", required_argument, NULL, kSignal + 5},
      {"ch2-amp", required_argument, NULL, kSignal + 6},
      {"ch2-offset", required_argument, NULL, kSignal + 7},
      {NULL, 0, NULL, 0},
  };
  int option;
  while ((option = getopt_long(argc, argv, "", kOptions, NULL)) != -1) {
    if (option == kElf) {
      snprintf(elf, elfSize, "%s", optarg);
    } else if (option == kLog) {
      *logPath = optarg;
    } else if (option == kHelp) {
      Usage(stdout);
      exit(0);
    } else if (option >= kSignal && option < kSignal + 8) {
      Signal* s = &simulation.Inputs[(option - kSignal) / 4];
      const int field = (option - kSignal) % 4;
      double value = 0.0;
      if (field == 0 ? !SignalKindOf(optarg, &s->Kind) : !ParseNumber(optarg, &value)) {
        fprintf(stderr, "karu-avr-sim: bad value '%s' for --%s\n", optarg,
                kOptions[option - kSignal + 3].name);
        return 0;
      }
      if (field == 1) s->Hertz = value;
      if (field == 2) s->Amplitude = value;
      if (field == 3) s->Offset = value;
    } else {
      return 0;
    }
  }
  return optind == argc;
}

int main(int argc, char** argv) {
  Simulation* sim = &simulation;
  sim->Inputs[0] = (Signal){SignalSine, 50.0, 1.0, 0.0};
  sim->Inputs[1] = (Signal){SignalDc, 0.0, 0.0, 0.0};
  char elf[PATH_MAX] = "";
  char self[PATH_MAX];
  const ssize_t selfLength = readlink("/proc/self/exe", self, sizeof self - 1);
  if (selfLength > 0) {
    self[selfLength] = '\0';
    snprintf(elf, sizeof elf, "%s/karu-uno.elf", dirname(self));
  }
  const char* logPath = NULL;
  if (!ParseOptions(argc, argv, elf, sizeof elf, &logPath)) {
    Usage(stderr);
    return 2;
  }

  avr_global_logger_set(LogToStderr);
  elf_firmware_t firmware;
  memset(&firmware, 0, sizeof firmware);
  if (elf_read_firmware(elf, &firmware) != 0) {
    fprintf(stderr, "karu-avr-sim: cannot read the firmware %s\n", elf);
    return 1;
  }
  avr_t* avr = avr_make_mcu_by_name("atmega328p");
  if (!avr) {
    fprintf(stderr, "karu-avr-sim: simavr has no ATmega328P\n");
    return 1;
  }
  avr_init(avr);
  firmware.frequency = CPU_HZ;
  firmware.vcc = firmware.avcc = firmware.aref = SUPPLY_MV;
  avr_load_firmware(avr, &firmware);
  avr->frequency = CPU_HZ;
  avr->vcc = avr->avcc = avr->aref = SUPPLY_MV;
  avr->sleep = SleepNot;
  avr->log = LOG_ERROR;
  sim->Avr = avr;

  // A polled receiver would make simavr sleep on every look; the firmware's is interrupt
  // driven, and the flag is cleared so that neither costs real time.
  uint32_t flags = 0;
  avr_ioctl(avr, AVR_IOCTL_UART_GET_FLAGS('0'), &flags);
  flags &= ~(uint32_t)(AVR_UART_FLAG_POLL_SLEEP | AVR_UART_FLAG_STDIO);
  avr_ioctl(avr, AVR_IOCTL_UART_SET_FLAGS('0'), &flags);
  avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT),
                          OnChipByte, sim);
  avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUT_XON),
                          OnReceiverXon, sim);
  avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUT_XOFF),
                          OnReceiverXoff, sim);
  sim->UartInput = avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_INPUT);
  avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_ADC_GETIRQ, ADC_IRQ_OUT_TRIGGER),
                          OnConversion, sim);
  sim->AdcInputs[0] = avr_io_getirq(avr, AVR_IOCTL_ADC_GETIRQ, ADC_IRQ_ADC0);
  sim->AdcInputs[1] = avr_io_getirq(avr, AVR_IOCTL_ADC_GETIRQ, ADC_IRQ_ADC1);

  if (logPath) {
    sim->Wire.Log = strcmp(logPath, "-") == 0 ? stderr : fopen(logPath, "w");
    if (!sim->Wire.Log) {
      fprintf(stderr, "karu-avr-sim: cannot write %s: %s\n", logPath, strerror(errno));
      return 1;
    }
  }
  char name[64];
  sim->Wire.Master = OpenLine(name, sizeof name);
  if (sim->Wire.Master < 0) {
    fprintf(stderr, "karu-avr-sim: cannot open a pseudo-terminal: %s\n", strerror(errno));
    return 1;
  }
  printf("%s\n", name);
  fflush(stdout);

  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = OnSignal;
  sigaction(SIGTERM, &action, NULL);
  sigaction(SIGINT, &action, NULL);
  signal(SIGPIPE, SIG_IGN);

  const uint64_t startUs = MonotonicMicroseconds();
  while (!stopRequested) {
    for (int i = 0; i < INSTRUCTIONS_PER_LOOK; ++i) {
      const int state = avr_run(avr);
      if (state == cpu_Done || state == cpu_Crashed) {
        fprintf(stderr, "karu-avr-sim: the chip stopped (state %d) at %.6f s\n", state,
                ChipSeconds(avr));
        return 1;
      }
    }
    ServiceLine(sim);
    const uint64_t chipUs = avr->cycle / (CPU_HZ / 1000000u);
    const uint64_t wallUs = MonotonicMicroseconds() - startUs;
    if (chipUs > wallUs + MAX_AHEAD_US) {
      // Ahead of the clock: wait, but wake for bytes from the line.
      struct pollfd wake = {.fd = sim->Wire.Master, .events = POLLIN};
      poll(&wake, 1, (int)((chipUs - wallUs) / 1000u));
    }
  }
  if (sim->Wire.OutLost > 0) {
    fprintf(stderr, "karu-avr-sim: %lu bytes from the chip found no room\n", sim->Wire.OutLost);
  }
  // Ends without simavr's own teardown, which may wait on threads it never started here.
  return 0;
}
