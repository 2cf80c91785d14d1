// The text view of a WordprocessingML part (a document, header, footer, footnotes or endnotes
// of a .docx) and its write-back.
#ifndef LYNXVALE_DOCUMENT_DOCX_DOCX_PART_H_
#define LYNXVALE_DOCUMENT_DOCX_DOCX_PART_H_

#include <string>
#include <string_view>

#include "document/xml/text_part.h"

class PhotoMembers;

// Expands the placeholders of one WordprocessingML part. Returns false with `error` when the
// part cannot be read (not well-formed, not UTF-8).
//
// A drawing of a picture whose description or title is a placeholder of the image receives the
// photo from `settings.photos` through the relationship `members` gives: its extents fitted, an
// offset of its own (or, in the line, its effect extent) centring it, and the copy for older
// readers (VML in mc:Fallback) likewise. Without `members` pictures stay as they are.
bool expandDocxPart(std::string_view part, const ViewSettings& settings, PartExpansion* result,
                    std::string* error, PhotoMembers* members = nullptr);

#endif  // LYNXVALE_DOCUMENT_DOCX_DOCX_PART_H_
