// The text view of a WordprocessingML part (a document, header, footer, footnotes or endnotes
// of a .docx) and its write-back.
#ifndef LYNXVALE_DOCUMENT_DOCX_DOCX_PART_H_
#define LYNXVALE_DOCUMENT_DOCX_DOCX_PART_H_

#include <string>
#include <string_view>

#include "document/xml/text_part.h"

// Expands the placeholders of one WordprocessingML part. Returns false with `error` when the
// part cannot be read (not well-formed, not UTF-8).
bool expandDocxPart(std::string_view part, const ViewSettings& settings, PartExpansion* result,
                    std::string* error);

#endif  // LYNXVALE_DOCUMENT_DOCX_DOCX_PART_H_
