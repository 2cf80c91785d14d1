// Tests of the console's key source on a real pseudo-terminal: keys without echo during a
// wait, the escape sequences of cursor and function keys, and the terminal put back after.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "myio/keyboard.h"

namespace {

// A child process whose standard input and output are the terminal side of a pseudo-terminal. The
// test types on the other side and reads what the child reports through a pipe.
class TerminalChild {
 public:
  // Runs `body` in the child with `report` as the pipe to write to.
  template <typename Body>
  bool start(Body body) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return false;
    int terminal = open(ptsname(master_), O_RDWR | O_NOCTTY);
    int pipeEnds[2];
    if (terminal < 0 || pipe(pipeEnds) != 0) return false;
    child_ = fork();
    if (child_ == 0) {
      dup2(terminal, 0);
      dup2(terminal, 1);
      close(master_);
      close(pipeEnds[0]);
      body(pipeEnds[1]);
      _exit(0);
    }
    settings_ = terminal;
    close(pipeEnds[1]);
    report_ = pipeEnds[0];
    return child_ > 0;
  }

  ~TerminalChild() {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (settings_ >= 0) close(settings_);
    if (report_ >= 0) close(report_);
  }

  bool keyByKey() {
    struct termios settings;
    return tcgetattr(settings_, &settings) == 0 && (settings.c_lflag & (ICANON | ECHO)) == 0;
  }

  // What a shell does when it takes the terminal back: a line at a time, with echo.
  void lineByLine() {
    struct termios settings;
    ASSERT_EQ(tcgetattr(settings_, &settings), 0);
    settings.c_lflag |= ICANON | ECHO;
    ASSERT_EQ(tcsetattr(settings_, TCSANOW, &settings), 0);
  }

  // Waits until the child's wait has switched the terminal, as a typist would not notice.
  bool awaitKeyByKey() {
    for (int tries = 0; tries < 2000; ++tries) {
      if (keyByKey()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  void type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // The next number the child reported, or -100 when none came within two seconds.
  int reported() {
    struct pollfd request = {report_, POLLIN, 0};
    int value;
    if (poll(&request, 1, 2000) != 1 || read(report_, &value, sizeof value) != sizeof value) {
      return -100;
    }
    return value;
  }

  // What the terminal showed (its echo), read without waiting.
  std::string shown() {
    std::string text;
    char buffer[256];
    struct pollfd request = {master_, POLLIN, 0};
    while (poll(&request, 1, 50) == 1) {
      ssize_t count = read(master_, buffer, sizeof buffer);
      if (count <= 0) break;
      text.append(buffer, static_cast<size_t>(count));
    }
    return text;
  }

  // Whether the child ended normally.
  bool ended() {
    int status = 0;
    pid_t child = child_;
    child_ = -1;
    return waitpid(child, &status, 0) == child && WIFEXITED(status);
  }

  pid_t child() const { return child_; }

 private:
  int master_ = -1;
  int settings_ = -1;  // the terminal side, to read and set its settings
  int report_ = -1;
  pid_t child_ = -1;
};

void send(int pipe, int value) {
  if (write(pipe, &value, sizeof value) != sizeof value) _exit(2);
}

// The bytes still waiting on standard input.
int unread() {
  int count = 0;
  ioctl(0, FIONREAD, &count);
  return count;
}

// One wait for a key, as every wait of the program makes it.
int waitForKey() {
  KeySource& keys = consoleKeySource();
  keys.beginWait();
  keys.waitForKey();
  int key = keys.readKeyNoWait();
  keys.endWait();
  return key;
}

}  // namespace

TEST(ConsoleKeys, SequencesOfCursorAndFunctionKeysGiveZeroThenTheirCodeAndLeaveNothing) {
  static const struct {
    const char* typed;
    std::vector<int> codes;
  } cases[] = {
      {"\x1b[A", {0, 72}},     // up
      {"\x1b[1;5C", {0, 77}},  // Ctrl and right
      {"\x1bOP", {0, 59}},     // F1 of xterm
      {"\x1b[[E", {0, 63}},    // F5 of the Linux console
      {"\x1b[15~", {0, 63}},   // F5 of xterm
      {"\x1b[6~", {0, 81}},    // page down
      {"\x1b", {27}},          // Escape alone
      {"\x1b[Z", {27}},        // a sequence without a PC code
      {"\r", {13}},            // Enter
  };
  constexpr size_t count = sizeof cases / sizeof cases[0];
  TerminalChild terminal;
  if (!terminal.start([](int pipe) {
        for (size_t at = 0; at < count; ++at) {
          int key = waitForKey();
          send(pipe, key);
          if (key == 0) send(pipe, consoleKeySource().readKeyNoWait());
          send(pipe, unread());
        }
      })) {
    GTEST_SKIP() << "no pseudo-terminal here";
  }
  for (const auto& test : cases) {
    ASSERT_TRUE(terminal.awaitKeyByKey()) << test.typed + 1;
    terminal.type(test.typed);
    for (int code : test.codes) EXPECT_EQ(terminal.reported(), code) << test.typed + 1;
    EXPECT_EQ(terminal.reported(), 0) << "bytes left after " << test.typed + 1;
  }
  EXPECT_TRUE(terminal.ended());
  EXPECT_FALSE(terminal.keyByKey()) << "the terminal was not put back";
  EXPECT_EQ(terminal.shown(), "") << "keys were echoed";
}

TEST(ConsoleKeys, ALineEndsAtEnterAndEachKeyIsShownOnce) {
  TerminalChild terminal;
  if (!terminal.start([](int pipe) {
        char line[40];
        send(pipe, static_cast<int>(inputLine(line, sizeof line)));
        send(pipe, line[0] == 'a' && line[1] == 'b' ? 1 : 0);
      })) {
    GTEST_SKIP() << "no pseudo-terminal here";
  }
  ASSERT_TRUE(terminal.awaitKeyByKey());
  terminal.type("ab\r");
  EXPECT_EQ(terminal.reported(), 2);
  EXPECT_EQ(terminal.reported(), 1);
  EXPECT_TRUE(terminal.ended());
  EXPECT_EQ(terminal.shown(), "ab[0D]");
  EXPECT_FALSE(terminal.keyByKey());
}

TEST(ConsoleKeys, AWaitResumedAfterASuspendSwitchesTheTerminalAgain) {
  TerminalChild terminal;
  if (!terminal.start([](int pipe) { send(pipe, waitForKey()); })) {
    GTEST_SKIP() << "no pseudo-terminal here";
  }
  ASSERT_TRUE(terminal.awaitKeyByKey());
  // What a shell does on Ctrl-Z and fg: its own settings back, then the child continues.
  kill(terminal.child(), SIGSTOP);
  terminal.lineByLine();
  ASSERT_FALSE(terminal.keyByKey());
  kill(terminal.child(), SIGCONT);
  ASSERT_TRUE(terminal.awaitKeyByKey());
  terminal.type("x");
  EXPECT_EQ(terminal.reported(), 'x');
  EXPECT_TRUE(terminal.ended());
}
