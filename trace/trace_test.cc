// Tests of the diagnostic trace module, each in a fresh temporary folder.
#include "trace/trace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <string>

#include "fileio/file_record.h"
#include "fileio/test_support.h"
#include "myio/module_hook.h"
#include "myio/output.h"

using lynxvale_testing::readFile;
using lynxvale_testing::Screen;
using lynxvale_testing::screenIs;
using lynxvale_testing::ScreenToStderr;
using lynxvale_testing::ScriptedKeys;
using lynxvale_testing::TempFolder;
using lynxvale_testing::writeFile;

namespace {

const std::string kDashes = "\n --------------------------------------------- ";
const char* const kLoad = "Load";
const char* const kSave = "Save";

// Whether `text` has at `at` a local time in the standard form, 24 characters and a line feed.
bool isTimeText(const std::string& text, size_t at) {
  // A upper-case, a lower-case, 9 a digit, _ a digit or a space (the day of the month).
  static const std::string kForm = "Aaa Aaa _9 99:99:99 9999\n";
  if (text.size() < at + kForm.size()) return false;
  for (size_t k = 0; k < kForm.size(); ++k) {
    int c = static_cast<unsigned char>(text[at + k]);
    bool fits = kForm[k] == 'A'   ? std::isupper(c) != 0
                : kForm[k] == 'a' ? std::islower(c) != 0
                : kForm[k] == '9' ? std::isdigit(c) != 0
                : kForm[k] == '_' ? c == ' ' || std::isdigit(c) != 0
                                  : c == kForm[k];
    if (!fits) return false;
  }
  return true;
}

// The trace file with each time text, checked for its standard form, replaced by TIME.
std::string traceWithoutTimes(const std::string& name = "PEDnew.txt") {
  std::string text = readFile(name);
  for (const char* before : {" opened ", " closed "}) {
    size_t at = text.find(before);
    if (at == std::string::npos) continue;
    at += std::strlen(before);
    if (isTimeText(text, at)) text.replace(at, 25, "TIME");
  }
  return text;
}

std::string header() { return "\n Lynxvale output text opened TIME" + kDashes; }
std::string footer() { return kDashes + "\n closed TIME"; }

// The ring newest first, one "name data [count]" line each.
std::string ringLines() {
  const CheckpointRing& ring = checkpointRing();
  std::string lines;
  for (int shown = 0, at = ring.position; shown < kCheckpointRingSize; ++shown) {
    const CheckpointEntry& entry = ring.entries[at];
    lines += "\n " + std::string(entry.name) + " " + std::to_string(entry.data) + " [" +
             std::to_string(entry.count) + "]";
    at = at == 0 ? kCheckpointRingSize - 1 : at - 1;
  }
  return lines;
}

class TraceTest : public testing::Test {
 protected:
  void SetUp() override {
    value_ = 0;
    watchLocation(value_);
  }
  void TearDown() override { diagnosisModule(kPhaseStop, 0); }

  static inline int32_t value_ = 0;
  TempFolder folder_;
  Screen screen_;
};

}  // namespace

TEST_F(TraceTest, ShortRunWritesHeaderTracedOutputAndFooter) {
  EXPECT_EQ(diagnosisModule(kPhaseStart, 99), kPhaseStart);
  EXPECT_EQ(folder_.listing(), "PEDnew.txt");  // no earlier traces: nothing to rotate
  pf("screen only");
  int previous = setOutputMode(kToTrace);
  pf("\ntrace only %i", 42);
  setOutputMode(kToScreen | kToTrace);
  pf("\nboth");
  setOutputMode(previous);
  EXPECT_EQ(diagnosisModule(kPhaseStop, 99), kPhaseStop);
  EXPECT_EQ(traceWithoutTimes(), header() + "\ntrace only 42\nboth" + footer());
  EXPECT_EQ(screen_.text(), "screen only\nboth\nClosing down diagnosis module:");
  EXPECT_EQ(traceStream, nullptr);
}

TEST_F(TraceTest, StartsKeepTheTwoNewestTraces) {
  for (const char* run : {"one", "two", "three"}) {
    diagnosisModule(kPhaseStart, 0);
    setOutputMode(kToTrace);
    pf(run);
    setOutputMode(kToScreen);
    diagnosisModule(kPhaseStop, 0);
  }
  EXPECT_EQ(folder_.listing(), "PEDnew.txt PEDold.txt");
  EXPECT_EQ(traceWithoutTimes("PEDold.txt"), header() + "two" + footer());
  EXPECT_EQ(traceWithoutTimes("PEDnew.txt"), header() + "three" + footer());
}

TEST_F(TraceTest, OtherPhasesAndRepeatedStartsOrStopsDoNothing) {
  EXPECT_EQ(diagnosisModule(0, 0), 0);
  EXPECT_EQ(diagnosisModule(3, 7), 3);
  EXPECT_EQ(diagnosisModule(kPhaseStop, 0), kPhaseStop);  // not started
  EXPECT_EQ(folder_.listing(), "");
  diagnosisModule(kPhaseStart, 0);
  checkpoint(kLoad, 1);
  diagnosisModule(kPhaseStart, 0);  // the running trace and the ring are kept
  EXPECT_EQ(checkpointRing().entries[checkpointRing().position].name, kLoad);
  EXPECT_EQ(folder_.listing(), "PEDnew.txt");
  diagnosisModule(kPhaseStop, 0);
  EXPECT_EQ(traceWithoutTimes(), header() + footer());
  EXPECT_EQ(screen_.text(), "\nClosing down diagnosis module:");
}

