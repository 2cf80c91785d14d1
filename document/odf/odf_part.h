// The text view of an OpenDocument text part (content.xml, styles.xml, or a whole flat .fodt)
// and its write-back.
#ifndef LYNXVALE_DOCUMENT_ODF_ODF_PART_H_
#define LYNXVALE_DOCUMENT_ODF_ODF_PART_H_

#include <string>
#include <string_view>

#include "document/xml/text_part.h"

// Expands the placeholders of one OpenDocument part. Returns false with `error` when the part
// cannot be read (not well-formed, not UTF-8).
bool expandOdfPart(std::string_view part, const ViewSettings& settings, PartExpansion* result,
                   std::string* error);

// Whether the bytes are a flat OpenDocument file: XML whose root is office:document.
bool isFlatOdf(std::string_view bytes);

#endif  // LYNXVALE_DOCUMENT_ODF_ODF_PART_H_
