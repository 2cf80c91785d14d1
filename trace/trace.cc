// The diagnostic trace module: the trace file, the watched integer and the checkpoint ring.
#include "trace/trace.h"

#include <cstdio>
#include <ctime>

#include "fileio/file_record.h"
#include "myio/fatal_exit.h"
#include "myio/keyboard.h"
#include "myio/module_hook.h"
#include "myio/output.h"

namespace {

constexpr const char* kTraceName = "PEDnew.txt";
constexpr const char* kOldTraceName = "PEDold.txt";
constexpr const char* kDashes = "\n --------------------------------------------- ";
// Each priming name is one object, so that its passes are recognised as the same checkpoint.
constexpr const char* kInitial0 = "Initial0";
constexpr const char* kInitial1 = "Initial1";

int32_t unwatched = 0;
int32_t* watched = &unwatched;
int32_t lastValue = 0;
CheckpointRing ring;
// The open trace file, or none; its stream is the output's trace destination meanwhile.
FileRecord* traceRecord = nullptr;

bool started() { return traceRecord != nullptr && traceRecord->stream != nullptr; }

// The local time in the standard 24-character form, with its line feed.
struct TimeText {
  char text[32];
};

TimeText now() {
  TimeText result = {};
  std::time_t clock = std::time(nullptr);
  std::tm local = {};
  localtime_r(&clock, &local);
  std::strftime(result.text, sizeof result.text, "%a %b %e %H:%M:%S %Y\n", &local);
  return result;
}

int previousEntry(int position) { return position == 0 ? kCheckpointRingSize - 1 : position - 1; }

void start() {
  // Not a second time: rotating now would rename the file in use and lose its record.
  if (started()) return;
  for (int round = 0; round < 3; ++round) {
    checkpoint(kInitial0, 0);
    checkpoint(kInitial1, 1);
  }
  std::remove(kOldTraceName);
  std::rename(kTraceName, kOldTraceName);
  FileRecord* record = openForWrite(nullptr, kTraceName, 0, DirectWrite);
  if (record->mode != kOpenForWriting) {
    pf("\n");
    pf("\n Can't open diagnostic output file");
    pf("\n");
    errorExit(kExitFatal);
  }
  traceRecord = record;
  traceStream = record->stream;
  int previous = setOutputMode(kToTrace);
  pf("\n Lynxvale output text opened %s", now().text);
  pf(kDashes);
  setOutputMode(previous);
}

void stop() {
  if (!started()) return;
  int previous = setOutputMode(kToTrace);
  pf(kDashes);
  pf("\n closed %s", now().text);
  setOutputMode(previous);
  FileRecord* record = traceRecord;
  // Nothing may write to the trace once its stream is closed.
  traceRecord = nullptr;
  traceStream = nullptr;
  closeWrite(record);
  pf("\nClosing down diagnosis module:");
}

}  // namespace

int diagnosisModule(int phase, int /*userValue*/) {
  if (phase == kPhaseStart) start();
  if (phase == kPhaseStop) stop();
  return phase;
}

void watchLocation(int32_t& location) {
  watched = &location;
  lastValue = location;
}

int32_t watchedValue() { return *watched; }

void checkpoint(const char* name, int32_t data) {
  int32_t value = *watched;
  if (ring.entries[ring.position].name != name) {
    ring.position = (ring.position + 1) % kCheckpointRingSize;
    ring.entries[ring.position] = CheckpointEntry{name, 0, data};
  }
  const CheckpointEntry& current = ring.entries[ring.position];
  ++ring.entries[ring.position].count;
  if (value == lastValue) return;

  // Without a trace file the report still reaches the screen.
  int previous = setOutputMode(kToScreen | kToTrace);
  pf("\n Value changed from %x to %x", lastValue, value);
  lastValue = value;
  if (current.count == 1) {
    const CheckpointEntry& before = ring.entries[previousEntry(ring.position)];
    pf("\n between %s %i and %s %i", before.name, before.data, current.name, current.data);
  } else {
    pf("\n between two %s %i", current.name, current.data);
  }
  for (int shown = 0, at = ring.position; shown < kCheckpointRingSize;
       ++shown, at = previousEntry(at)) {
    const CheckpointEntry& entry = ring.entries[at];
    pf("\n %s %i [%i]", entry.name, entry.data, entry.count);
  }
  if (started()) std::fflush(traceRecord->stream);
  pauseForKey(3);
  setOutputMode(previous);
}

const CheckpointRing& checkpointRing() { return ring; }
