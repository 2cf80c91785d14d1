// WordprocessingML: text in w:t of runs, objects and marks around it, xml:space on rewrite.
#include "document/docx/docx_part.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::string_view kWordprocessing =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kWordprocessingStrict =
    "http://purl.oclc.org/ooxml/wordprocessingml/main";

bool isAnyOf(std::string_view local, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), local) != names.end();
}

bool isWhiteSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Where the value of the attribute xml:space stands in a start tag, if it has one.
// REQUIRES: a well-formed start tag.
bool findXmlSpace(std::string_view tag, ByteRange* value) {
  size_t at = 1;
  auto skipSpace = [&] {
    while (at < tag.size() &&
           (tag[at] == ' ' || tag[at] == '\t' || tag[at] == '\n' || tag[at] == '\r')) {
      ++at;
    }
  };
  auto isNameEnd = [&](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '=' || c == '>' || c == '/';
  };
  while (at < tag.size() && !isNameEnd(tag[at])) ++at;  // the element's name
  for (;;) {
    skipSpace();
    if (at >= tag.size() || tag[at] == '>' || tag[at] == '/') return false;
    size_t nameStart = at;
    while (at < tag.size() && !isNameEnd(tag[at])) ++at;
    std::string_view name = tag.substr(nameStart, at - nameStart);
    skipSpace();
    ++at;  // '='
    skipSpace();
    char quote = tag[at++];
    size_t valueStart = at;
    while (at < tag.size() && tag[at] != quote) ++at;
    if (name == "xml:space") {
      *value = {valueStart, at};
      return true;
    }
    ++at;
  }
}

class DocxPart : public TextPart {
 protected:
  Role roleOf(const XmlName& name, Role parent) const override {
    if (name.uri != kWordprocessing && name.uri != kWordprocessingStrict) return Role::kObject;
    std::string_view local = name.local;
    if (local == "p") return Role::kParagraph;
    if (local == "t") return parent == Role::kTransparent ? Role::kText : Role::kNoText;
    if (isAnyOf(local, {"r", "hyperlink", "ins", "moveTo", "smartTag", "sdt", "sdtContent",
                        "fldSimple", "customXml", "dir", "bdo"})) {
      return Role::kTransparent;
    }
    if (isAnyOf(local, {"del", "moveFrom"})) return Role::kDeletion;
    if (isAnyOf(local, {"proofErr",
                        "bookmarkStart",
                        "bookmarkEnd",
                        "commentRangeStart",
                        "commentRangeEnd",
                        "commentReference",
                        "lastRenderedPageBreak",
                        "permStart",
                        "permEnd",
                        "moveFromRangeStart",
                        "moveFromRangeEnd",
                        "moveToRangeStart",
                        "moveToRangeEnd",
                        "customXmlInsRangeStart",
                        "customXmlInsRangeEnd",
                        "customXmlDelRangeStart",
                        "customXmlDelRangeEnd",
                        "customXmlMoveFromRangeStart",
                        "customXmlMoveFromRangeEnd",
                        "customXmlMoveToRangeStart",
                        "customXmlMoveToRangeEnd"})) {
      return Role::kZeroWidth;
    }
    if (isAnyOf(local, {"pPr", "rPr", "sdtPr", "sdtEndPr", "smartTagPr", "customXmlPr", "delText",
                        "instrText", "delInstrText"})) {
      return Role::kNoText;
    }
    // Tabs, breaks, symbols, drawings, field characters, note references, and whatever else
    // a run may hold: none of it may be swallowed.
    return Role::kObject;
  }

  bool textAnywhere() const override { return false; }

  void endText(OpenParagraph& paragraph) override {
    // Without xml:space="preserve" a word processor drops a text's outer white space.
    const TextElement& text = paragraph.texts.back();
    if (text.preserve) return;
    uint32_t first = text.firstCharacter;
    uint32_t end = text.endCharacter;
    while (first < end && isWhiteSpace(paragraph.view[first].character)) {
      paragraph.view[first++].look = Look::kHidden;
    }
    while (end > first && isWhiteSpace(paragraph.view[end - 1].character)) {
      paragraph.view[--end].look = Look::kHidden;
    }
  }

  std::string encodeReplacement(const OpenParagraph& /*paragraph*/,
                                std::u32string_view text) const override {
    std::string bytes;
    appendEscaped(text, &bytes);
    return bytes;
  }

  void finishEdits(OpenParagraph& paragraph, const std::vector<PlaceholderEdit>& /*edits*/,
                   std::vector<bool>& removed) override {
    for (const TextElement& text : paragraph.texts) {
      if (!text.changed) continue;
      // A changed text keeps its white space where it stands, and loses what it did not show.
      std::string_view tag =
          part().substr(text.startTag.begin, text.startTag.end - text.startTag.begin);
      ByteRange value;
      if (!findXmlSpace(tag, &value)) {
        size_t close = text.startTag.end - 1;  // the '>'
        splice({close, close}, " xml:space=\"preserve\"");
      } else if (tag.substr(value.begin, value.end - value.begin) != "preserve") {
        splice({text.startTag.begin + value.begin, text.startTag.begin + value.end}, "preserve");
      }
      for (uint32_t index = text.firstCharacter; index < text.endCharacter; ++index) {
        if (paragraph.view[index].look == Look::kHidden && !removed[index]) {
          removed[index] = true;
          splice(rawOf(paragraph, index), {});
        }
      }
    }
  }
};

}  // namespace

bool expandDocxPart(std::string_view part, const ViewSettings& settings, PartExpansion* result,
                    std::string* error) {
  DocxPart reader;
  return reader.expand(part, settings, result, error);
}
