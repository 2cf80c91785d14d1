// The text view of a SpreadsheetML part of an .xlsx (the workbook's shared strings, or a sheet
// with its inline strings, headers and footers) and its write-back.
#ifndef LYNXVALE_DOCUMENT_XLSX_XLSX_PART_H_
#define LYNXVALE_DOCUMENT_XLSX_XLSX_PART_H_

#include <string>
#include <string_view>

#include "document/xml/text_part.h"

// Expands the placeholders of one SpreadsheetML part: each shared string (`si`), each inline
// string (`is`) and each header or footer is a paragraph of its own; numbers, formulas and their
// results, number formats and everything else of the part are no text. Returns false with
// `error` when the part cannot be read (not well-formed, not UTF-8, declaring entities).
bool expandXlsxPart(std::string_view part, const ViewSettings& settings, PartExpansion* result,
                    std::string* error);

#endif  // LYNXVALE_DOCUMENT_XLSX_XLSX_PART_H_