TEST_F(TraceTest, OutputForTheTraceGoesOnlyToTheScreenWhileNoTraceIsOpen) {
  setOutputMode(kToScreen | kToTrace);
  pf("before");
  diagnosisModule(kPhaseStart, 0);
  diagnosisModule(kPhaseStop, 0);  // the closing line in this mode reaches the screen alone
  pf(" after");
  setOutputMode(kToScreen);
  EXPECT_EQ(screen_.text(), "before\nClosing down diagnosis module: after");
  EXPECT_EQ(traceWithoutTimes(), header() + footer());
}

TEST_F(TraceTest, StartPrimesTheRing) {
  diagnosisModule(kPhaseStart, 0);
  EXPECT_EQ(ringLines(),
            "\n Initial1 1 [1]\n Initial0 0 [1]\n Initial1 1 [1]"
            "\n Initial0 0 [1]\n Initial1 1 [1]\n Initial0 0 [1]");
}

TEST_F(TraceTest, WithoutAWatchCheckpointsNeverReport) {
  diagnosisModule(kPhaseStart, 0);
  for (int32_t pass = 0; pass < 3; ++pass) {
    checkpoint(kLoad, pass);
  }
  EXPECT_EQ(screen_.text(), "");
  EXPECT_EQ(watchedValue(), 0);
}

TEST_F(TraceTest, ChangeAtAFirstCheckpointIsReportedBetweenTwoCheckpoints) {
  ScriptedKeys keys({'i', 'x'});
  diagnosisModule(kPhaseStart, 0);
  value_ = 16;
  EXPECT_EQ(watchedValue(), 16);
  checkpoint(kLoad, 7);
  const std::string report =
      "\n Value changed from 0 to 10\n between Initial1 1 and Load 7"
      "\n Load 7 [1]\n Initial1 1 [1]\n Initial0 0 [1]\n Initial1 1 [1]\n Initial0 0 [1]"
      "\n Initial1 1 [1]\n Pause number 3";
  EXPECT_EQ(screen_.text(), report);
  EXPECT_EQ(keys.left(), 0u);
  diagnosisModule(kPhaseStop, 0);
  EXPECT_EQ(traceWithoutTimes(), header() + report + footer());
}

TEST_F(TraceTest, ChangeBetweenTwoPassesOfOneCheckpoint) {
  ScriptedKeys keys({'x'});
  diagnosisModule(kPhaseStart, 0);
  checkpoint(kLoad, 7);
  value_ = -1;
  checkpoint(kLoad, 9);  // the entry keeps the data of the first pass
  EXPECT_EQ(screen_.text(),
            "\n Value changed from 0 to ffffffff\n between two Load 7"
            "\n Load 7 [2]\n Initial1 1 [1]\n Initial0 0 [1]\n Initial1 1 [1]\n Initial0 0 [1]"
            "\n Initial1 1 [1]");
  checkpoint(kLoad, 9);  // reported once only
  EXPECT_EQ(checkpointRing().entries[checkpointRing().position].count, 3u);
}

TEST_F(TraceTest, AlternatingCheckpointsTakeAnEntryEachAndAChangeBackIsNotSeen) {
  diagnosisModule(kPhaseStart, 0);
  checkpoint(kLoad, 1);
  value_ = 5;
  value_ = 0;
  checkpoint(kSave, 2);
  checkpoint(kLoad, 3);
  checkpoint(kSave, 4);
  EXPECT_EQ(screen_.text(), "");
  EXPECT_EQ(ringLines(),
            "\n Save 4 [1]\n Load 3 [1]\n Save 2 [1]\n Load 1 [1]\n Initial1 1 [1]"
            "\n Initial0 0 [1]");
}

TEST_F(TraceTest, ChangeWhileNotStartedIsReportedOnTheScreen) {
  ScriptedKeys keys({'x'});
  value_ = 3;
  checkpoint(kLoad, 1);
  EXPECT_EQ(screen_.text().substr(0, 29), "\n Value changed from 0 to 3\n ");
  EXPECT_EQ(keys.left(), 0u);
  EXPECT_EQ(folder_.listing(), "");
}

// Answers the pause with Q after telling on standard error whether the report is on the disk.
class KeysThatLookAtTheTrace : public KeySource {
 public:
  KeysThatLookAtTheTrace() { previous_ = setKeySource(this); }
  ~KeysThatLookAtTheTrace() override { setKeySource(previous_); }
  int readKeyNoWait() override {
    bool stored =
        readFile("PEDnew.txt").find(" between Initial1 1 and Save 2") != std::string::npos;
    std::fputs(stored ? "report stored" : "report not stored", stderr);
    return 'q';
  }
  void waitForKey() override {}

 private:
  KeySource* previous_;
};

TEST_F(TraceTest, ReportIsStoredBeforeThePauseWhereQEndsTheRun) {
  EXPECT_EXIT(
      {
        KeysThatLookAtTheTrace keys;
        diagnosisModule(kPhaseStart, 0);
        value_ = 1;
        checkpoint(kSave, 2);
      },
      testing::ExitedWithCode(123), screenIs("report stored"));
}

TEST_F(TraceTest, TraceFileThatCannotBeOpenedEndsTheRun) {
  // Folders of both names with content: neither the removal nor the rename can clear them.
  mkdir("PEDold.txt", 0777);
  writeFile("PEDold.txt/x", "");
  mkdir("PEDnew.txt", 0777);
  writeFile("PEDnew.txt/x", "");
  EXPECT_EXIT(
      {
        ScreenToStderr screen;
        diagnosisModule(kPhaseStart, 0);
      },
      testing::ExitedWithCode(1),
      screenIs("\n\n Can't open a temp file\n\n\n Can't open diagnostic output file\n"));
}
