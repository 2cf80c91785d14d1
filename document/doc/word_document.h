// The text of a Word 97-2003 document: the FIB at the head of its WordDocument stream, the piece
// table in its table stream, and every character of every piece with the place and encoding it
// has in the file, so that a character can be changed where it lies.
#ifndef LYNXVALE_DOCUMENT_DOC_WORD_DOCUMENT_H_
#define LYNXVALE_DOCUMENT_DOC_WORD_DOCUMENT_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/doc/compound_file.h"

// One character of the document's text.
struct DocCharacter {
  char32_t character;  // as read; Word's own marks keep their code (0x13 begins a field)
  bool object;         // a mark that stands for something (a tab, a field mark, a picture)
  uint8_t width;       // bytes in the file: 1 (Windows-1252), 2 (UTF-16LE) or 4 (a surrogate pair)
  uint32_t offset;     // the file offset of its first byte
  uint32_t lowOffset;  // a pair's low surrogate, which may lie in another sector; else 0
};

// What a compound file holds, as far as Word is concerned.
enum class WordKind {
  kNone,    // no WordDocument stream: some other program's file
  kOlder,   // Word 6.0 or 95, whose text is 8-bit and found by other means
  kWord97,  // Word 97 or later
};

class WordDocument {
 public:
  // What kind of Word file `file` is. Returns false with `error` when its WordDocument stream
  // is damaged or holds no FIB. REQUIRES: `file` is open.
  static bool kindOf(const CompoundFile& file, WordKind* kind, std::string* error);

  // Reads the FIB and the piece table of a Word 97 file. Returns false with `error` when a
  // stream is damaged or missing, the document is encrypted, or a piece lies outside its stream.
  // A piece table of zeros, as some converters write it, stands for the main text as one piece
  // of 8-bit characters from the FIB's fcMin, ccpText long.
  // REQUIRES: `file` is open, and its bytes outlive this object.
  bool open(const CompoundFile& file, std::string* error);

  // Hands over the text paragraph by paragraph, in the order of the characters, in pieces as it
  // is read: each call gives the paragraph's next characters, and `ends` says that the paragraph
  // ends with them. Paragraph marks (0x0D) and cell ends (0x07) end paragraphs and are not part
  // of them; the instructions of fields (between 0x13 and 0x14) are no text; a comment's mark
  // (0x05) is zero width and left out; Word's other marks below 0x20 are objects. The paragraphs
  // of footnotes, headers, comments and text boxes follow the main text's.
  void readText(const std::function<void(const std::vector<DocCharacter>& characters, bool ends)>&
                    handOver) const;

  // The same, each paragraph handed over whole (an empty one too).
  void forEachParagraph(
      const std::function<void(const std::vector<DocCharacter>&)>& paragraph) const;

 private:
  struct Piece {
    uint32_t characters;  // how many
    uint32_t start;       // offset in the WordDocument stream
    bool eightBit;
  };

  const unsigned char* bytes_ = nullptr;
  CompoundStream text_;
  std::vector<Piece> pieces_;
};

// Writes `character` over the character `at`, in its own encoding and width: as '?' when that
// cannot hold it, and in a surrogate pair's place followed by a zero-width space when it needs
// only one unit. Control characters are written as spaces: they would be marks to Word.
void writeDocCharacter(unsigned char* bytes, const DocCharacter& at, char32_t character);

#endif  // LYNXVALE_DOCUMENT_DOC_WORD_DOCUMENT_H_
