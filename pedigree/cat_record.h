// The cat record: one cat's links, numbers and texts, the store its texts live in, and the
// breed-code table that gives a colour.
#ifndef LYNXVALE_PEDIGREE_CAT_RECORD_H_
#define LYNXVALE_PEDIGREE_CAT_RECORD_H_

#include <cstddef>
#include <cstdint>

// Fixed point: 16384 is certainty, 0 impossibility, -1 not stated.
using Probability = int32_t;
constexpr Probability kCertain = 0x4000;
constexpr Probability kNotStated = -1;

// The capacity of each text field of a record, counting the terminator: a field holds one
// character fewer, and a longer text is cut to that.
constexpr size_t kDateOfBirthCapacity = 20;
constexpr size_t kBreedCapacity = 30;
constexpr size_t kNameCapacity = 128;
constexpr size_t kColourCapacity = 128;
constexpr size_t kPrefixCapacity = 128;
constexpr size_t kRegistrationCapacity = 24;
constexpr size_t kWebsiteCapacity = 128;
constexpr size_t kImageCapacity = 128;

// The records' texts lie in one run of memory, where a record names each of its texts by its
// place, in half the room of a pointer. Place 0 holds an empty text, also before the store is
// made. Texts there never change and stay until the store is cut back (`forgetCatTexts`).
using TextPlace = uint32_t;
extern const char* catTextStart;

// Keeps a copy of `text`, cut to `capacity` - 1 characters and terminated, in the store of
// texts and gives its place. A store that cannot take it (no memory left, or 4 GiB of texts)
// ends the run as a record that cannot be allocated does.
TextPlace keepText(const char* text, size_t capacity);

// The capacity of a data file's name kept for the images it names, counting the terminator.
constexpr size_t kDataFileNameCapacity = 4096;

// The texts that records are given without a copy. They lie at the start of the store and stay
// when the store is cut back.
struct FixedCatTexts {
  TextPlace unknown = 0;        // "Unknown"
  TextPlace notApplicable = 0;  // "NA"
  TextPlace none = 0;           // "None"
  TextPlace dashes = 0;         // "------"
};
const FixedCatTexts& fixedCatTexts();

// Gives back every text kept since the store was made, but the fixed ones. REQUIRES: no place
// of such a text is read again (the database is started afresh).
void forgetCatTexts();

// Reports the failed check of a record or text for which no storage is left, and ends the run.
[[noreturn]] void endWithoutCatStorage();

// Breed codes with the colour each one gives, in table order; the codes end with an empty entry.
extern const char* const kBreedCodes[];
extern const char* const kBreedColours[];

// One cat, or one of the two sentinels. The links and numbers are plain fields. Each text is
// read as a terminated text of at most its field's capacity less one characters; a setter
// keeps a cut copy of what it is given (`keepText`), so a text once read stays valid and
// unchanged until the database is started afresh, also when the record gets another.
struct CatRecord {
  CatRecord* sire = nullptr;
  CatRecord* dam = nullptr;
  CatRecord* next = nullptr;  // the next older record
  Probability sex = kNotStated;
  int32_t merits = 0;

  const char* dateOfBirth() const { return catTextStart + dateOfBirth_; }
  const char* breed() const { return catTextStart + breed_; }
  const char* name() const { return catTextStart + name_; }
  const char* colour() const { return catTextStart + colour_; }
  const char* prefix() const { return catTextStart + prefix_; }
  const char* registration() const { return catTextStart + registration_; }
  const char* website() const { return catTextStart + website_; }
  const char* image() const { return catTextStart + image_; }
  // The data file whose IMAGE statement gave the image, by the name it was read by, so that the
  // picture can be found beside it; empty when the image is empty or came from no data file.
  const char* imageDataFile() const;

  void setDateOfBirth(const char* text) { dateOfBirth_ = keepText(text, kDateOfBirthCapacity); }
  void setBreed(const char* text) { breed_ = keepText(text, kBreedCapacity); }
  void setColour(const char* text) { colour_ = keepText(text, kColourCapacity); }
  // REQUIRES: `code` is a position of kBreedCodes.
  // Sets the colour that the breed code gives, a fixed text that needs no copy.
  void setColourOfBreed(int code);
  void setPrefix(const char* text) { prefix_ = keepText(text, kPrefixCapacity); }
  void setRegistration(const char* text) { registration_ = keepText(text, kRegistrationCapacity); }
  void setWebsite(const char* text) { website_ = keepText(text, kWebsiteCapacity); }
  void setImage(const char* text) { setImage(text, 0); }
  // `dataFile` is the place of the data file's name (`keepText`), or 0 for none. It is kept
  // just before the image's text, so that the record grows by nothing.
  void setImage(const char* text, TextPlace dataFile);
  // REQUIRES: the record is not in the database, whose lookups would not follow the change;
  // `renameCat` renames a record of the database.
  void setName(const char* text) { name_ = keepText(text, kNameCapacity); }

 private:
  // The database gives its new records and sentinels fixed texts, which need no copy.
  friend CatRecord* newCatNamed(const char* name);
  friend void initDatabase();

  TextPlace dateOfBirth_ = 0;
  TextPlace breed_ = 0;
  TextPlace name_ = 0;
  TextPlace colour_ = 0;
  TextPlace prefix_ = 0;
  TextPlace registration_ = 0;
  TextPlace website_ = 0;
  TextPlace image_ = 0;
};

#endif  // LYNXVALE_PEDIGREE_CAT_RECORD_H_
