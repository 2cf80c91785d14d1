// Word 97's text: the FIB finds the piece table, the piece table finds the text. Binary data
// elsewhere in the file holds '#' bytes of its own, so nothing outside the pieces is read as text.
#include "document/doc/word_document.h"

#include <algorithm>

#include "document/core/code_page.h"

namespace {

constexpr uint16_t kWordIdent = 0xA5EC;
// Word 97 writes 0xC1; localised builds of it 0xC0 and 0xC2. Word 6.0 and 95 write 101 to 105.
constexpr uint16_t kFirstWord97Fib = 0xC0;
constexpr uint16_t kEncrypted = 1 << 8;
constexpr uint16_t kTableIsOne = 1 << 9;
constexpr uint32_t kCompressed = 0x40000000;
constexpr uint32_t kClxPair = 33;  // fcClx/lcbClx is the 34th pair of FibRgFcLcb
constexpr char16_t kParagraphEnd = 0x0D;
constexpr char16_t kCellEnd = 0x07;
constexpr char16_t kCommentMark = 0x05;
constexpr char16_t kFieldBegin = 0x13;
constexpr char16_t kFieldSeparator = 0x14;
constexpr char16_t kFieldEnd = 0x15;
constexpr char32_t kZeroWidthSpace = 0x200B;

uint16_t get16(const unsigned char* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

uint32_t get32(const unsigned char* at) {
  return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}

// Reads `length` bytes of `stream` at `offset` into `out`; false when the stream is too short.
bool readAt(const CompoundStream& stream, const unsigned char* bytes, uint32_t offset,
            uint32_t length, std::vector<unsigned char>* out) {
  // A damaged FIB may claim gigabytes: nothing is allocated for what the stream cannot hold.
  if (offset > stream.size() || length > stream.size() - offset) return false;
  out->resize(length);
  return stream.read(bytes, offset, length, out->data());
}

bool isSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

}  // namespace

bool WordDocument::kindOf(const CompoundFile& file, WordKind* kind, std::string* error) {
  *kind = WordKind::kNone;
  if (!file.hasStream("WordDocument")) return true;
  CompoundStream stream;
  if (!file.openStream("WordDocument", &stream, error)) return false;
  unsigned char head[4];
  // Only Word's FIB begins with its mark; other programs' streams of that name stay theirs.
  if (!stream.read(file.bytes(), 0, sizeof head, head) || get16(head) != kWordIdent) return true;
  *kind = get16(head + 2) >= kFirstWord97Fib ? WordKind::kWord97 : WordKind::kOlder;
  return true;
}

bool WordDocument::open(const CompoundFile& file, std::string* error) {
  const unsigned char* bytes = file.bytes();
  bytes_ = bytes;
  pieces_.clear();
  if (!file.openStream("WordDocument", &text_, error)) return false;
  std::vector<unsigned char> fib;
  if (!readAt(text_, bytes, 0, 0x22, &fib) || get16(fib.data()) != kWordIdent) {
    *error = "the WordDocument stream begins with no FIB";
    return false;
  }
  uint16_t flags = get16(fib.data() + 0x0A);
  if (flags & kEncrypted) {
    *error = "it is encrypted; save it without a password to use it as a template";
    return false;
  }
  // The FIB's parts vary in length; each says how long it is.
  uint32_t at = 0x22 + 2 * uint32_t{get16(fib.data() + 0x20)};
  std::vector<unsigned char> count;
  uint32_t clxAt = 0;
  uint32_t textLengthAt = 0;  // of ccpText, FibRgLw97's fourth value; 0 where it has none
  bool found = readAt(text_, bytes, at, 2, &count);
  if (found) {
    if (get16(count.data()) >= 4) textLengthAt = at + 2 + 4 * 3;
    at += 2 + 4 * uint32_t{get16(count.data())};
    found = readAt(text_, bytes, at, 2, &count) && get16(count.data()) > kClxPair;
    clxAt = at + 2 + 8 * kClxPair;
  }
  std::vector<unsigned char> pair;
  if (!found || !readAt(text_, bytes, clxAt, 8, &pair)) {
    *error = "the FIB is too short to say where the piece table is";
    return false;
  }
  uint32_t clxOffset = get32(pair.data());
  uint32_t clxLength = get32(pair.data() + 4);

  const char* tableName = flags & kTableIsOne ? "1Table" : "0Table";
  CompoundStream table;
  if (!file.openStream(tableName, &table, error)) return false;
  std::vector<unsigned char> clx;
  if (clxLength == 0 || !readAt(table, bytes, clxOffset, clxLength, &clx)) {
    *error = std::string("the piece table lies outside the stream ") + tableName;
    return false;
  }

  // Some converters write a CLX of zeros. Readers then take the main text as one run of 8-bit
  // characters where the FIB's fcMin says the text begins, ccpText of them, and so do we.
  if (std::all_of(clx.begin(), clx.end(), [](unsigned char byte) { return byte == 0; })) {
    std::vector<unsigned char> textLength;
    if (textLengthAt == 0 || !readAt(text_, bytes, textLengthAt, 4, &textLength)) {
      *error = "the FIB is too short to say how long the text is";
      return false;
    }
    Piece piece{get32(textLength.data()), get32(fib.data() + 0x18), true};
    if (piece.start > text_.size() || piece.characters > text_.size() - piece.start) {
      *error = "the text lies outside the WordDocument stream";
      return false;
    }
    if (piece.characters > 0) pieces_.push_back(piece);
    return true;
  }
  // The CLX: property groups of the pieces (skipped), then the piece table itself.
  size_t next = 0;
  const unsigned char* plc = nullptr;
  uint32_t plcLength = 0;
  while (next < clx.size()) {
    if (clx[next] == 1 && next + 3 <= clx.size()) {
      next += 3 + get16(&clx[next + 1]);
    } else if (clx[next] == 2 && next + 5 <= clx.size()) {
      plcLength = get32(&clx[next + 1]);
      if (plcLength <= clx.size() - next - 5) plc = &clx[next + 5];
      break;
    } else {
      break;
    }
  }
  if (plc == nullptr || plcLength < 4 || (plcLength - 4) % 12 != 0) {
    *error = "the piece table is damaged";
    return false;
  }
  uint32_t count32 = (plcLength - 4) / 12;
  const unsigned char* descriptors = plc + 4 * (count32 + 1);
  for (uint32_t index = 0; index < count32; ++index) {
    uint32_t first = get32(plc + 4 * index);
    uint32_t end = get32(plc + 4 * (index + 1));
    if (end < first) {
      *error = "the piece table is out of order";
      return false;
    }
    uint32_t fc = get32(descriptors + 8 * index + 2);
    Piece piece{end - first, 0, (fc & kCompressed) != 0};
    piece.start = piece.eightBit ? (fc & ~kCompressed) / 2 : fc & ~(kCompressed | 0x80000000u);
    uint64_t length = uint64_t{piece.characters} * (piece.eightBit ? 1 : 2);
    if (piece.start + length > text_.size()) {
      *error = "a piece of the text lies outside the WordDocument stream";
      return false;
    }
    // A UTF-16 unit at an odd offset could straddle two sectors; Word never writes one.
    if (!piece.eightBit && piece.start % 2 != 0) {
      *error = "a piece of the text lies at an odd offset";
      return false;
    }
    if (piece.characters > 0) pieces_.push_back(piece);
  }
  return true;
}

void WordDocument::readText(const std::function<void(const std::vector<DocCharacter>& characters,
                                                     bool ends)>& handOver) const {
  // A paragraph is handed over in pieces of at most this many characters.
  constexpr size_t kPiece = 1024;
  std::vector<DocCharacter> characters;
  characters.reserve(kPiece);
  bool begun = false;  // some of the paragraph's characters were handed over
  auto handOverPiece = [&] {
    handOver(characters, false);
    characters.clear();
    begun = true;
  };
  // Open fields, innermost last: true while in its instruction, which shows no text.
  std::vector<bool> fields;
  size_t inInstruction = 0;
  for (const Piece& piece : pieces_) {
    const uint32_t unit = piece.eightBit ? 1 : 2;
    const uint32_t end = piece.start + piece.characters * unit;
    for (uint32_t at = piece.start; at < end; at += unit) {
      uint32_t offset = text_.fileOffset(at);
      DocCharacter character{0, false, static_cast<uint8_t>(unit), offset, 0};
      if (piece.eightBit) {
        character.character = windows1252().characters[bytes_[offset]];
      } else {
        character.character = get16(bytes_ + offset);
        if (isSurrogate(character.character)) {
          uint32_t lowOffset = at + 2 < end ? text_.fileOffset(at + 2) : 0;
          char32_t low = lowOffset != 0 ? get16(bytes_ + lowOffset) : 0;
          if (character.character < 0xDC00 && low >= 0xDC00 && low <= 0xDFFF) {
            character.character = 0x10000 + ((character.character - 0xD800) << 10) + (low - 0xDC00);
            character.width = 4;
            character.lowOffset = lowOffset;
            at += 2;
          } else {
            character.character = 0xFFFD;
          }
        }
      }
      switch (character.character) {
        case kCommentMark:
          // Zero width, as a comment's anchor is in DOCX and ODT: a placeholder around it is
          // filled in where its other characters stand, and the mark keeps its place.
          continue;
        case kParagraphEnd:
        case kCellEnd:
          handOver(characters, true);
          characters.clear();
          begun = false;
          continue;
        case kFieldBegin:
          if (inInstruction == 0) {
            if (characters.size() == kPiece) handOverPiece();
            characters.push_back({character.character, true, character.width, offset, 0});
          }
          fields.push_back(true);
          ++inInstruction;
          continue;
        case kFieldSeparator:
          if (!fields.empty() && fields.back()) {
            fields.back() = false;
            --inInstruction;
          }
          break;
        case kFieldEnd:
          if (!fields.empty()) {
            if (fields.back()) --inInstruction;
            fields.pop_back();
          }
          break;
        default:
          break;
      }
      if (inInstruction > 0) continue;
      character.object = character.character < 0x20;
      if (characters.size() == kPiece) [[unlikely]]
        handOverPiece();
      characters.push_back(character);
    }
  }
  if (!characters.empty() || begun) handOver(characters, true);
}

void WordDocument::forEachParagraph(
    const std::function<void(const std::vector<DocCharacter>&)>& paragraph) const {
  std::vector<DocCharacter> whole;
  readText([&](const std::vector<DocCharacter>& characters, bool ends) {
    whole.insert(whole.end(), characters.begin(), characters.end());
    if (!ends) return;
    paragraph(whole);
    whole.clear();
  });
}

void writeDocCharacter(unsigned char* bytes, const DocCharacter& at, char32_t character) {
  if (character < 0x20) character = ' ';
  if (at.width == 1) {
    int byte = windows1252Byte(character);
    bytes[at.offset] = static_cast<unsigned char>(byte < 0 ? '?' : byte);
    return;
  }
  auto put = [&](uint32_t offset, char32_t unit) {
    bytes[offset] = static_cast<unsigned char>(unit);
    bytes[offset + 1] = static_cast<unsigned char>(unit >> 8);
  };
  if (at.width == 2) {
    put(at.offset, character > 0xFFFF || isSurrogate(character) ? '?' : character);
  } else if (character > 0xFFFF) {
    put(at.offset, 0xD800 + ((character - 0x10000) >> 10));
    put(at.lowOffset, 0xDC00 + ((character - 0x10000) & 0x3FF));
  } else {
    put(at.offset, isSurrogate(character) ? '?' : character);
    put(at.lowOffset, kZeroWidthSpace);
  }
}
