// Fuzzes `pf` with any format and a list of values of every kind: no conversion reads past a
// value it was given, none grows without bound, and the count returned is what was written.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "myio/output.h"

namespace {

// The longest text one conversion may give: a width or precision of at most 1024, around the
// 309 digits of the largest double or the 255 bytes of a text shown four characters a byte.
constexpr size_t kLongestConversion = 1400;

std::string written;

ssize_t keep(void*, const char* bytes, size_t size) {
  written.append(bytes, size);
  return static_cast<ssize_t>(size);
}

// Takes the values' description from the front of the input.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  void bytes(void* into, size_t count) {
    auto* out = static_cast<uint8_t*>(into);
    for (size_t k = 0; k < count; ++k) out[k] = byte();
  }
  std::string rest() {
    std::string text(reinterpret_cast<const char*>(data_ + at_), size_ - at_);
    at_ = size_;
    return text.substr(0, text.find('\0'));
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

std::string textNumbered(uint8_t which) {
  switch (which % 6) {
    case 0:
      return "";
    case 1:
      return "Tom";
    case 2:
      return "100% Tom %s %n";
    case 3:
      return std::string(127, 'n');
    case 4: {
      std::string every;
      for (int c = 1; c < 256; ++c) every += static_cast<char>(c);
      return every;
    }
    default:
      return "Unknown Sire";
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lynxvale_fuzzing::setUpRun();
  cookie_io_functions_t functions = {};
  functions.write = keep;
  setScreenStream(fopencookie(nullptr, "w", functions));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input input(data, size);
  // Each value lives in memory of exactly its own size, so a read past it is caught.
  std::deque<std::string> texts;
  std::deque<std::vector<int32_t>> arrays;
  std::deque<int32_t> counts;
  std::vector<PfArg> args;
  for (int n = input.byte() % 8; n > 0; --n) {
    switch (input.byte() % 6) {
      case 0: {
        uint32_t value;
        input.bytes(&value, sizeof value);
        args.emplace_back(value);
        break;
      }
      case 1: {
        double value;
        input.bytes(&value, sizeof value);
        args.emplace_back(value);
        break;
      }
      case 2:
        texts.push_back(textNumbered(input.byte()));
        args.emplace_back(texts.back().c_str());
        break;
      case 3:
        counts.push_back(-1);
        args.emplace_back(&counts.back());
        break;
      case 4: {
        std::vector<int32_t>& values = arrays.emplace_back(input.byte() % 17);
        for (int32_t& value : values) input.bytes(&value, sizeof value);
        args.emplace_back(std::span<const int32_t>(values));
        break;
      }
      default:
        args.emplace_back(static_cast<const void*>(&args));
        break;
    }
  }
  std::string format = input.rest();

  written.clear();
  int sent = pfFormat(format.c_str(), args.data(), args.size());
  std::fflush(nullptr);

  // The bad-specifier report is written by calls of its own, which this call does not count.
  if (sent < 0 || written.size() < static_cast<size_t>(sent)) std::abort();
  if (written.find(">>>>Bad pf format specifier: ") == std::string::npos &&
      written.size() != static_cast<size_t>(sent)) {
    std::abort();
  }
  size_t conversions = static_cast<size_t>(std::count(format.begin(), format.end(), '%'));
  if (written.size() > format.size() + (conversions + 1) * kLongestConversion) std::abort();
  for (int32_t count : counts) {
    if (count > sent) std::abort();
  }
  return 0;
}
