// OpenDocument text: character data of paragraphs and spans, collapsed white space, text:s; in
// a spreadsheet, the paragraphs of text cells and their office:string-value.
#include "document/odf/odf_part.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <unordered_map>

namespace {

constexpr std::string_view kText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";

using Role = TextPart::Role;

// What the elements of the text namespace are to a paragraph.
const std::unordered_map<std::string_view, Role> kTextRoles = {
    {"p", Role::kParagraph},
    {"h", Role::kParagraph},
    {"span", Role::kTransparent},
    {"a", Role::kTransparent},
    {"meta", Role::kTransparent},
    {"ruby", Role::kTransparent},
    {"ruby-base", Role::kTransparent},
    {"s", Role::kSpaces},
    {"ruby-text", Role::kZeroWidth},
    {"bookmark", Role::kZeroWidth},
    {"bookmark-start", Role::kZeroWidth},
    {"bookmark-end", Role::kZeroWidth},
    {"reference-mark", Role::kZeroWidth},
    {"reference-mark-start", Role::kZeroWidth},
    {"reference-mark-end", Role::kZeroWidth},
    {"toc-mark", Role::kZeroWidth},
    {"toc-mark-start", Role::kZeroWidth},
    {"toc-mark-end", Role::kZeroWidth},
    {"alphabetical-index-mark", Role::kZeroWidth},
    {"alphabetical-index-mark-start", Role::kZeroWidth},
    {"alphabetical-index-mark-end", Role::kZeroWidth},
    {"user-index-mark", Role::kZeroWidth},
    {"user-index-mark-start", Role::kZeroWidth},
    {"user-index-mark-end", Role::kZeroWidth},
    {"soft-page-break", Role::kZeroWidth},
    {"change", Role::kZeroWidth},
    {"change-start", Role::kZeroWidth},
    {"change-end", Role::kZeroWidth},
};

class OdfPart : public TextPart {
 protected:
  Role roleOf(const XmlName& name, Role /*parent*/) const override {
    if (name.uri == kText) {
      auto known = kTextRoles.find(name.local);
      if (known != kTextRoles.end()) return known->second;
    } else if (name.uri == kOffice &&
               (name.local == "annotation" || name.local == "annotation-end")) {
      return Role::kZeroWidth;
    }
    // Tabs, line breaks, fields, notes, frames: each one character.
    return Role::kObject;
  }

  bool isParagraph(const XmlName& name) const override {
    bool paragraph = (name.local == "p" || name.local == "h") && name.uri == kText;
    if (!paragraph || spreadsheetDepth_ == 0) return paragraph;
    // In a sheet only a text cell's own paragraphs are text: not a number's or a formula's
    // result as shown, nor the cell's comment or the shapes anchored to it.
    return !cells_.empty() && cells_.back().readable && depth_ == cells_.back().depth + 1;
  }

  void startElement(const XmlName& name, const char** attributes, ByteRange tag) override {
    ++depth_;
    if (spreadsheetDepth_ == 0) {
      if (name.local == "spreadsheet" && name.uri == kOffice) spreadsheetDepth_ = depth_;
    } else if (openParagraphs() == 0 && name.uri == kTable &&
               (name.local == "table-cell" || name.local == "covered-table-cell")) {
      startCell(attributes, tag);
    }
    TextPart::startElement(name, attributes, tag);
  }

  void endElement(ByteRange tag) override {
    TextPart::endElement(tag);
    if (!cells_.empty() && cells_.back().depth == depth_) endCell();
    if (spreadsheetDepth_ == depth_) spreadsheetDepth_ = 0;
    --depth_;
  }

  void endParagraph(const OpenParagraph& paragraph,
                    const std::vector<PlaceholderEdit>& edits) override {
    if (cells_.empty() || depth_ != cells_.back().depth + 1 || !cells_.back().hasStringValue) {
      return;
    }
    Cell& cell = cells_.back();
    if (cell.paragraphs++ > 0) cell.text.push_back('\n');
    if (!edits.empty()) cell.changed = true;
    // The paragraph as it shows now: its characters, with each placeholder's replacement.
    size_t edit = 0;
    for (uint32_t index = 0; index < paragraph.view.size();) {
      if (edit < edits.size() && edits[edit].first == index) {
        cell.text += edits[edit].text;
        index = edits[edit++].last + 1;
        continue;
      }
      const ViewCharacter& character = paragraph.view[index++];
      if (character.look == Look::kShown) {
        cell.text.push_back(character.character);
      } else if (character.look == Look::kObject) {
        std::string_view object = paragraph.objectNames[paragraph.pieces[character.token].element];
        object.remove_prefix(object.find(':') + 1);
        // A field's text is not known here; it is left out.
        if (object == "tab") cell.text.push_back('\t');
        if (object == "line-break") cell.text.push_back('\n');
      }
    }
  }

  uint32_t spaceCount(const char** attributes) const override {
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2) {
      std::string_view prefix;
      std::string_view local;
      splitQualifiedName(attribute[0], &prefix, &local);
      if (local != "c" || uriOf(prefix) != kText) continue;
      // A count that is no number counts as one space, as word processors read it; a huge one
      // is held to the most a placeholder can reach past.
      uint32_t count = 1;
      const char* value = attribute[1];
      auto read = std::from_chars(value, value + std::strlen(value), count);
      if (read.ec != std::errc() || count == 0) count = 1;
      return std::min<uint32_t>(count, 100000);
    }
    return 1;
  }

  bool textAnywhere() const override { return true; }

