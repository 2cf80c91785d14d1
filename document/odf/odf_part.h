// The text view of an OpenDocument text part (content.xml, styles.xml, or a whole flat .fodt)
// and its write-back.
#ifndef LYNXVALE_DOCUMENT_ODF_ODF_PART_H_
#define LYNXVALE_DOCUMENT_ODF_ODF_PART_H_

#include <string>
#include <string_view>

#include "document/xml/text_part.h"

class PhotoMembers;

// Expands the placeholders of one OpenDocument part. Returns false with `error` when the part
// cannot be read (not well-formed, not UTF-8).
//
// A frame with an image whose title or description is a placeholder of the image receives the
// photo from `settings.photos`: its size fitted, an offset of its own centring it, its image
// pointed at the member `members` names, or (in a flat document, `members` none) the photo's
// bytes in the image's binary data.
bool expandOdfPart(std::string_view part, const ViewSettings& settings, PartExpansion* result,
                   std::string* error, PhotoMembers* members = nullptr);

// Whether the bytes are a flat OpenDocument file: XML whose root is office:document.
bool isFlatOdf(std::string_view bytes);

#endif  // LYNXVALE_DOCUMENT_ODF_ODF_PART_H_
