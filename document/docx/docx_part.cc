// WordprocessingML: text in w:t of runs, objects and marks around it, xml:space on rewrite.
#include "document/docx/docx_part.h"

#include <unordered_map>

namespace {

constexpr std::string_view kWordprocessing =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kWordprocessingStrict =
    "http://purl.oclc.org/ooxml/wordprocessingml/main";

using Role = TextPart::Role;

// What the elements of WordprocessingML are to a paragraph; w:t is text only inside a run.
const std::unordered_map<std::string_view, Role> kRoles = {
    {"p", Role::kParagraph},
    {"t", Role::kText},
    {"r", Role::kTransparent},
    {"hyperlink", Role::kTransparent},
    {"ins", Role::kTransparent},
    {"moveTo", Role::kTransparent},
    {"smartTag", Role::kTransparent},
    {"sdt", Role::kTransparent},
    {"sdtContent", Role::kTransparent},
    {"fldSimple", Role::kTransparent},
    {"customXml", Role::kTransparent},
    {"dir", Role::kTransparent},
    {"bdo", Role::kTransparent},
    {"del", Role::kDeletion},
    {"moveFrom", Role::kDeletion},
    {"proofErr", Role::kZeroWidth},
    {"bookmarkStart", Role::kZeroWidth},
    {"bookmarkEnd", Role::kZeroWidth},
    {"commentRangeStart", Role::kZeroWidth},
    {"commentRangeEnd", Role::kZeroWidth},
    {"commentReference", Role::kZeroWidth},
    {"lastRenderedPageBreak", Role::kZeroWidth},
    {"permStart", Role::kZeroWidth},
    {"permEnd", Role::kZeroWidth},
    {"moveFromRangeStart", Role::kZeroWidth},
    {"moveFromRangeEnd", Role::kZeroWidth},
    {"moveToRangeStart", Role::kZeroWidth},
    {"moveToRangeEnd", Role::kZeroWidth},
    {"customXmlInsRangeStart", Role::kZeroWidth},
    {"customXmlInsRangeEnd", Role::kZeroWidth},
    {"customXmlDelRangeStart", Role::kZeroWidth},
    {"customXmlDelRangeEnd", Role::kZeroWidth},
    {"customXmlMoveFromRangeStart", Role::kZeroWidth},
    {"customXmlMoveFromRangeEnd", Role::kZeroWidth},
    {"customXmlMoveToRangeStart", Role::kZeroWidth},
    {"customXmlMoveToRangeEnd", Role::kZeroWidth},
    {"pPr", Role::kNoText},
    {"rPr", Role::kNoText},
    {"sdtPr", Role::kNoText},
    {"sdtEndPr", Role::kNoText},
    {"smartTagPr", Role::kNoText},
    {"customXmlPr", Role::kNoText},
    {"delText", Role::kNoText},
    {"instrText", Role::kNoText},
    {"delInstrText", Role::kNoText},
};

bool isWhiteSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

class DocxPart : public TextPart {
 protected:
  Role roleOf(const XmlName& name, Role parent) const override {
    if (name.uri != kWordprocessing && name.uri != kWordprocessingStrict) return Role::kObject;
    // The commonest elements by far, before the table.
    if (name.local == "r" || name.local == "rPr" || name.local == "pPr") {
      return name.local == "r" ? Role::kTransparent : Role::kNoText;
    }
    if (name.local == "t") return parent == Role::kTransparent ? Role::kText : Role::kNoText;
    auto known = kRoles.find(name.local);
    // Tabs, breaks, symbols, drawings, field characters, note references, and whatever else
    // a run may hold: none of it may be swallowed.
    if (known == kRoles.end()) return Role::kObject;
    if (known->second == Role::kText && parent != Role::kTransparent) return Role::kNoText;
    return known->second;
  }

  bool isParagraph(const XmlName& name) const override {
    return name.local == "p" && (name.uri == kWordprocessing || name.uri == kWordprocessingStrict);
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
      if (!findAttribute(tag, "xml:space", &value)) {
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
