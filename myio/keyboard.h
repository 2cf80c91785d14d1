// Keyboard input, numbered pauses and assertion reports.
//
// Keys come from a key source: the console by default, a script in tests. Every wait ends at
// the end of input (standard input at its end, closed or hung up): `pauseForKey`,
// `readDistinctKey` and `waitKeyOrQuit` then return 0 and `inputLine` ends its line, so the
// program never waits for a key that cannot come.
#ifndef LYNXVALE_MYIO_KEYBOARD_H_
#define LYNXVALE_MYIO_KEYBOARD_H_

#include <cstdint>

// What `KeySource::readKeyNoWait` gives when no key will ever come.
constexpr int kEndOfInput = -1;

class KeySource {
 public:
  virtual ~KeySource() = default;
  // The code (1..255) of a key read without echo, 0 when none waits, or kEndOfInput. A key
  // without a character code gives 0 and then its second code on the next call.
  virtual int readKeyNoWait() = 0;
  // Blocks until a key waits or the input has ended; returns at once if one already waits.
  virtual void waitForKey() = 0;
  // Bracket a wait, so that a terminal reads keys one by one without echo only meanwhile.
  virtual void beginWait() {}
  virtual void endWait() {}
};

// Makes `source` the source of keys (none: the console) and returns the previous one.
KeySource* setKeySource(KeySource* source);

// The console's key source.
KeySource& consoleKeySource();

// The code of a waiting key read without echo, or 0 when none waits (or none ever will).
int readKeyNoWait();

// Waits for a key that is not 0 and not the key it returned last; a non-zero `reset` forgets
// that key first. Returns 0 only at the end of input.
int readDistinctKey(int reset);

// Reads keys with echo into `buffer` until Enter or until `size` - 1 are stored, terminates
// the text and returns the number stored. A size of 0 gives an assertion report, stores
// nothing and returns 0.
uint32_t inputLine(char* buffer, uint32_t size);

// Waits for a key and returns it folded with `foldNameChar`. I shows the pause number and goes
// on waiting; Q ends the run with exit code 123 unless `pauseNumber` is 0.
int pauseForKey(int32_t pauseNumber);

// Waits for code 207 and returns it; Q or q ends the run with exit code 123.
int waitKeyOrQuit();

// Reports a failed internal check of `module` at `line` on every destination, then pauses
// (number 444) and returns the key that ended the pause.
int assertReport(const char* module, unsigned line);

// As `assertReport`, with "at:" instead and no pause.
void reportLocation(const char* module, unsigned line);

namespace myio {
// `pauseForKey` with pause number 1. (The global name belongs to the POSIX function.)
int pause();
}  // namespace myio

#endif  // LYNXVALE_MYIO_KEYBOARD_H_
