// Keyboard input, numbered pauses and assertion reports.
#include "myio/keyboard.h"

#include "myio/chars.h"
#include "myio/fatal_exit.h"
#include "myio/output.h"

namespace {

KeySource* currentSource = nullptr;
int lastKey = 0;

KeySource& keys() { return currentSource != nullptr ? *currentSource : consoleKeySource(); }

// Holds the key source in its waiting state for the length of one wait.
class WaitScope {
 public:
  WaitScope() { keys().beginWait(); }
  ~WaitScope() { keys().endWait(); }
  WaitScope(const WaitScope&) = delete;
  WaitScope& operator=(const WaitScope&) = delete;
};

// The next key of a wait: blocks instead of asking again and again while none waits.
int nextKey() {
  for (;;) {
    int key = keys().readKeyNoWait();
    if (key != 0) return key;
    keys().waitForKey();
  }
}

}  // namespace

KeySource* setKeySource(KeySource* source) {
  KeySource* previous = &keys();
  currentSource = source;
  return previous;
}

int readKeyNoWait() {
  WaitScope scope;
  int key = keys().readKeyNoWait();
  return key == kEndOfInput ? 0 : key;
}

int readDistinctKey(int reset) {
  WaitScope scope;
  if (reset != 0) lastKey = 0;
  for (;;) {
    int key = nextKey();
    if (key == kEndOfInput) return 0;
    if (key != lastKey) {
      lastKey = key;
      return key;
    }
  }
}

uint32_t inputLine(char* buffer, uint32_t size) {
  if (size == 0) {
    assertReport("MYIO", 468);
    return 0;
  }
  // One wait for the whole line: between two keys the terminal would echo and translate.
  WaitScope scope;
  uint32_t stored = 0;
  for (int reset = 1;; reset = 0) {
    int key = readDistinctKey(reset);
    if (key == 0) break;
    pf("%a", key);
    if (isReturn(key)) break;
    if (stored < size - 1) buffer[stored++] = static_cast<char>(key);
    if (stored >= size - 1) break;
  }
  buffer[stored] = '\0';
  return stored;
}

int pauseForKey(int32_t pauseNumber) {
  WaitScope scope;
  for (;;) {
    int key = nextKey();
    if (key == kEndOfInput) return 0;
    key = foldNameChar(key);
    if (key == 'I') {
      pf("\n Pause number %li", pauseNumber);
      continue;
    }
    if (pauseNumber != 0 && key == 'Q') errorExit(kExitUserQuit);
    return key;
  }
}

int myio::pause() { return pauseForKey(1); }

int waitKeyOrQuit() {
  WaitScope scope;
  for (;;) {
    int key = nextKey();
    if (key == kEndOfInput) return 0;
    if (key == 'Q' || key == 'q') errorExit(kExitUserQuit);
    if (key == 207) return key;
  }
}

namespace {
// Reports go to every destination, so that a trace keeps them beside what led to them.
void reportOnAll(const char* format, const char* module, unsigned line) {
  int previous = setOutputMode(kToScreen | kToTrace);
  pf(format, module, line);
  setOutputMode(previous);
}
}  // namespace

int assertReport(const char* module, unsigned line) {
  reportOnAll("\nAssertion failure: %s, line %u ", module, line);
  return pauseForKey(444);
}

void reportLocation(const char* module, unsigned line) {
  reportOnAll("\n at: %s, line %u ", module, line);
}
