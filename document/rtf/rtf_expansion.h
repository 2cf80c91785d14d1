// RTF templates through the text view: the replacements spliced into the document's own bytes.
#ifndef LYNXVALE_DOCUMENT_RTF_RTF_EXPANSION_H_
#define LYNXVALE_DOCUMENT_RTF_RTF_EXPANSION_H_

#include <string>
#include <string_view>

#include "document/text/paragraph_scan.h"

// Expands the placeholders of the RTF document `rtf`; when any changed, `document` receives the
// new document. Every byte outside the placeholders' characters stays as it was.
void expandRtfDocument(std::string_view rtf, const ViewSettings& settings, std::string* document,
                       TextExpansion* result);

#endif  // LYNXVALE_DOCUMENT_RTF_RTF_EXPANSION_H_
