// Test helpers for file work: a fresh working folder, scripted keys, captured screen output.
#ifndef LYNXVALE_FILEIO_TEST_SUPPORT_H_
#define LYNXVALE_FILEIO_TEST_SUPPORT_H_

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "myio/keyboard.h"
#include "myio/output.h"

namespace fileio_testing {

// Runs the test inside a fresh temporary folder, and goes back and removes it afterwards.
class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/lynxvale-test-XXXXXX";
    path_ = mkdtemp(pattern);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~TempFolder() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }
  const std::string& path() const { return path_; }
  // The names of the files in the folder, sorted, separated by spaces.
  std::string listing() const {
    std::string names;
    std::deque<std::string> sorted;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      sorted.push_back(entry.path().filename().string());
    }
    std::sort(sorted.begin(), sorted.end());
    for (const auto& name : sorted) names += (names.empty() ? "" : " ") + name;
    return names;
  }

 private:
  std::string path_;
  std::filesystem::path previous_;
};

inline void writeFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary);
  out << bytes;
}

inline std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

}  // namespace fileio_testing

#endif  // LYNXVALE_FILEIO_TEST_SUPPORT_H_
