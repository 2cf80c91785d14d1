// RTF templates: paragraphs from the tokenizer, edits as splices of RTF text.
#include "document/rtf/rtf_expansion.h"

#include "document/rtf/rtf_document.h"

void expandRtfDocument(std::string_view rtf, const ViewSettings& settings, std::string* document,
                       TextExpansion* result) {
  std::vector<Splice> splices;
  Paragraph view;
  bool going = true;
  readRtfParagraphs(rtf, [&](const RtfParagraph& paragraph) {
    if (!going) return;
    going = scanParagraph(
        paragraph, settings, view, result,
        [&](uint32_t index) {
          // The control word as written names the object; a tab character is written as itself.
          const RtfCharacter& object = paragraph[index];
          std::string name(rtf.substr(object.begin, object.end - object.begin));
          while (!name.empty() && name.back() == ' ') name.pop_back();
          return name.empty() || name[0] != '\\' ? std::string("a tab") : name;
        },
        [&](const PlaceholderEdit& edit) {
          replaceInRtf(paragraph, edit.first, edit.last, edit.text, &splices);
        });
  });
  if (result->changed && !result->missingCat) *document = applySplices(rtf, splices);
}
