// The alternative text through the placeholder scan, the fit, and photos' bytes encoded.
#include "document/photo/picture.h"

#include <cfloat>
#include <charconv>
#include <cmath>

#include "document/core/placeholder_scan.h"
#include "document/text/unicode.h"

namespace {

bool isBlank(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

PictureRequest readAlternativeText(std::string_view text, const ViewSettings& settings) {
  PictureRequest request;
  std::u32string characters = decodeValue(std::string(text).c_str());
  size_t first = 0;
  size_t end = characters.size();
  while (first < end && isBlank(characters[first])) ++first;
  while (end > first && isBlank(characters[end - 1])) --end;
  if (end - first < 2 || characters[first] != '#') return request;
  ValueBuffer values;
  Placeholder placeholder =
      scanPlaceholder(characters.data() + first, end - first, settings.start, values);
  if (!placeholder.closed || placeholder.count != end - first - 1 || placeholder.selector != 'I') {
    return request;
  }
  request.marked = true;
  if (settings.start == nullptr) {
    request.missingCat = true;
    return request;
  }
  // The text is written as a placeholder in a paragraph would be.
  Paragraph paragraph;
  for (size_t at = first; at < end; ++at) {
    paragraph.push_back({characters[at], Look::kShown, 0, 0});
  }
  ParagraphExpansion expansion = expandParagraph(paragraph, settings);
  if (!expansion.edits.empty()) {
    request.rewrite = true;
    std::u32string rewritten =
        characters.substr(0, first) + expansion.edits.front().text + characters.substr(end);
    for (char32_t c : rewritten) appendUtf8(c, &request.text);
  }
  if (inBranch(placeholder.pathCode, settings.restriction)) request.cat = placeholder.valueCat;
  return request;
}

const Photo* photoFor(const PictureRequest& request, const ViewSettings& settings) {
  if (settings.photos == nullptr || request.cat == nullptr) return nullptr;
  return settings.photos->photoOf(request.cat);
}

PhotoFit fitPhoto(double frameWidth, double frameHeight, const PhotoFacts& facts) {
  double aspect = facts.aspect();
  PhotoFit fit{frameWidth, frameHeight, 0, 0};
  if (frameWidth / frameHeight > aspect) {
    fit.width = frameHeight * aspect;
    fit.left = (frameWidth - fit.width) / 2;
  } else {
    fit.height = frameWidth / aspect;
    fit.top = (frameHeight - fit.height) / 2;
  }
  return fit;
}

size_t PhotoBytes::size() const {
  size_t bytes = static_cast<size_t>(photo_.size);
  if (encoding_ == PhotoEncoding::kBase64) return (bytes + 2) / 3 * 4;
  // A line end before every 64 bytes, so that the document takes its room once.
  return bytes * 2 + (bytes + 63) / 64;
}

void PhotoBytes::appendTo(std::string* out) const {
  const std::string* bytes = source_.bytesOf(photo_);
  if (bytes == nullptr) return;
  if (encoding_ == PhotoEncoding::kBase64) {
    appendBase64(*bytes, out);
    return;
  }
  static const char kDigits[] = "0123456789abcdef";
  out->reserve(out->size() + size());
  for (size_t at = 0; at < bytes->size(); ++at) {
    if (at % 64 == 0) out->push_back('\n');
    auto byte = static_cast<unsigned char>((*bytes)[at]);
    out->push_back(kDigits[byte >> 4]);
    out->push_back(kDigits[byte & 15]);
  }
}

void appendBase64(std::string_view bytes, std::string* out) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  out->reserve(out->size() + (bytes.size() + 2) / 3 * 4);
  size_t at = 0;
  auto byte = [&](size_t index) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[index]));
  };
  for (; at + 3 <= bytes.size(); at += 3) {
    uint32_t group = byte(at) << 16 | byte(at + 1) << 8 | byte(at + 2);
    for (int shift = 18; shift >= 0; shift -= 6) out->push_back(kDigits[(group >> shift) & 63]);
  }
  size_t left = bytes.size() - at;
  if (left == 0) return;
  uint32_t group = byte(at) << 16 | (left == 2 ? byte(at + 1) << 8 : 0);
  out->push_back(kDigits[group >> 18]);
  out->push_back(kDigits[(group >> 12) & 63]);
  out->push_back(left == 2 ? kDigits[(group >> 6) & 63] : '=');
  out->push_back('=');
}

void appendAttributeText(std::string_view text, std::string* out) {
  for (char c : text) {
    switch (c) {
      case '&':
        *out += "&amp;";
        break;
      case '<':
        *out += "&lt;";
        break;
      case '>':
        *out += "&gt;";
        break;
      case '"':
        *out += "&quot;";
        break;
      case '\'':
        *out += "&#39;";
        break;
      default:
        out->push_back(c);
        break;
    }
  }
}

bool readLength(std::string_view text, Length* length) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  auto read = std::from_chars(text.data(), text.data() + text.size(), length->value);
  if (read.ec != std::errc() || !(length->value > 0) || !std::isfinite(length->value)) return false;
  length->unit.assign(read.ptr, text.data() + text.size());
  return true;
}

std::string writeLength(double value, std::string_view unit) {
  // Room for any double in full: a template may give a frame an absurd size.
  char digits[DBL_MAX_10_EXP + 16];
  auto written = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 4);
  std::string text(digits, written.ptr);
  // Trailing zeros say nothing.
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text + std::string(unit);
}
