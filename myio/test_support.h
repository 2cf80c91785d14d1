// Test helpers for everything that prints or waits for keys: captured screen output and
// scripted keys.
#ifndef LYNXVALE_MYIO_TEST_SUPPORT_H_
#define LYNXVALE_MYIO_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <initializer_list>
#include <string>

#include "myio/keyboard.h"
#include "myio/output.h"

namespace lynxvale_testing {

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
  size_t left() const { return keys_.size(); }

 private:
  std::deque<int> keys_;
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