  // A spreadsheet program shows a cell's text as written, every space and line end of it.
  bool collapsesWhiteSpace() const override { return spreadsheetDepth_ == 0 || cells_.empty(); }

  std::string spaces(const OpenParagraph& paragraph, uint32_t count) const {
    std::string prefix(paragraph.prefix);
    std::string element;
    if (prefix.empty()) {
      // The text namespace is the default one here; an attribute needs a prefix of its own.
      element = "<s xmlns:lynxvale=\"" + std::string(kText) + "\"";
      prefix = "lynxvale";
    } else {
      element = "<" + prefix + ":s";
    }
    if (count > 1) element += " " + prefix + ":c=\"" + std::to_string(count) + "\"";
    return element + "/>";
  }

  std::string encodeReplacement(const OpenParagraph& paragraph,
                                std::u32string_view text) const override {
    // Spaces at either end, and runs of them, would collapse into what stands around them.
    std::string bytes;
    size_t at = 0;
    while (at < text.size()) {
      if (text[at] != ' ') {
        size_t end = at;
        while (end < text.size() && text[end] != ' ') ++end;
        appendEscaped(text.substr(at, end - at), &bytes);
        at = end;
        continue;
      }
      size_t end = at;
      while (end < text.size() && text[end] == ' ') ++end;
      auto run = static_cast<uint32_t>(end - at);
      if (at == 0 || end == text.size()) {
        bytes += spaces(paragraph, run);
      } else {
        bytes.push_back(' ');
        if (run > 1) bytes += spaces(paragraph, run - 1);
      }
      at = end;
    }
    return bytes;
  }

  void finishEdits(OpenParagraph& paragraph, const std::vector<PlaceholderEdit>& edits,
                   std::vector<bool>& removed) override {
    // A text:s keeps the spaces that no placeholder took.
    std::map<uint32_t, uint32_t> spacesTaken;
    for (uint32_t index = 0; index < paragraph.view.size(); ++index) {
      uint32_t token = paragraph.view[index].token;
      if (removed[index] && paragraph.pieces[token].kind == Piece::Kind::kSpaces) {
        ++spacesTaken[token];
      }
    }
    for (const auto& [token, taken] : spacesTaken) {
      const Piece& piece = paragraph.pieces[token];
      uint32_t left = piece.element - taken;
      splice(piece.raw, left == 0 ? std::string() : spaces(paragraph, left));
    }
    // A literal space after a placeholder showed because the '#' stood before it; after the
    // value, or where nothing is left, it could collapse.
    for (const PlaceholderEdit& edit : edits) {
      uint32_t next = edit.last + 1;
      while (next < paragraph.view.size() && paragraph.view[next].look == Look::kHidden) ++next;
      if (next >= paragraph.view.size() || removed[next]) continue;
      const ViewCharacter& character = paragraph.view[next];
      if (character.character != ' ' ||
          paragraph.pieces[character.token].kind == Piece::Kind::kSpaces) {
        continue;
      }
      removed[next] = true;
      splice(rawOf(paragraph, next), spaces(paragraph, 1));
      // The white space it hid would show after the new element.
      for (uint32_t hidden = next + 1;
           hidden < paragraph.view.size() && paragraph.view[hidden].look == Look::kHidden;
           ++hidden) {
        if (removed[hidden]) continue;
        removed[hidden] = true;
        splice(rawOf(paragraph, hidden), {});
      }
    }
  }

 private:
  // A cell of a sheet, while it is open.
  struct Cell {
    int depth = 0;
    bool readable = true;         // a text cell without a formula
    bool hasStringValue = false;  // it has office:string-value, to be kept equal to its text
    ByteRange tag{0, 0};          // its start tag
    std::string valueName;        // that attribute's name as written
    int paragraphs = 0;
    bool changed = false;
    std::u32string text;  // its paragraphs as they show now, one a line
  };

  void startCell(const char** attributes, ByteRange tag) {
    Cell cell;
    cell.depth = depth_;
    cell.tag = tag;
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2) {
      std::string_view prefix;
      std::string_view local;
      splitQualifiedName(attribute[0], &prefix, &local);
      std::string_view uri = uriOf(prefix);
      if (uri == kTable && local == "formula") {
        cell.readable = false;
      } else if (uri == kOffice && local == "value-type") {
        cell.readable = cell.readable && std::strcmp(attribute[1], "string") == 0;
      } else if (uri == kOffice && local == "string-value") {
        cell.hasStringValue = true;
        cell.valueName = attribute[0];
      }
    }
    cell.hasStringValue = cell.hasStringValue && cell.readable;
    cells_.push_back(std::move(cell));
  }

  void endCell() {
    const Cell& cell = cells_.back();
    ByteRange value;
    if (cell.changed && findAttribute(part().substr(cell.tag.begin, cell.tag.end - cell.tag.begin),
                                      cell.valueName, &value)) {
      std::string bytes;
      appendEscapedAttribute(cell.text, &bytes);
      splice({cell.tag.begin + value.begin, cell.tag.begin + value.end}, std::move(bytes));
    }
    cells_.pop_back();
  }

  int depth_ = 0;             // of the element now open
  int spreadsheetDepth_ = 0;  // of office:spreadsheet while it is open, else 0
  std::vector<Cell> cells_;   // the cells open, innermost last
};

}  // namespace

bool expandOdfPart(std::string_view part, const ViewSettings& settings, PartExpansion* result,
                   std::string* error) {
  OdfPart reader;
  return reader.expand(part, settings, result, error);
}

bool isFlatOdf(std::string_view bytes) { return hasRootElement(bytes, kOffice, "document"); }
