// Word 97 templates through the text view: paragraphs from the piece table, edits written over
// the characters they replace.
#include "document/doc/word_expansion.h"

#include <cstdio>

#include "document/doc/compound_file.h"
#include "document/doc/word_document.h"

namespace {

// What a mark of Word's is, for the warning about a placeholder that holds one.
std::string markName(char32_t mark) {
  switch (mark) {
    case 0x01:
      return "a picture";
    case 0x02:
      return "a footnote reference";
    case 0x08:
      return "a drawing";
    case 0x09:
      return "a tab";
    case 0x0B:
      return "a line break";
    case 0x0C:
      return "a page break";
    case 0x0E:
      return "a column break";
    case 0x13:
    case 0x14:
    case 0x15:
      return "a field";
    case 0x1E:
      return "a non-breaking hyphen";
    case 0x1F:
      return "an optional hyphen";
    default: {
      char name[32];
      std::snprintf(name, sizeof name, "Word's mark 0x%02X", static_cast<unsigned>(mark));
      return name;
    }
  }
}

}  // namespace

bool looksLikeCompoundFile(const unsigned char* bytes, uint32_t size) {
  return CompoundFile::hasSignature(bytes, size);
}

bool isWord97Document(const unsigned char* bytes, uint32_t size, bool* word97, std::string* error) {
  CompoundFile file;
  WordKind kind;
  if (!file.open(bytes, size, error) || !WordDocument::kindOf(file, &kind, error)) return false;
  *word97 = kind == WordKind::kWord97;
  return true;
}

bool isEncryptedPackage(const unsigned char* bytes, uint32_t size) {
  CompoundFile file;
  std::string error;
  return file.open(bytes, size, &error) && file.hasStream("EncryptionInfo") &&
         file.hasStream("EncryptedPackage");
}

bool expandWordDocument(unsigned char* bytes, uint32_t size, const ViewSettings& settings,
                        TextExpansion* result, std::string* error) {
  CompoundFile file;
  WordDocument document;
  if (!file.open(bytes, size, error) || !document.open(file, error)) return false;
  ViewSettings inPlace = settings;
  inPlace.compress = false;
  ParagraphScan<DocCharacter> scan(
      inPlace, result, 0,
      [&](const CharacterWindow<DocCharacter>& paragraph, uint32_t index) {
        return markName(paragraph[index].character);
      },
      [&](const CharacterWindow<DocCharacter>& paragraph, const PlaceholderEdit& edit) {
        // Without hidden characters and fill always written, the replacement has exactly one
        // character for each character of the placeholder.
        size_t next = 0;
        for (uint32_t index = edit.first; index <= edit.last; ++index) {
          char32_t character = next < edit.text.size() ? edit.text[next++] : U' ';
          writeDocCharacter(bytes, paragraph[index], character);
        }
      });
  document.readText([&](const std::vector<DocCharacter>& characters, bool ends) {
    scan.take(characters, 0, ends);
  });
  return true;
}
