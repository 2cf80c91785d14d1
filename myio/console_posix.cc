// The console on a POSIX system: its key source, and whether a stream is a terminal. On a
// terminal, keys are read one by one without echo only while a wait is going on; the terminal's
// settings are put back when the wait ends and on every way out of the program. Without a
// terminal each byte of standard input is a key.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "myio/keyboard.h"
#include "myio/output.h"
#include "myio/signals.h"

namespace {

constexpr int kInput = 0;
constexpr int kEscape = 27;
// How long the rest of an escape sequence may take to arrive after its ESC.
constexpr int kSequenceMillis = 30;

// Settings saved when a wait first switched the terminal; written back from one place.
struct termios savedTerminal;
struct termios keyByKeyTerminal;
volatile std::sig_atomic_t terminalSwitched = 0;

void restoreTerminal() {
  if (terminalSwitched) {
    tcsetattr(kInput, TCSANOW, &savedTerminal);
    terminalSwitched = 0;
  }
}

// After Ctrl-Z and fg the shell has given the terminal its own settings back.
void switchAgainOnContinue(int) {
  if (terminalSwitched) tcsetattr(kInput, TCSANOW, &keyByKeyTerminal);
}

void guardExits() {
  static bool guarded = false;
  if (guarded) return;
  guarded = true;
  std::atexit(restoreTerminal);
  cleanUpOnSignals(restoreTerminal);
  struct sigaction action = {};
  action.sa_handler = switchAgainOnContinue;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGCONT, &action, nullptr);
}

// True when a byte can be read within `millis` (negative: no limit), or the input has ended.
bool inputReady(int millis) {
  struct pollfd request = {kInput, POLLIN, 0};
  for (;;) {
    int result = poll(&request, 1, millis);
    if (result >= 0) return result > 0;
    if (errno != EINTR) return true;  // the read that follows reports the failure
  }
}

// One byte, 0..255, or kEndOfInput.
int readByte() {
  unsigned char byte;
  for (;;) {
    ssize_t count = read(kInput, &byte, 1);
    if (count == 1) return byte;
    if (count < 0 && errno == EINTR) continue;
    return kEndOfInput;
  }
}

// The second code that a PC keyboard gives for a cursor or function key after its 0.
int keyCodeOfSequence(int parameter, int final) {
  switch (final) {
    case 'A':
      return 72;
    case 'B':
      return 80;
    case 'C':
      return 77;
    case 'D':
      return 75;
    case 'H':
      return 71;
    case 'F':
      return 79;
    case 'P':
      return 59;
    case 'Q':
      return 60;
    case 'R':
      return 61;
    case 'S':
      return 62;
    case '~':
      switch (parameter) {
        case 1:
        case 7:
          return 71;
        case 2:
          return 82;
        case 3:
          return 83;
        case 4:
        case 8:
          return 79;
        case 5:
          return 73;
        case 6:
          return 81;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
          return 59 + parameter - 11;
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
          return 64 + parameter - 17;
        case 23:
          return 133;
        case 24:
          return 134;
      }
  }
  return 0;
}

class ConsoleKeySource : public KeySource {
 public:
  int readKeyNoWait() override {
    if (pendingSecondCode_ != 0) {
      int code = pendingSecondCode_;
      pendingSecondCode_ = 0;
      return code;
    }
    if (ended_) return kEndOfInput;
    if (!inputReady(0)) return 0;
    int key = readByte();
    if (key == kEndOfInput) {
      ended_ = true;
      return kEndOfInput;
    }
    if (key == kEscape && isTerminal()) return readEscapeSequence();
    return key;
  }

  void waitForKey() override {
    if (pendingSecondCode_ == 0 && !ended_) inputReady(-1);
  }

  void beginWait() override {
    if (waitDepth_++ > 0 || !isTerminal()) return;
    if (tcgetattr(kInput, &savedTerminal) != 0) return;
    guardExits();
    keyByKeyTerminal = savedTerminal;
    keyByKeyTerminal.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    keyByKeyTerminal.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);  // Enter is 13
    keyByKeyTerminal.c_cc[VMIN] = 1;
    keyByKeyTerminal.c_cc[VTIME] = 0;
    terminalSwitched = 1;
    tcsetattr(kInput, TCSANOW, &keyByKeyTerminal);
  }

  void endWait() override {
    if (--waitDepth_ == 0) restoreTerminal();
  }

 private:
  bool isTerminal() {
    if (terminal_ < 0) terminal_ = isatty(kInput) ? 1 : 0;
    return terminal_ == 1;
  }

  // Consumes a whole cursor or function key sequence, so none of it is left for the shell,
  // and gives 0 with its second code to follow. A lone ESC is the Escape key.
  int readEscapeSequence() {
    if (!inputReady(kSequenceMillis)) return kEscape;
    int introducer = readByte();
    if (introducer != '[' && introducer != 'O') return kEscape;
    int parameter = 0;
    int finalByte = 0;
    bool firstParameter = true;
    for (bool first = true; inputReady(kSequenceMillis); first = false) {
      int byte = readByte();
      if (byte == kEndOfInput) break;
      if (first && introducer == '[' && byte == '[') {
        // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
        if (inputReady(kSequenceMillis)) finalByte = readByte();
        if (finalByte < 'A' || finalByte > 'E') return kEscape;
        pendingSecondCode_ = 59 + (finalByte - 'A');
        return 0;
      }
      if (byte >= '0' && byte <= '9') {
        if (firstParameter && parameter < 1000) parameter = parameter * 10 + (byte - '0');
      } else if (byte == ';') {
        firstParameter = false;
      } else if (byte >= 0x40 && byte <= 0x7E) {
        finalByte = byte;
        break;
      }
    }
    int code = keyCodeOfSequence(parameter, finalByte);
    if (code == 0) return kEscape;
    pendingSecondCode_ = code;
    return 0;
  }

  int terminal_ = -1;
  int waitDepth_ = 0;
  int pendingSecondCode_ = 0;
  bool ended_ = false;
};

}  // namespace

KeySource& consoleKeySource() {
  static ConsoleKeySource console;
  return console;
}

bool isTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }
