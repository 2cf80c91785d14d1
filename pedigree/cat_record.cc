// The store of the records' texts, made at its first use, and the breed-code table.
#include "pedigree/cat_record.h"

#include <cstring>
#include <new>

#include "myio/fatal_exit.h"
#include "myio/keyboard.h"
#include "pedigree/arena.h"

namespace {
const char kNoText[1] = "";
}  // namespace
const char* catTextStart = kNoText;

const char* const kBreedCodes[] = {"27",  "27a", "27b", "27c", "27d", "27e", "27f",
                                   "27g", "27h", "27i", "27j", "72",  ""};
const char* const kBreedColours[] = {
    "Brown", "Blue",        "Chocolate",        "Lilac",  "Red",          "Brown Tortie",
    "Cream", "Blue Tortie", "Chocolate Tortie", "27i???", "Lilac Tortie", "Black"};

namespace {

constexpr size_t kColourCount = sizeof kBreedColours / sizeof *kBreedColours;

// The store of texts: a record names its texts by 32-bit places.
struct TextStore {
  ReservedRun run;
  FixedCatTexts fixed;
  TextPlace colours[kColourCount] = {};
  size_t fixedEnd = 0;
};
TextStore* texts = nullptr;

TextStore& textStore() {
  if (texts != nullptr) return *texts;
  // Made once for the whole run, so that a place stays valid across fresh databases; 4 GiB is
  // as far as a 32-bit place reaches.
  auto* made = new (std::nothrow) TextStore;
  if (made == nullptr || !made->run.reserve(size_t{1} << 32)) endWithoutCatStorage();
  texts = made;
  // Place 0: the empty text.
  texts->run.start()[texts->run.allocate(1)] = '\0';
  FixedCatTexts& fixed = texts->fixed;
  fixed.unknown = keepText("Unknown", 8);
  fixed.notApplicable = keepText("NA", 3);
  fixed.none = keepText("None", 5);
  fixed.dashes = keepText("------", 7);
  for (size_t code = 0; code < kColourCount; ++code) {
    texts->colours[code] = keepText(kBreedColours[code], kColourCapacity);
  }
  texts->fixedEnd = texts->run.used();
  catTextStart = texts->run.start();
  return *texts;
}

}  // namespace

void endWithoutCatStorage() {
  assertReport("LYNXVALE", 180);
  // There is no record to go on with, so the run cannot continue.
  errorExit(kExitFatal);
}

const FixedCatTexts& fixedCatTexts() { return textStore().fixed; }

void forgetCatTexts() { textStore().run.cutTo(textStore().fixedEnd); }

void CatRecord::setColourOfBreed(int code) { colour_ = textStore().colours[code]; }

TextPlace keepText(const char* text, size_t capacity) {
  size_t length = strnlen(text, capacity - 1);
  if (length == 0) return 0;
  ReservedRun& run = textStore().run;
  size_t place;
  try {
    place = run.allocate(length + 1);
  } catch (const std::bad_alloc&) {
    endWithoutCatStorage();
  }
  char* kept = run.start() + place;
  std::memcpy(kept, text, length);
  kept[length] = '\0';
  return static_cast<TextPlace>(place);
}

void CatRecord::setImage(const char* text, TextPlace dataFile) {
  size_t length = strnlen(text, kImageCapacity - 1);
  if (length == 0) {
    image_ = 0;
    return;
  }
  ReservedRun& run = textStore().run;
  size_t place;
  try {
    place = run.allocate(sizeof dataFile + length + 1);
  } catch (const std::bad_alloc&) {
    endWithoutCatStorage();
  }
  char* kept = run.start() + place;
  std::memcpy(kept, &dataFile, sizeof dataFile);
  std::memcpy(kept + sizeof dataFile, text, length);
  kept[sizeof dataFile + length] = '\0';
  image_ = static_cast<TextPlace>(place + sizeof dataFile);
}

const char* CatRecord::imageDataFile() const {
  if (image_ == 0) return catTextStart;
  TextPlace dataFile;
  std::memcpy(&dataFile, catTextStart + image_ - sizeof dataFile, sizeof dataFile);
  return catTextStart + dataFile;
}
