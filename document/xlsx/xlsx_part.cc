// SpreadsheetML: strings in t of si, is and their rich runs; headers and footers as text with
// &-codes; xml:space and the escapes of the formats on rewrite.
#include "document/xlsx/xlsx_part.h"

#include "document/text/unicode.h"

namespace {

constexpr std::string_view kSpreadsheet =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kSpreadsheetStrict = "http://purl.oclc.org/ooxml/spreadsheetml/main";

using Role = TextPart::Role;

bool isSpreadsheetMl(const XmlName& name) {
  return name.uri == kSpreadsheet || name.uri == kSpreadsheetStrict;
}

bool isHeaderOrFooter(const XmlName& name) {
  static constexpr std::string_view kNames[] = {"oddHeader",  "oddFooter",   "evenHeader",
                                                "evenFooter", "firstHeader", "firstFooter"};
  if (!isSpreadsheetMl(name)) return false;
  for (std::string_view header : kNames) {
    if (name.local == header) return true;
  }
  return false;
}

bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char32_t c) {
  return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// A header's codes: & before a letter, a number, a quoted font or a colour. A code for a field
// or a section (&P, &D, &L...) and a font size (&12) are objects: a size must not run into
// digits after it, and a placeholder must not run from one section into the next. The codes
// that only format the text (&B, &"Arial,Bold", &KFF0000, and those no reader knows) take no
// room and stay where they are. && is one '&'.
constexpr std::string_view kObjectCodes = "LCRPNDTFZAG";

class XlsxPart : public TextPart {
 protected:
  Role roleOf(const XmlName& name, Role parent) const override {
    if (!isSpreadsheetMl(name)) return Role::kObject;
    if (name.local == "t") {
      return parent == Role::kParagraph || parent == Role::kTransparent ? Role::kText
                                                                        : Role::kNoText;
    }
    if (name.local == "r") return Role::kTransparent;
    // Run properties, and the phonetic guide over East Asian text, which is no text of its own.
    if (name.local == "rPr" || name.local == "rPh" || name.local == "phoneticPr") {
      return Role::kNoText;
    }
    return Role::kObject;
  }

  bool isParagraph(const XmlName& name) const override {
    return (name.local == "si" || name.local == "is") ? isSpreadsheetMl(name)
                                                      : isHeaderOrFooter(name);
  }

  bool holdsOwnText(const XmlName& name) const override { return isHeaderOrFooter(name); }

  bool textAnywhere() const override { return false; }

  void startElement(const XmlName& name, const char** attributes, ByteRange tag) override {
    if (inHeader_) {
      endCode();
      ++headerDepth_;
    } else if (openParagraphs() == 0 && isHeaderOrFooter(name)) {
      inHeader_ = true;
      headerDepth_ = 0;
      code_ = Code::kNone;
    }
    TextPart::startElement(name, attributes, tag);
  }

  void endElement(ByteRange tag) override {
    if (inHeader_) {
      if (headerDepth_ > 0) {
        --headerDepth_;
      } else {
        endCode();
        // The header's paragraph ends with this element and is written while it is known
        // as a header.
        TextPart::endElement(tag);
        inHeader_ = false;
        return;
      }
    }
    TextPart::endElement(tag);
  }

  void characters(std::string_view text, ByteRange raw) override {
    if (!inHeader_ || headerDepth_ > 0) {
      TextPart::characters(text, raw);
      return;
    }
    // A reference or a line end written as two bytes is one character.
    if (raw.end - raw.begin != text.size()) {
      char32_t character = 0;
      if (decodeUtf8(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                     &character) == 0) {
        character = static_cast<unsigned char>(text[0]);
      }
      if (takeCodeCharacter(character, raw)) TextPart::characters(text, raw);
      return;
    }
    // Plain text is passed on in runs, between the codes.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t run = 0;
    size_t at = 0;
    while (at < text.size()) {
      char32_t character = bytes[at];
      size_t taken = 1;
      if (character >= 0x80) {
        taken = decodeUtf8(bytes + at, text.size() - at, &character);
        if (taken == 0) taken = 1;
      }
      bool plain = code_ == Code::kNone && character != '&';
      if (!plain) {
        if (at > run)
          TextPart::characters(text.substr(run, at - run), {raw.begin + run, raw.begin + at});
        if (takeCodeCharacter(character, {raw.begin + at, raw.begin + at + taken})) {
          TextPart::characters(text.substr(at, taken), {raw.begin + at, raw.begin + at + taken});
        }
        run = at + taken;
      }
      at += taken;
    }
    if (at > run)
      TextPart::characters(text.substr(run, at - run), {raw.begin + run, raw.begin + at});
  }

  std::string encodeReplacement(const OpenParagraph& /*paragraph*/,
                                std::u32string_view text) const override {
    std::u32string escaped;
    for (size_t at = 0; at < text.size(); ++at) {
      char32_t character = text[at];
      if (character == '&' && inHeader_) {
        escaped += U"&&";
      } else if (character == '_' && at + 6 < text.size() && text[at + 1] == 'x' &&
                 isHexDigit(text[at + 2]) && isHexDigit(text[at + 3]) && isHexDigit(text[at + 4]) &&
                 isHexDigit(text[at + 5]) && text[at + 6] == '_') {
        // _xHHHH_ stands for the character HHHH in SpreadsheetML: a '_' that would begin one
        // is written as its own escape.
        escaped += U"_x005F_";
      } else {
        escaped.push_back(character);
      }
    }
    std::string bytes;
    appendEscaped(escaped, &bytes);
    return bytes;
  }

  void finishText(const TextElement& text) override {
    // A header's text has no such attribute.
    if (inHeader_) return;
    preserveSpace(text);
  }

  // A header is kept whole, short as it is, to see what stands around its placeholders.
  bool keepsWhole(const OpenParagraph& /*paragraph*/) const override { return inHeader_; }

  void endParagraph(const OpenParagraph& paragraph,
                    const std::vector<PlaceholderEdit>& edits) override {
    separateFromSizes(paragraph, edits);
  }

 private:
  enum class Code : uint8_t { kNone, kAmpersand, kFontName, kColour, kSize };

  // Takes one character of a header's text standing at `raw`. Returns true when it is a
  // character of the text as it stands, to be passed on; false when it is part of a code,
  // which this handles.
  bool takeCodeCharacter(char32_t character, ByteRange raw) {
    switch (code_) {
      case Code::kNone:
        if (character != '&') return true;
        code_ = Code::kAmpersand;
        codeRange_ = raw;
        return false;
      case Code::kAmpersand:
        code_ = Code::kNone;
        if (character == '&') {
          TextPart::characters("&", {codeRange_.begin, raw.end});
        } else if (character < 0x80 &&
                   kObjectCodes.find(static_cast<char>(character)) != std::string_view::npos) {
          addObject(std::string("&") + static_cast<char>(character), {codeRange_.begin, raw.end});
        } else if (character == '"') {
          code_ = Code::kFontName;
        } else if (character == 'K') {
          code_ = Code::kColour;
          colourLeft_ = 6;  // RRGGBB, or a theme colour and its tint: ttSnnn
        } else if (isDigit(character)) {
          code_ = Code::kSize;
          sizeName_.assign(1, '&');
          sizeName_.push_back(static_cast<char>(character));
          codeRange_.end = raw.end;
        }
        return false;
      case Code::kFontName:
        if (character == '"') code_ = Code::kNone;
        return false;
      case Code::kColour:
        if (--colourLeft_ == 0) code_ = Code::kNone;
        return false;
      case Code::kSize:
        if (isDigit(character)) {
          sizeName_.push_back(static_cast<char>(character));
          codeRange_.end = raw.end;
          return false;
        }
        endCode();
        return takeCodeCharacter(character, raw);
    }
    return true;
  }

  // Ends a code cut short by the end of the text (or by an element, in a header that should
  // hold none).
  void endCode() {
    if (code_ == Code::kSize) addObject(sizeName_, codeRange_);
    code_ = Code::kNone;
  }

  bool isSizeCode(const OpenParagraph& paragraph, uint32_t index) const {
    if (paragraph.view[index].look != Look::kObject) return false;
    const std::string& name = objectName(paragraph, index);
    return name.size() > 1 && isDigit(static_cast<unsigned char>(name[1]));
  }

  // A value, or the text after a placeholder that went, beginning with a digit right after a
  // font size would become part of the size (&12 and 14Apr2023 make &1214Apr2023): a space
  // keeps them apart, as spreadsheet programs write it.
  void separateFromSizes(const OpenParagraph& paragraph,
                         const std::vector<PlaceholderEdit>& edits) {
    for (size_t at = 0; at < edits.size(); ++at) {
      const PlaceholderEdit& edit = edits[at];
      if (edit.first == 0 || !isSizeCode(paragraph, edit.first - 1)) continue;
      ByteRange hash = rawOf(paragraph, edit.first);
      if (rawOf(paragraph, edit.first - 1).end != hash.begin) continue;
      char32_t next = 0;
      for (size_t each = at; each < edits.size(); ++each) {
        if (!edits[each].text.empty()) {
          next = edits[each].text[0];
          break;
        }
        uint32_t after = edits[each].last + 1;
        if (after >= paragraph.view.size() ||
            rawOf(paragraph, edits[each].last).end != rawOf(paragraph, after).begin) {
          break;
        }
        if (each + 1 < edits.size() && edits[each + 1].first == after) continue;
        next = paragraph.view[after].look == Look::kShown ? paragraph.view[after].character : 0;
        break;
      }
      if (isDigit(next)) splice({hash.begin, hash.begin}, " ");
    }
  }

  bool inHeader_ = false;
  int headerDepth_ = 0;  // elements open inside the header, which should hold none
  Code code_ = Code::kNone;
  ByteRange codeRange_{0, 0};
  std::string sizeName_;
  int colourLeft_ = 0;
};

}  // namespace

bool expandXlsxPart(std::string_view part, const ViewSettings& settings, PartExpansion* result,
                    std::string* error) {
  XlsxPart reader;
  return reader.expand(part, settings, result, error);
}
