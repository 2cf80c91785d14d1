// A test helper that captures what `pf` writes to the screen.
#ifndef LYNXVALE_PEDIGREE_SCREEN_CAPTURE_H_
#define LYNXVALE_PEDIGREE_SCREEN_CAPTURE_H_

#include <cstdio>
#include <cstdlib>
#include <string>

#include "myio/output.h"

class ScreenCapture {
 public:
  ScreenCapture() {
    stream_ = open_memstream(&data_, &size_);
    previous_ = setScreenStream(stream_);
    previousMode_ = setOutputMode(kToScreen);
  }
  ~ScreenCapture() {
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

#endif  // LYNXVALE_PEDIGREE_SCREEN_CAPTURE_H_
