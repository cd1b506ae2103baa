// SPDX-License-Identifier: GPL-3.0-or-later
// The short Python reader that docs/recording.md shows, run as it stands there against a file
// the writer made: whole, and cut off inside its last record.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/record/RecordFiles.h"

namespace {

/// The first ```python block of the document.
std::string PythonBlockOf(const std::string& document) {
  // A document that cannot be opened reads as empty text, finds no opening fence and gives an
  // empty string, which the test checks for before it runs anything.
  std::ifstream file(document);
  std::stringstream text;
  text << file.rdbuf();
  const std::string all = text.str();
  const std::string open = "```python\n";
  const auto start = all.find(open);
  if (start == std::string::npos) return {};
  const auto end = all.find("```", start + open.size());
  return all.substr(start + open.size(), end - start - open.size());
}

// Only the command's standard output is collected. A line longer than the chunk arrives in pieces,
// which the appending joins again.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char chunk[512];
  while (std::fgets(chunk, sizeof(chunk), pipe) != nullptr) out += chunk;
  pclose(pipe);
  return out;
}

class PythonReaderTest : public RecordFolder {};

TEST_F(PythonReaderTest, TheDocumentsReaderReadsWhatTheWriterWroteAndStopsAtACutOffTail) {
  const std::string code = PythonBlockOf(KARU_SOURCE_DIR "/docs/recording.md");
  ASSERT_FALSE(code.empty());
  {
    // The inner block closes the script, and so flushes it, before Python opens it.
    std::ofstream script(PathOf("reader.py"));
    script << code;
  }
  record::RecordWriter writer;
  ASSERT_FALSE(writer.Start(PathOf("rec.krec")).has_value());
  writer.AppendMark(5, record::MarkKind::Opened, "pts/4");
  for (int n = 0; n < 3; ++n) {
    // The middle frame is short, so a reader that assumed 500 samples instead of using the stored
    // count would lose its place at frame 11.
    const auto samples = KnownSamples(n, n == 1 ? 17 : record::kMaxSamples);
    writer.AppendFrame(10 + n, KnownControl(n), samples.data(), samples.size());
  }
  writer.AppendMark(20, record::MarkKind::HangUp, "pts/4");
  writer.Stop();

  // The header line carries values that differ from run to run, so just its first word is
  // compared; the lines after it must match exactly.
  const std::string whole = Output("python3 " + PathOf("reader.py") + " " + PathOf("rec.krec"));
  const auto start = whole.find('\n');
  ASSERT_NE(start, std::string::npos) << whole;
  EXPECT_EQ(whole.substr(0, 7), "header ");
  EXPECT_EQ(whole.substr(start + 1),
            "mark 5 ('O', 'pts/4')\n"
            "frame 10 500\n"
            "frame 11 17\n"
            "frame 12 500\n"
            "mark 20 ('H', 'pts/4')\n");

  // Killed inside the last frame: the Python reader, too, ends after the whole ones.
  const auto bytes = FileBytes(PathOf("rec.krec"));
  // The closing mark takes its fixed bytes plus 5 for "pts/4". Another 100 bytes off the end falls
  // inside frame 12, so both the mark and that frame must be missing from the output.
  const std::size_t cut = bytes.size() - record::kMarkFixedBytes - 5 - 100;
  {
    std::ofstream file(PathOf("cut.krec"), std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(cut));
  }
  const std::string partial = Output("python3 " + PathOf("reader.py") + " " + PathOf("cut.krec"));
  EXPECT_EQ(partial.substr(partial.find('\n') + 1),
            "mark 5 ('O', 'pts/4')\n"
            "frame 10 500\n"
            "frame 11 17\n");
}

}  // namespace
