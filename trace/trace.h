// The diagnostic trace module: copies the output sent to the trace destination into
// "PEDnew.txt" (keeping the previous trace as "PEDold.txt"), and watches one integer, reporting
// its changes at named checkpoints.
#ifndef LYNXVALE_TRACE_TRACE_H_
#define LYNXVALE_TRACE_TRACE_H_

#include <cstdint>

constexpr int kCheckpointRingSize = 6;

// One run of consecutive passes of one checkpoint.
struct CheckpointEntry {
  const char* name = "";  // compared by identity, not by content
  uint32_t count = 0;
  int32_t data = 0;  // the data of the run's first pass
};

struct CheckpointRing {
  CheckpointEntry entries[kCheckpointRingSize];
  int position = 0;  // the newest entry
};

// The module's hook: phase 2 starts it (rotates the trace files, opens "PEDnew.txt" and writes
// the header), phase 1 stops it (footer, close, then "\nClosing down diagnosis module:"); any
// other phase does nothing. Returns the phase. A start while the module runs and a stop while
// it does not are ignored. A trace file that cannot be opened ends the run with exit code 1.
int diagnosisModule(int phase, int userValue);

// From now on checkpoints watch `location`, taking its current value as the last one seen.
// `location` must outlive the watch.
void watchLocation(int32_t& location);

// The current value of the watched integer (0 while nothing is watched).
int32_t watchedValue();

// Records a pass of the checkpoint `name` (a text that lives for the whole run) with `data`.
// When the watched value has changed since the last checkpoint that saw a change, reports the
// change on the screen and in the trace and pauses (number 3).
void checkpoint(const char* name, int32_t data);

// The remembered checkpoints.
const CheckpointRing& checkpointRing();

#endif  // LYNXVALE_TRACE_TRACE_H_
