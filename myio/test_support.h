// Test helpers for everything that prints or waits for keys: captured screen output, scripted
// keys, and a child process for what ends the program.
#ifndef LYNXVALE_MYIO_TEST_SUPPORT_H_
#define LYNXVALE_MYIO_TEST_SUPPORT_H_

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <initializer_list>
#include <string>

#include "myio/keyboard.h"
#include "myio/output.h"

namespace lynxvale_testing {

// Runs `body` in a child process and gives the signal that ended the child, or 0 when the
// child ended without one.
template <typename Body>
int signalEndingChild(Body body) {
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// Gives the scripted keys one by one, then the end of input.
class ScriptedKeys : public KeySource {
 public:
  explicit ScriptedKeys(std::initializer_list<int> keys) : keys_(keys) {
    previous_ = setKeySource(this);
  }
  ~ScriptedKeys() override { setKeySource(previous_); }
  int readKeyNoWait() override {
    if (keys_.empty()) return kEndOfInput;
    int key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void waitForKey() override {}
  void beginWait() override {
    if (depth_++ == 0) ++waits_;
  }
  void endWait() override { --depth_; }
  size_t left() const { return keys_.size(); }
  // How many waits began while no other was going on.
  int waits() const { return waits_; }

 private:
  std::deque<int> keys_;
  int depth_ = 0;
  int waits_ = 0;
  KeySource* previous_;
};

// Captures what goes to the screen destination.
class Screen {
 public:
  Screen() {
    stream_ = open_memstream(&data_, &size_);
    previous_ = setScreenStream(stream_);
    previousMode_ = setOutputMode(kToScreen);
  }
  ~Screen() {
    setOutputMode(previousMode_);
    setScreenStream(previous_);
    std::fclose(stream_);
    std::free(data_);
  }
  std::string text() {
    std::fflush(stream_);
    return std::string(data_, size_);
  }

 private:
  std::FILE* stream_;
  std::FILE* previous_;
  int previousMode_;
  char* data_ = nullptr;
  size_t size_ = 0;
};

// In a death test: the screen goes to standard error, where the test can match it, and the
// pauses take the scripted keys.
class ScreenToStderr {
 public:
  explicit ScreenToStderr(std::initializer_list<int> keys = {}) : keys_(keys) {
    setScreenStream(stderr);
    setOutputMode(kToScreen);
  }

 private:
  ScriptedKeys keys_;
};

// Matches the whole of what a death test left on standard error.
inline testing::Matcher<const std::string&> screenIs(const std::string& text) {
  return testing::Eq(text);
}

}  // namespace lynxvale_testing

#endif  // LYNXVALE_MYIO_TEST_SUPPORT_H_
