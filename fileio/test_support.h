// Test helpers for file work: a fresh working folder, files written and read whole.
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

#include "myio/test_support.h"

namespace lynxvale_testing {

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
  std::string listing() const { return listingOf(path_); }
  // The same for any folder.
  static std::string listingOf(const std::string& path) {
    std::string names;
    std::deque<std::string> sorted;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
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

}  // namespace lynxvale_testing

#endif  // LYNXVALE_FILEIO_TEST_SUPPORT_H_
