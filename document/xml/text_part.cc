// Gathering paragraphs from expat's events and splicing their replacements back.
#include "document/xml/text_part.h"

#include <algorithm>
#include <cstring>

#include "document/text/unicode.h"

namespace {

constexpr uint32_t kNoElement = UINT32_MAX;

bool isXmlSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

size_t utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

}  // namespace

std::string qualifiedName(const XmlName& name) {
  std::string qualified(name.prefix);
  if (!qualified.empty()) qualified.push_back(':');
  qualified.append(name.local);
  return qualified;
}

bool TextPart::expand(std::string_view part, const ViewSettings& settings, PartExpansion* result,
                      std::string* error) {
  part_ = part;
  settings_ = settings;
  result_ = result;
  frames_.clear();
  open_ = 0;
  splices_.clear();
  if (!readXml(part, *this, error)) return false;
  if (!splices_.empty() && !result->missingCat) {
    result->changed = true;
    result->bytes = applySplices(part, splices_);
  }
  splices_.clear();
  return true;
}

void TextPart::startElement(const XmlName& name, const char** attributes, ByteRange tag) {
  bool preserve = !frames_.empty() && frames_.back().preserve;
  for (const char** attribute = attributes; *attribute != nullptr; attribute += 2) {
    // The prefix xml is bound for good.
    if (std::strcmp(attribute[0], "xml:space") == 0) {
      preserve = std::strcmp(attribute[1], "preserve") == 0;
    }
  }
  // Outside paragraphs, and inside properties, deleted text or an object, only a paragraph
  // (a nested one) matters.
  if (open_ == 0 || paragraphs_[open_ - 1].opaque > 0) {
    if (isParagraph(name)) {
      frames_.push_back({Role::kParagraph, false, preserve});
      openParagraph(name.prefix);
      if (holdsOwnText(name)) startOwnText(tag, preserve);
    } else if (open_ == 0) {
      frames_.push_back({Role::kNoText, false, preserve});
    } else {
      ++paragraphs_[open_ - 1].opaque;
      frames_.push_back({Role::kNoText, true, preserve});
    }
    return;
  }
  Role role = roleOf(name, frames_.back().role);
  if (role == Role::kParagraph) {
    frames_.push_back({role, false, preserve});
    openParagraph(name.prefix);
    if (holdsOwnText(name)) startOwnText(tag, preserve);
    return;
  }
  OpenParagraph& paragraph = paragraphs_[open_ - 1];
  bool opaque = true;
  auto pieceIndex = static_cast<uint32_t>(paragraph.pieces.size());
  auto viewIndex = static_cast<uint32_t>(paragraph.view.size());
  switch (role) {
    case Role::kParagraph:
    case Role::kTransparent:
      opaque = false;
      break;
    case Role::kText:
      opaque = false;
      paragraph.inText = true;
      paragraph.texts.push_back({tag, preserve, viewIndex, viewIndex});
      break;
    case Role::kSpaces: {
      uint32_t count = spaceCount(attributes);
      paragraph.pieces.push_back({tag, Piece::Kind::kSpaces, count});
      paragraph.openSpaces = pieceIndex;
      for (uint32_t each = 0; each < count; ++each) {
        paragraph.view.push_back({' ', Look::kShown, pieceIndex, each});
      }
      paragraph.afterSpace = false;
      break;
    }
    case Role::kZeroWidth:
    case Role::kNoText:
      break;
    case Role::kDeletion:
      paragraph.deletions.push_back({tag.begin, tag.begin});
      break;
    case Role::kObject:
      addObject(qualifiedName(name), tag);
      break;
  }
  if (opaque) ++paragraph.opaque;
  frames_.push_back({role, opaque, preserve});
}

