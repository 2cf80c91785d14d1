// Word 97-2003 templates: recognised by their compound file and FIB, and expanded in place,
// every replacement character written where the character it replaces stands, in its encoding.
#ifndef LYNXVALE_DOCUMENT_DOC_WORD_EXPANSION_H_
#define LYNXVALE_DOCUMENT_DOC_WORD_EXPANSION_H_

#include <cstdint>
#include <string>

#include "document/text/paragraph_scan.h"

// Whether the file begins with a compound file's signature.
bool looksLikeCompoundFile(const unsigned char* bytes, uint32_t size);

// Finds out whether the compound file in `bytes` is a Word 97 (or later) document. Returns false
// with `error` when it cannot be read as a compound file.
bool isWord97Document(const unsigned char* bytes, uint32_t size, bool* word97, std::string* error);

// Whether the compound file in `bytes` is an encrypted Office package (the streams
// EncryptionInfo and EncryptedPackage), as a .docx saved with a password to open is. False too
// when it cannot be read as a compound file.
bool isEncryptedPackage(const unsigned char* bytes, uint32_t size);

// Expands the placeholders of the Word 97 document in `bytes` in place. The file keeps its
// length and every byte outside the text: the replacement always fills the placeholder's room
// (`settings.compress` is not used). Returns false with `error` when the document's text cannot
// be read (a stream missing or damaged, a piece outside its stream, a password). Stops at a
// placeholder that needs a cat when none is selected, with some placeholders already written.
bool expandWordDocument(unsigned char* bytes, uint32_t size, const ViewSettings& settings,
                        TextExpansion* result, std::string* error);

#endif  // LYNXVALE_DOCUMENT_DOC_WORD_EXPANSION_H_
