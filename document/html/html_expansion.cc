// HTML templates: paragraphs from the tokenizer, edits as splices of HTML text.
#include "document/html/html_expansion.h"

#include <charconv>
#include <cmath>
#include <memory>

#include "document/html/html_document.h"
#include "document/photo/picture.h"
#include "document/text/unicode.h"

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

// Whether the page may hold a picture: an "<img" in any case.
bool mayHoldImages(std::string_view html) {
  for (size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
    if (at + 4 <= html.size() && (html[at + 1] | 0x20) == 'i' && (html[at + 2] | 0x20) == 'm' &&
        (html[at + 3] | 0x20) == 'g') {
      return true;
    }
  }
  return false;
}

// A length in CSS pixels as written ("151", "151px"), or -1 for anything else (a percentage).
double pixelsOf(std::string_view value) {
  double number = 0;
  auto read = std::from_chars(value.data(), value.data() + value.size(), number);
  std::string_view rest(read.ptr, value.data() + value.size() - read.ptr);
  if (read.ec != std::errc() || number <= 0 || !(rest.empty() || rest == "px")) return -1;
  return number;
}

// The pictures of the page whose alternative text asks for a photo: the text rewritten, the
// photo as the picture's source, its size fitted within the picture's width and height and
// centred there by its horizontal and vertical spacing.
class HtmlPictures {
 public:
  HtmlPictures(std::string_view html, HtmlEncoding encoding, const ViewSettings& settings,
               std::vector<Splice>& splices, TextExpansion* result)
      : html_(html), encoding_(encoding), settings_(settings), splices_(splices), result_(result) {}

  void picture(const HtmlImage& image) {
    const HtmlAttribute* texts[] = {image.find("alt"), image.find("title")};
    PictureTexts alternatives(settings_, &result_->missingCat);
    for (const HtmlAttribute* text : texts) {
      if (text == nullptr) continue;
      alternatives.read(
          htmlAttributeText(html_.substr(text->valueBegin, text->valueEnd - text->valueBegin),
                            encoding_),
          [&](const std::string& written) {
            std::string value;
            appendAttributeText(written, &value);
            replaceValue(*text, std::move(value));
          });
    }
    if (alternatives.photo() != nullptr) place(image, *alternatives.photo());
  }

  // Who writes each photo's bytes, living as long as the splices.
  std::vector<std::unique_ptr<PhotoBytes>> bytes;

 private:
  void replaceValue(const HtmlAttribute& attribute, std::string value) {
    // A value without quotes gets them: the new one may hold blanks.
    if (!attribute.quoted) value = '"' + value + '"';
    splices_.push_back({attribute.valueBegin, attribute.valueEnd, std::move(value)});
    result_->changed = true;
  }

  // Sets the attribute, adding it at the tag's end when it has none.
  void set(const HtmlImage& image, std::string_view name, std::string value,
           const LaterBytes* later = nullptr) {
    if (const HtmlAttribute* attribute = image.find(name)) {
      replaceValue(*attribute, std::move(value));
      splices_.back().later = later;
      if (!attribute->quoted && later != nullptr) {
        // The closing quote goes after the photo's bytes.
        splices_.back().bytes.pop_back();
        splices_.push_back({attribute->valueEnd, attribute->valueEnd, "\""});
      }
      return;
    }
    uint32_t at = image.end - (image.selfClosing ? 2 : 1);
    if (html_[at] != '>' && html_[at] != '/') at = image.end;
    splices_.push_back({at, at, " " + std::string(name) + "=\"" + value, later});
    splices_.push_back({at, at, "\""});
    result_->changed = true;
  }

  void place(const HtmlImage& image, const Photo& photo) {
    bytes.push_back(std::make_unique<PhotoBytes>(*settings_.photos, photo, PhotoEncoding::kBase64));
    set(image, "src", std::string("data:") + photo.facts.mediaType() + ";base64,",
        bytes.back().get());
    const HtmlAttribute* width = image.find("width");
    const HtmlAttribute* height = image.find("height");
    if (width == nullptr || height == nullptr) return;
    double frameWidth = pixelsOf(valueOf(*width));
    double frameHeight = pixelsOf(valueOf(*height));
    if (frameWidth <= 0 || frameHeight <= 0) return;
    PhotoFit fit = fitPhoto(frameWidth, frameHeight, photo.facts);
    long fittedWidth = std::max(1L, std::lround(fit.width));
    long fittedHeight = std::max(1L, std::lround(fit.height));
    replaceValue(*width, std::to_string(fittedWidth));
    replaceValue(*height, std::to_string(fittedHeight));
    // Spacing on both sides keeps the room the picture took.
    spaceBy(image, "hspace", std::lround((frameWidth - fittedWidth) / 2));
    spaceBy(image, "vspace", std::lround((frameHeight - fittedHeight) / 2));
  }

  void spaceBy(const HtmlImage& image, std::string_view name, long more) {
    if (more <= 0) return;
    const HtmlAttribute* space = image.find(name);
    long before = space == nullptr ? 0 : std::max(0L, std::lround(pixelsOf(valueOf(*space))));
    set(image, name, std::to_string(before + more));
  }

  std::string_view valueOf(const HtmlAttribute& attribute) const {
    return html_.substr(attribute.valueBegin, attribute.valueEnd - attribute.valueBegin);
  }

  std::string_view html_;
  HtmlEncoding encoding_;
  const ViewSettings& settings_;
  std::vector<Splice>& splices_;
  TextExpansion* result_;
};

// A page in UTF-16, read as UTF-8: `utf8` begins with UTF-8's byte-order mark where the page
// has UTF-16's, and `offsets[i]` is the page's offset of the UTF-8 byte `i` wherever a
// character begins there, and of the end.
struct Utf8Page {
  std::string utf8;
  std::vector<uint32_t> offsets;
};

