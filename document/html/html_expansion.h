// HTML templates through the text view: the replacements spliced into the page's own bytes.
#ifndef LYNXVALE_DOCUMENT_HTML_HTML_EXPANSION_H_
#define LYNXVALE_DOCUMENT_HTML_HTML_EXPANSION_H_

#include <string>
#include <string_view>

#include "document/text/paragraph_scan.h"

// Expands the placeholders of the page `html`; when any changed, `document` receives the new
// page. Every byte outside the placeholders' characters stays as it was. A page that begins
// with UTF-16's byte-order mark is read in UTF-16 and its values written so.
void expandHtmlDocument(std::string_view html, const ViewSettings& settings, std::string* document,
                        TextExpansion* result);

#endif  // LYNXVALE_DOCUMENT_HTML_HTML_EXPANSION_H_
