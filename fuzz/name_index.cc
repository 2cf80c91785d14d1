// Fuzzes the name index against a plain walk of the database list: every lookup finds the
// record and the sex that the walk finds (also one that must not take a given record), after
// any mix of declarations, renames and sexes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "pedigree/database.h"
#include "pedigree/lookup_reference.h"

namespace {

void requireSameAsTheWalk(const char* text, const CatRecord* skip) {
  if (!findsAsTheWalk(text, skip)) std::abort();
}

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // A name: mostly of a few letters, so that names share beginnings and differ in case or
  // underscores only, now and then any byte; a length byte above 127 begins it with a run of
  // letters that reaches the end of the name field.
  std::string name() {
    static const char kLetters[] = "aAbB_ c";
    uint8_t length = byte();
    std::string text;
    if (length > 127) text.assign(length - 4, 'a');
    for (int k = length % 8; k > 0; --k) {
      uint8_t c = byte();
      text += c < 0x80 ? kLetters[c % 7] : static_cast<char>(c - 0x7F);
    }
    return text;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lynxvale_fuzzing::setUpRun();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  initDatabase();
  std::vector<CatRecord*> cats = {catDatabase.UnknownSire, catDatabase.UnknownDam};
  Input input(data, size);
  while (!input.empty()) {
    uint8_t operation = input.byte();
    CatRecord* some = cats[input.byte() % cats.size()];
    switch (operation % 4) {
      case 0:
        cats.push_back(newCatNamed(input.name().c_str()));
        break;
      case 1:
        renameCat(some, input.name().c_str());
        break;
      case 2: {
        static const Probability kSexes[] = {kCertain, 0, kNotStated, 1};
        setCatSex(some, kSexes[input.byte() % 4]);
        break;
      }
      default:
        requireSameAsTheWalk(input.name().c_str(), some);
        break;
    }
  }
  for (CatRecord* cat : cats) requireSameAsTheWalk(cat->name(), cat);
  return 0;
}