void TextPart::endElement(ByteRange tag) {
  Frame frame = frames_.back();
  frames_.pop_back();
  if (open_ == 0) return;
  if (frame.role == Role::kParagraph && !frame.countedOpaque) {
    OpenParagraph& paragraph = paragraphs_[open_ - 1];
    // Its own text, if it holds one, ends with it.
    if (paragraph.inText && paragraph.opaque == 0) {
      paragraph.inText = false;
      paragraph.texts.back().endCharacter = static_cast<uint32_t>(paragraph.view.size());
      endText(paragraph);
    }
    finishParagraph();
    return;
  }
  OpenParagraph& paragraph = paragraphs_[open_ - 1];
  if (frame.countedOpaque && paragraph.opaque > 1) {
    --paragraph.opaque;
    return;
  }
  if (frame.countedOpaque) --paragraph.opaque;
  switch (frame.role) {
    case Role::kText:
      paragraph.inText = false;
      paragraph.texts.back().endCharacter = static_cast<uint32_t>(paragraph.view.size());
      endText(paragraph);
      break;
    case Role::kSpaces:
      paragraph.pieces[paragraph.openSpaces].raw.end = tag.end;
      break;
    case Role::kDeletion:
      paragraph.deletions.back().end = tag.end;
      break;
    default:
      break;
  }
}

void TextPart::characters(std::string_view text, ByteRange raw) {
  if (open_ == 0) return;
  OpenParagraph& paragraph = paragraphs_[open_ - 1];
  if (paragraph.opaque > 0) return;
  bool anywhere = textAnywhere();
  if (!paragraph.inText && !anywhere) return;
  bool collapse = anywhere && collapsesWhiteSpace();
  bool verbatim = raw.end - raw.begin == text.size();
  auto pieceIndex = static_cast<uint32_t>(paragraph.pieces.size());
  uint32_t element =
      paragraph.inText ? static_cast<uint32_t>(paragraph.texts.size() - 1) : kNoElement;
  Piece::Kind kind = !verbatim   ? Piece::Kind::kReference
                     : inCdata() ? Piece::Kind::kCdata
                                 : Piece::Kind::kVerbatim;
  paragraph.pieces.push_back({raw, kind, element});
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  auto offset = static_cast<uint32_t>(raw.begin);
  for (size_t at = 0; at < text.size();) {
    char32_t character = bytes[at];
    size_t taken = 1;
    if (character >= 0x80) {
      taken = decodeUtf8(bytes + at, text.size() - at, &character);
      // expat hands over well-formed UTF-8 only; a byte it let through is kept as it is.
      if (taken == 0) {
        character = bytes[at];
        taken = 1;
      }
    }
    at += taken;
    Look look = Look::kShown;
    char32_t shown = character;
    if (collapse && isXmlSpace(character)) {
      // Literal white space shows as one space, and not at all after another or at the start.
      shown = ' ';
      if (paragraph.afterSpace) look = Look::kHidden;
      paragraph.afterSpace = true;
    } else {
      paragraph.afterSpace = false;
    }
    if (character == '#') paragraph.hasHash = true;
    paragraph.view.push_back({shown, look, pieceIndex, offset});
    if (verbatim) offset += static_cast<uint32_t>(taken);
  }
}

void TextPart::addObject(std::string name, ByteRange raw) {
  OpenParagraph& paragraph = paragraphs_[open_ - 1];
  auto pieceIndex = static_cast<uint32_t>(paragraph.pieces.size());
  paragraph.pieces.push_back(
      {raw, Piece::Kind::kObject, static_cast<uint32_t>(paragraph.objectNames.size())});
  paragraph.objectNames.push_back(std::move(name));
  paragraph.view.push_back({kObjectCharacter, Look::kObject, pieceIndex, 0});
  paragraph.afterSpace = false;
}

void TextPart::startOwnText(ByteRange tag, bool preserve) {
  OpenParagraph& paragraph = paragraphs_[open_ - 1];
  paragraph.inText = true;
  paragraph.texts.push_back({tag, preserve, 0, 0});
}

ByteRange TextPart::rawOf(const OpenParagraph& paragraph, uint32_t index) const {
  const ViewCharacter& character = paragraph.view[index];
  const Piece& piece = paragraph.pieces[character.token];
  if (piece.kind != Piece::Kind::kVerbatim && piece.kind != Piece::Kind::kCdata) return piece.raw;
  // Collapsed white space reads ' ' but is one byte as written, as every space is.
  return {character.offset, character.offset + utf8Length(character.character)};
}

