// HTML templates: paragraphs from the tokenizer, edits as splices of HTML text.
#include "document/html/html_expansion.h"

#include "document/html/html_document.h"

namespace {

// The element of the tag at `tag` ("<img src=...>"), as "<img>".
std::string elementName(std::string_view tag) {
  size_t end = 1;
  while (end < tag.size() && tag[end] != ' ' && tag[end] != '/' && tag[end] != '>' &&
         tag[end] != '\t' && tag[end] != '\r' && tag[end] != '\n') {
    ++end;
  }
  return std::string(tag.substr(0, end)) + ">";
}

}  // namespace

void expandHtmlDocument(std::string_view html, const ViewSettings& settings, std::string* document,
                        TextExpansion* result) {
  std::vector<Splice> splices;
  Paragraph view;
  bool going = true;
  // The encoding is known before the first paragraph: it is found ahead of the text.
  HtmlEncoding encoding = htmlEncoding(html);
  readHtmlParagraphs(html, encoding, [&](const HtmlParagraph& paragraph) {
    if (!going) return;
    going = scanParagraph(
        paragraph, settings, view, result,
        [&](uint32_t index) {
          const HtmlCharacter& object = paragraph[index];
          return elementName(html.substr(object.begin, object.end - object.begin));
        },
        [&](const PlaceholderEdit& edit) {
          replaceInHtml(paragraph, edit.first, edit.last, edit.text, encoding, &splices);
        });
  });
  if (result->changed && !result->missingCat) *document = applySplices(html, splices);
}