Utf8Page toUtf8(std::string_view page, bool bigEndian) {
  Utf8Page result;
  result.utf8.reserve(page.size() / 2 + 3);
  result.offsets.reserve(page.size() / 2 + 4);
  auto unitAt = [&](size_t at) {
    auto high = static_cast<unsigned char>(page[bigEndian ? at : at + 1]);
    auto low = static_cast<unsigned char>(page[bigEndian ? at + 1 : at]);
    return static_cast<char32_t>(high << 8 | low);
  };
  auto put = [&](char32_t character, size_t at) {
    size_t before = result.utf8.size();
    appendUtf8(character, &result.utf8);
    result.offsets.resize(result.utf8.size(), 0);
    result.offsets[before] = static_cast<uint32_t>(at);
  };
  put(0xFEFF, 0);
  size_t at = 2;
  for (; at + 1 < page.size(); at += 2) {
    char32_t unit = unitAt(at);
    if (unit >= 0xD800 && unit <= 0xDBFF && at + 3 < page.size()) {
      char32_t low = unitAt(at + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        put(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), at);
        at += 2;
        continue;
      }
    }
    // A lone surrogate cannot be UTF-8: it reads as U+FFFD, and its bytes stay as they are.
    put(unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit, at);
  }
  // An odd byte at the end is no character: it stays after the last one.
  if (at < page.size()) put(0xFFFD, at);
  result.offsets.push_back(static_cast<uint32_t>(page.size()));
  return result;
}

void appendUtf16(std::string_view utf8, bool bigEndian, std::string* out) {
  auto putUnit = [&](char32_t unit) {
    char high = static_cast<char>(unit >> 8);
    char low = static_cast<char>(unit & 0xFF);
    out->push_back(bigEndian ? high : low);
    out->push_back(bigEndian ? low : high);
  };
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  for (size_t at = 0; at < utf8.size();) {
    char32_t character;
    size_t length = decodeUtf8(bytes + at, utf8.size() - at, &character);
    // What the expansion writes is well-formed; anything else is no character.
    if (length == 0) {
      character = 0xFFFD;
      length = 1;
    }
    at += length;
    if (character >= 0x10000) {
      putUnit(0xD800 + ((character - 0x10000) >> 10));
      putUnit(0xDC00 + ((character - 0x10000) & 0x3FF));
    } else {
      putUnit(character);
    }
  }
}

// The bytes of a photo in a page in UTF-16: written as they come, each a UTF-16 unit.
class WideBytes : public LaterBytes {
 public:
  WideBytes(const LaterBytes& narrow, bool bigEndian) : narrow_(narrow), bigEndian_(bigEndian) {}
  size_t size() const override { return 2 * narrow_.size(); }
  void appendTo(std::string* out) const override {
    std::string narrow;
    narrow_.appendTo(&narrow);
    appendUtf16(narrow, bigEndian_, out);
  }

 private:
  const LaterBytes& narrow_;
  bool bigEndian_;
};

// The edits of the page `html`, in UTF-8 or an 8-bit code page, placeholders and photos, before
// they are applied; `photos` takes the photos' bytes, which must live until they are.
void expandHtmlSplices(std::string_view html, const ViewSettings& settings,
                       std::vector<Splice>* splices,
                       std::vector<std::unique_ptr<PhotoBytes>>* photos, TextExpansion* result) {
  // The encoding is known before the first paragraph: it is found ahead of the text.
  HtmlEncoding encoding = htmlEncoding(html);
  ParagraphScan<HtmlCharacter> scan(
      settings, result, kHtmlLookBack,
      [&](const HtmlParagraph& paragraph, uint32_t index) {
        const HtmlCharacter& object = paragraph[index];
        return elementName(html.substr(object.begin, object.end - object.begin));
      },
      [&](const HtmlParagraph& paragraph, const PlaceholderEdit& edit) {
        replaceInHtml(paragraph, edit.first, edit.last, edit.text, encoding, splices);
      });
  readHtmlText(html, encoding, [&](const std::vector<HtmlCharacter>& characters, bool ends) {
    scan.take(characters, 0, ends);
  });
  HtmlPictures pictures(html, encoding, settings, *splices, result);
  if (!result->missingCat && mayHoldImages(html)) {
    readHtmlImages(html, [&](const HtmlImage& image) {
      if (!result->missingCat) pictures.picture(image);
    });
  }
  *photos = std::move(pictures.bytes);
}

}  // namespace

void expandHtmlDocument(std::string_view html, const ViewSettings& settings, std::string* document,
                        TextExpansion* result) {
  std::vector<Splice> splices;
  std::vector<std::unique_ptr<PhotoBytes>> photos;
  if (int order = utf16ByteOrder(html)) {
    // Read as UTF-8, every edit written back in the page's own UTF-16 where its characters
    // stood.
    Utf8Page page = toUtf8(html, order > 0);
    expandHtmlSplices(page.utf8, settings, &splices, &photos, result);
    if (!result->changed || result->missingCat) return;
    std::vector<std::unique_ptr<WideBytes>> wide;
    for (Splice& splice : splices) {
      std::string units;
      appendUtf16(splice.bytes, order > 0, &units);
      const LaterBytes* later = nullptr;
      if (splice.later != nullptr) {
        wide.push_back(std::make_unique<WideBytes>(*splice.later, order > 0));
        later = wide.back().get();
      }
      splice = {page.offsets[splice.begin], page.offsets[splice.end], std::move(units), later};
    }
    *document = applySplices(html, splices);
    return;
  }
  expandHtmlSplices(html, settings, &splices, &photos, result);
  if (result->changed && !result->missingCat) *document = applySplices(html, splices);
}
