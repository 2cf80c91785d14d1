// The placeholder letters: steps, selectors, fillers and the start of the layout picture.
#include "document/core/placeholder_scan.h"

#include <charconv>
#include <cstring>

#include "myio/chars.h"
#include "pedigree/database.h"

namespace {

const char kMale[] = "Male";
const char kFemale[] = "Female";
// F of an unknown parent or of a cat in a pedigree loop: filled as a missing value is.
const char kNoValue[] = "";

// Record fields are terminated by their writers; the bound keeps a damaged one from running on.
size_t fieldLength(const char* field, size_t capacity) { return strnlen(field, capacity - 1); }

}  // namespace

PlaceholderScanner::Step PlaceholderScanner::takeCharacter(uint32_t character) {
  if (character > 0xFF) return Step::kStopped;
  return takeLetter(foldNameChar(static_cast<int>(character)));
}

PlaceholderScanner::Step PlaceholderScanner::takeLetter(int letter) {
  switch (letter) {
    case '#':
      result_.closed = true;
      return Step::kClosed;
    case ' ':
    case '?':
    case '@':
    case 'X':
      return Step::kMore;
    case '|':
      result_.layoutStart = result_.count;
      return Step::kMore;
    case 'S':
    case 'D':
      result_.namesCat = true;
      result_.pathCode = result_.pathCode * 4 + (letter == 'S' ? 1 : 2);
      if (cat_ != nullptr) cat_ = letter == 'S' ? cat_->sire : cat_->dam;
      return Step::kMore;
    case 'A':
    case 'B':
    case 'C':
    case 'F':
    case 'G':
    case 'I':
    case 'M':
    case 'N':
    case 'R':
    case 'W':
      break;
    default:
      return Step::kStopped;
  }

  // A selector: its value comes from the cat that is current now.
  result_.namesCat = true;
  result_.namesValue = true;
  result_.selector = static_cast<char>(letter);
  result_.valueCat = cat_;
  if (cat_ == nullptr) return Step::kMore;
  switch (letter) {
    case 'A':
      result_.value = cat_->dateOfBirth();
      break;
    case 'B':
      result_.value = cat_->breed();
      break;
    case 'C':
      result_.value = cat_->colour();
      break;
    case 'G':
      result_.value = cat_->sex == kCertain ? kMale : kFemale;
      break;
    case 'I':
      result_.value = cat_->image();
      break;
    case 'R':
      result_.value = cat_->registration();
      break;
    case 'W':
      result_.value = cat_->website();
      break;
    case 'M': {
      char* end =
          std::to_chars(values_.text, values_.text + kValueBufferSize - 1, cat_->merits).ptr;
      *end = '\0';
      result_.value = values_.text;
      break;
    }
    case 'F': {
      if (values_.inbreeding == nullptr) {
        values_.inbreeding = std::make_unique<InbreedingCalculator>();
      }
      std::optional<Dyadic> coefficient = values_.inbreeding->coefficient(cat_);
      if (!coefficient) {
        result_.value = kNoValue;
        break;
      }
      char percent[kPercentTextSize];
      formatPercent(*coefficient, percent);
      std::memcpy(values_.text, percent, sizeof percent);
      result_.value = values_.text;
      break;
    }
    case 'N': {
      size_t prefixLength = fieldLength(cat_->prefix(), kPrefixCapacity);
      size_t nameLength = fieldLength(cat_->name(), kNameCapacity);
      char* at = values_.text;
      std::memcpy(at, cat_->prefix(), prefixLength);
      at += prefixLength;
      if (prefixLength > 0) *at++ = ' ';
      std::memcpy(at, cat_->name(), nameLength);
      at[nameLength] = '\0';
      result_.value = values_.text;
      break;
    }
  }
  return Step::kMore;
}
