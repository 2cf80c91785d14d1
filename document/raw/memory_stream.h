// A template in memory for the tests and fuzzing of the streamed raw expansion: handed out at
// most `piece` bytes a read, as a file may be, and the document written kept in a string.
#ifndef LYNXVALE_DOCUMENT_RAW_MEMORY_STREAM_H_
#define LYNXVALE_DOCUMENT_RAW_MEMORY_STREAM_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "document/raw/raw_expansion.h"

class MemoryStream : public RawStream {
 public:
  // REQUIRES: `input` outlives the stream; `piece` > 0.
  MemoryStream(const std::string& input, uint32_t piece) : input_(input), piece_(piece) {}
  uint32_t read(unsigned char* area, uint32_t size) override {
    size_t got = std::min<size_t>({size, piece_, input_.size() - at_});
    std::memcpy(area, input_.data() + at_, got);
    at_ += got;
    return static_cast<uint32_t>(got);
  }
  void write(const unsigned char* bytes, uint32_t count) override {
    output.append(reinterpret_cast<const char*>(bytes), count);
  }
  std::string output;

 private:
  const std::string& input_;
  uint32_t piece_;
  size_t at_ = 0;
};

#endif  // LYNXVALE_DOCUMENT_RAW_MEMORY_STREAM_H_
