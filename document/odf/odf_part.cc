// OpenDocument text: character data of paragraphs and spans, collapsed white space, text:s; in
// a spreadsheet, the paragraphs of text cells and their office:string-value.
#include "document/odf/odf_part.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "document/photo/picture.h"

namespace {

constexpr std::string_view kText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";

constexpr std::string_view kDraw = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
constexpr std::string_view kSvg = "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0";
constexpr std::string_view kXlink = "http://www.w3.org/1999/xlink";
constexpr std::string_view kLibreOffice =
    "urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0";

// Centimetres in one of each unit an ODF length may have; 0 for a unit we do not know.
double centimetresPer(std::string_view unit) {
  if (unit == "cm") return 1;
  if (unit == "mm") return 0.1;
  if (unit == "in") return 2.54;
  if (unit == "pt") return 2.54 / 72;
  if (unit == "pc") return 2.54 / 6;
  if (unit == "px") return 2.54 / 96;
  return 0;
}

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
 public:
  explicit OdfPart(PhotoMembers* members) : members_(members) {}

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
    startFrameElement(name, attributes, tag);
    TextPart::startElement(name, attributes, tag);
  }

  void characters(std::string_view text, ByteRange raw) override {
    if (capture_ != Capture::kNone) frameCharacters(text);
    TextPart::characters(text, raw);
  }

  void endElement(ByteRange tag) override {
    endFrameElement(tag);
    TextPart::endElement(tag);
    if (!cells_.empty() && cells_.back().depth == depth_) endCell();
    if (spreadsheetDepth_ == depth_) spreadsheetDepth_ = 0;
    --depth_;
  }

  // A cell's paragraphs are kept whole where its string value repeats its text.
  bool keepsWhole(const OpenParagraph& /*paragraph*/) const override {
    return !cells_.empty() && depth_ == cells_.back().depth + 1 && cells_.back().hasStringValue;
  }

  void endParagraph(const OpenParagraph& paragraph,
                    const std::vector<PlaceholderEdit>& edits) override {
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
      const Item& character = paragraph.view[index++];
      if (character.look == Look::kShown) {
        cell.text.push_back(character.character);
      } else if (character.look == Look::kObject) {
        std::string_view object = objectName(paragraph, index - 1);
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

  std::string spacesElement(const OpenParagraph& paragraph, uint32_t count) const override {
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
        bytes += spacesElement(paragraph, run);
      } else {
        bytes.push_back(' ');
        if (run > 1) bytes += spacesElement(paragraph, run - 1);
      }
      at = end;
    }
    return bytes;
  }

  // What the pictures are: a frame and, of its children, the images, the title and the
  // description; of an image, its binary data.
  struct FrameText {
    bool present = false;
    ByteRange content{0, 0};
    std::string text;
  };
  struct Image {
    ByteRange tag;
    std::string href;  // the attributes as written, empty when absent
    std::string mimeType;
    bool hasData = false;
    ByteRange data{0, 0};
  };
  struct Frame {
    int depth;
    ByteRange tag;
    std::string width, height, x, y;  // the attributes as written
    std::vector<Image> images;
    FrameText title, description;
  };
  enum class Capture : uint8_t { kNone, kTitle, kDescription, kData };

  // The attribute of `uri` and `local` among `attributes`, as written; empty when absent.
  std::string attributeNamed(const char** attributes, std::string_view uri,
                             std::string_view local) const {
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2) {
      std::string_view prefix;
      std::string_view name;
      splitQualifiedName(attribute[0], &prefix, &name);
      if (name == local && uriOf(prefix) == uri) return attribute[0];
    }
    return {};
  }

  void startFrameElement(const XmlName& name, const char** attributes, ByteRange tag) {
    if (name.uri == kDraw && name.local == "frame") {
      frames_.push_back({depth_,
                         tag,
                         attributeNamed(attributes, kSvg, "width"),
                         attributeNamed(attributes, kSvg, "height"),
                         attributeNamed(attributes, kSvg, "x"),
                         attributeNamed(attributes, kSvg, "y"),
                         {},
                         {},
                         {}});
      return;
    }
    if (frames_.empty()) return;
    Frame& frame = frames_.back();
    if (depth_ == frame.depth + 1) {
      if (name.uri == kDraw && name.local == "image") {
        std::string mimeType = attributeNamed(attributes, kDraw, "mime-type");
        if (mimeType.empty()) mimeType = attributeNamed(attributes, kLibreOffice, "mime-type");
        frame.images.push_back({tag, attributeNamed(attributes, kXlink, "href"), mimeType});
      } else if (name.uri == kSvg && (name.local == "title" || name.local == "desc")) {
        capture_ = name.local == "title" ? Capture::kTitle : Capture::kDescription;
        FrameText& text = name.local == "title" ? frame.title : frame.description;
        text = {true, {tag.end, tag.end}, {}};
        captureDepth_ = depth_;
      }
    } else if (depth_ == frame.depth + 2 && name.uri == kOffice && name.local == "binary-data" &&
               !frame.images.empty() && !frame.images.back().hasData) {
      capture_ = Capture::kData;
      captureDepth_ = depth_;
      frame.images.back().hasData = true;
      frame.images.back().data = {tag.end, tag.end};
    }
  }

  void frameCharacters(std::string_view text) {
    if (capture_ == Capture::kTitle) frames_.back().title.text.append(text);
    if (capture_ == Capture::kDescription) frames_.back().description.text.append(text);
  }

  void endFrameElement(ByteRange tag) {
    if (capture_ != Capture::kNone && depth_ == captureDepth_) {
      Frame& frame = frames_.back();
      // An element written as <a/> has no content and no end tag.
      size_t end = tag.end > tag.begin ? tag.begin : 0;
      ByteRange* content = capture_ == Capture::kTitle         ? &frame.title.content
                           : capture_ == Capture::kDescription ? &frame.description.content
                                                               : &frame.images.back().data;
      content->end = std::max(content->begin, end);
      capture_ = Capture::kNone;
    }
    if (!frames_.empty() && frames_.back().depth == depth_) {
      finishFrame(frames_.back());
      frames_.pop_back();
    }
  }

  void finishFrame(const Frame& frame) {
    PictureTexts texts(settings(), &result()->missingCat);
    for (const FrameText* text : {&frame.description, &frame.title}) {
      if (!text->present) continue;
      texts.read(text->text, [&](const std::string& value) {
        std::string escaped;
        appendAttributeText(value, &escaped);
        splice(text->content, std::move(escaped));
      });
    }
    const Photo* photo = texts.photo();
    if (photo == nullptr || frame.images.empty()) return;
    fitFrame(frame, *photo);
    for (const Image& image : frame.images) placeImage(image, *photo);
  }

  void fitFrame(const Frame& frame, const Photo& photo) {
    std::string_view text;
    ByteRange widthRange;
    ByteRange heightRange;
    Length width;
    Length height;
    if (!valueOf(frame.tag, frame.width, &text, &widthRange) || !readLength(text, &width) ||
        !valueOf(frame.tag, frame.height, &text, &heightRange) || !readLength(text, &height)) {
      return;
    }
    double widthScale = centimetresPer(width.unit);
    double heightScale = centimetresPer(height.unit);
    if (widthScale == 0 || heightScale == 0) return;
    PhotoFit fit = fitPhoto(width.value * widthScale, height.value * heightScale, photo.facts);
    splice(widthRange, writeLength(fit.width / widthScale, width.unit));
    splice(heightRange, writeLength(fit.height / heightScale, height.unit));
    // A frame placed by an offset of its own keeps its middle; one in the line just shrinks.
    for (const auto& [name, offset] :
         {std::pair{&frame.x, fit.left}, std::pair{&frame.y, fit.top}}) {
      ByteRange range;
      Length position;
      if (offset <= 0 || !valueOf(frame.tag, *name, &text, &range)) continue;
      auto read = std::from_chars(text.data(), text.data() + text.size(), position.value);
      if (read.ec != std::errc()) continue;
      position.unit.assign(read.ptr, text.data() + text.size());
      double scale = centimetresPer(position.unit);
      if (scale == 0) continue;
      splice(range, writeLength(position.value + offset / scale, position.unit));
    }
  }

  void placeImage(const Image& image, const Photo& photo) {
    std::string_view text;
    ByteRange range;
    if (valueOf(image.tag, image.mimeType, &text, &range)) splice(range, photo.facts.mediaType());
    if (image.hasData) {
      bytes_.push_back(
          std::make_unique<PhotoBytes>(*settings().photos, photo, PhotoEncoding::kBase64));
      spliceLater(image.data, bytes_.back().get());
      return;
    }
    if (!valueOf(image.tag, image.href, &text, &range)) return;
    if (members_ != nullptr) {
      splice(range, members_->referenceTo(photo));
      return;
    }
    result()->warnings.push_back("a picture that links to " + std::string(text) +
                                 " stays: a flat document holds a photo only in its data");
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

  PhotoMembers* members_;
  std::vector<std::unique_ptr<PhotoBytes>> bytes_;  // written when the part is put together
  std::vector<Frame> frames_;
  Capture capture_ = Capture::kNone;
  int captureDepth_ = 0;
  int depth_ = 0;             // of the element now open
  int spreadsheetDepth_ = 0;  // of office:spreadsheet while it is open, else 0
  std::vector<Cell> cells_;   // the cells open, innermost last
};

}  // namespace

bool expandOdfPart(std::string_view part, const ViewSettings& settings, PartExpansion* result,
                   std::string* error, PhotoMembers* members) {
  OdfPart reader(members);
  return reader.expand(part, settings, result, error);
}

bool isFlatOdf(std::string_view bytes) { return hasRootElement(bytes, kOffice, "document"); }
