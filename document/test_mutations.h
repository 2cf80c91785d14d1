// Damaged copies of a document for the tests that every reader survives what it is given: a
// few bytes changed, markup inserted or cut, the file cut short, the same way on every run.
#ifndef LYNXVALE_DOCUMENT_TEST_MUTATIONS_H_
#define LYNXVALE_DOCUMENT_TEST_MUTATIONS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace lynxvale_testing {

class Mutator {
 public:
  explicit Mutator(uint64_t seed) : state_(seed * 2654435761u + 1) {}

  uint64_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  size_t below(size_t bound) { return bound == 0 ? 0 : next() % bound; }

  // `original` with one to eight changes: bytes set to random values or to the numbers that
  // matter to binary formats, `fragments` inserted, ranges cut out, the end cut off.
  std::string mutate(const std::string& original, const std::vector<std::string>& fragments) {
    static const uint32_t kNumbers[] = {0,          1,          0x7FFFFFFF, 0xFFFFFFFE, 0xFFFFFFFF,
                                        0xFFFFFFFD, 0x40000000, 512,        4096,       109};
    std::string bytes = original;
    size_t changes = 1 + below(8);
    for (size_t change = 0; change < changes && !bytes.empty(); ++change) {
      size_t at = below(bytes.size());
      switch (below(5)) {
        case 0:
          bytes[at] = static_cast<char>(next());
          break;
        case 1: {
          uint32_t number = kNumbers[below(sizeof kNumbers / sizeof kNumbers[0])];
          at &= ~size_t{3};
          for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i) {
            bytes[at + i] = static_cast<char>(number >> (8 * i));
          }
          break;
        }
        case 2:
          if (!fragments.empty()) bytes.insert(at, fragments[below(fragments.size())]);
          break;
        case 3:
          bytes.erase(at, below(64));
          break;
        default:
          if (below(4) == 0) bytes.resize(at);
          break;
      }
    }
    return bytes;
  }

 private:
  uint64_t state_;
};

}  // namespace lynxvale_testing

#endif  // LYNXVALE_DOCUMENT_TEST_MUTATIONS_H_