void TextPart::openParagraph(std::string_view prefix) {
  // A paragraph's vectors keep their room for the next one at the same depth.
  if (open_ == paragraphs_.size()) paragraphs_.emplace_back();
  OpenParagraph& paragraph = paragraphs_[open_++];
  paragraph.view.clear();
  paragraph.pieces.clear();
  paragraph.texts.clear();
  paragraph.deletions.clear();
  paragraph.objectNames.clear();
  paragraph.prefix = prefix;
  paragraph.opaque = 0;
  paragraph.inText = false;
  paragraph.afterSpace = true;
  paragraph.hasHash = false;
  paragraph.openSpaces = 0;
}

void TextPart::finishParagraph() {
  OpenParagraph& paragraph = paragraphs_[open_ - 1];
  ParagraphExpansion expansion;
  if (paragraph.hasHash && !result_->missingCat) {
    expansion = expandParagraph(paragraph.view, settings_);
    if (expansion.missingCat) {
      result_->missingCat = true;
    } else {
      for (const HeldObject& held : expansion.held) {
        std::string text;
        for (uint32_t index = held.first; index <= held.last; ++index) {
          const ViewCharacter& character = paragraph.view[index];
          if (character.look == Look::kShown) appendUtf8(character.character, &text);
          if (character.look == Look::kObject) text.push_back(' ');
        }
        const Piece& object = paragraph.pieces[paragraph.view[held.object].token];
        result_->warnings.push_back("placeholder " + text + " holds " +
                                    paragraph.objectNames[object.element] +
                                    " and is left as it is");
      }
      if (!expansion.edits.empty()) writeEdits(paragraph, expansion.edits);
    }
  }
  if (expansion.missingCat) expansion.edits.clear();
  endParagraph(paragraph, expansion.edits);
  --open_;
}

void TextPart::writeEdits(OpenParagraph& paragraph, const std::vector<PlaceholderEdit>& edits) {
  size_t firstSplice = splices_.size();
  std::vector<bool> removed(paragraph.view.size());
  auto markChanged = [&](uint32_t index) {
    uint32_t element = paragraph.pieces[paragraph.view[index].token].element;
    const Piece& piece = paragraph.pieces[paragraph.view[index].token];
    if (piece.kind != Piece::Kind::kSpaces && element != kNoElement) {
      paragraph.texts[element].changed = true;
    }
  };
  for (const PlaceholderEdit& edit : edits) {
    ByteRange hash = rawOf(paragraph, edit.first);
    std::string replacement = encodeReplacement(paragraph, edit.text);
    // Markup and references mean nothing inside a CDATA section: it is closed around them.
    if (paragraph.pieces[paragraph.view[edit.first].token].kind == Piece::Kind::kCdata) {
      replacement = "]]>" + replacement + "<![CDATA[";
    }
    splice(hash, std::move(replacement));
    removed[edit.first] = true;
    markChanged(edit.first);
    for (uint32_t index = edit.first + 1; index <= edit.last; ++index) {
      removed[index] = true;
      markChanged(index);
      if (paragraph.pieces[paragraph.view[index].token].kind != Piece::Kind::kSpaces) {
        splice(rawOf(paragraph, index), {});
      }
    }
    // Deleted text inside the placeholder would still print, struck through, after the value.
    size_t closing = rawOf(paragraph, edit.last).begin;
    for (const ByteRange& deletion : paragraph.deletions) {
      if (deletion.begin > hash.begin && deletion.end <= closing) splice(deletion, {});
    }
    ++result_->placeholders;
  }
  finishEdits(paragraph, edits, removed);
  // A paragraph's splices in order, so that the part's are too but for nested paragraphs.
  std::stable_sort(splices_.begin() + static_cast<ptrdiff_t>(firstSplice), splices_.end(),
                   [](const Splice& a, const Splice& b) {
                     return a.begin < b.begin || (a.begin == b.begin && a.end < b.end);
                   });
}
