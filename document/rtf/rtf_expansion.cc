// RTF templates: paragraphs from the tokenizer, edits as splices of RTF text.
#include "document/rtf/rtf_expansion.h"

#include <cmath>
#include <memory>
#include <set>

#include "document/photo/picture.h"
#include "document/rtf/rtf_document.h"
#include "document/rtf/rtf_pictures.h"
#include "document/text/unicode.h"

namespace {

// A picture's shown size in twips when it gives none: its pixels at 96 to the inch.
constexpr int32_t kTwipsPerPixel = 15;

std::string word(std::string_view name, long value) {
  return "\\" + std::string(name) + std::to_string(value);
}

// The pictures whose alternative text asks for a photo: the text rewritten, the photo as the
// picture's data with its size in pixels and its fitted size, a shape's rectangle fitted and
// centred, and the copy for older readers dropped.
class RtfPictures {
 public:
  RtfPictures(std::string_view rtf, const ViewSettings& settings, std::vector<Splice>& splices,
              TextExpansion* result)
      : rtf_(rtf), settings_(settings), splices_(splices), result_(result) {}

  void picture(const RtfPicture& picture) {
    PictureTexts texts(settings_, &result_->missingCat);
    for (const char* name : {"wzDescription", "wzName"}) {
      const RtfProperty* text = picture.find(name);
      if (text == nullptr) continue;
      texts.read(text->text, [&](const std::string& written) {
        std::string value;
        // A letter right after \sv would run on into the word.
        if (text->valueBegin > 0 && rtf_[text->valueBegin - 1] != ' ') value.push_back(' ');
        appendRtfText(decodeValue(written.c_str()), 1, &value);
        replace(text->valueBegin, text->valueEnd, std::move(value));
      });
    }
    const Photo* photo = texts.photo();
    if (photo == nullptr) return;
    if (photo->facts.kind == PhotoKind::kGif) {
      if (gifsWarned_.insert(photo).second) {
        result_->warnings.push_back("photo " + photo->path +
                                    " is a GIF picture, which RTF cannot hold; its picture stays");
      }
      return;
    }
    place(picture, *photo);
  }

  std::vector<std::unique_ptr<PhotoBytes>> bytes;  // living as long as the splices

 private:
  void replace(uint32_t begin, uint32_t end, std::string bytes, const LaterBytes* later = nullptr) {
    splices_.push_back({begin, end, std::move(bytes), later});
    result_->changed = true;
  }

  void setWord(const RtfWord& word, std::string_view name, long value) {
    if (word.end > 0) replace(word.begin, word.end, ::word(name, value));
  }

  void place(const RtfPicture& picture, const Photo& photo) {
    const RtfPict& pict = picture.pict;
    auto shown = [](const RtfWord& goal, const RtfWord& pixels, const RtfWord& scale) {
      double size = goal.end > 0 ? goal.value : static_cast<double>(pixels.value) * kTwipsPerPixel;
      return size * (scale.end > 0 ? scale.value : 100) / 100;
    };
    double frameWidth = shown(pict.goalWidth, pict.width, pict.scaleX);
    double frameHeight = shown(pict.goalHeight, pict.height, pict.scaleY);
    bool rectangle = picture.shape && picture.left.end > 0 && picture.top.end > 0 &&
                     picture.right.end > 0 && picture.bottom.end > 0 &&
                     picture.right.value > picture.left.value &&
                     picture.bottom.value > picture.top.value;
    if (rectangle) {
      frameWidth = static_cast<double>(picture.right.value) - picture.left.value;
      frameHeight = static_cast<double>(picture.bottom.value) - picture.top.value;
    }
    if (!(frameWidth > 0 && frameHeight > 0)) {
      frameWidth = static_cast<double>(photo.facts.width) * kTwipsPerPixel;
      frameHeight = static_cast<double>(photo.facts.height) * kTwipsPerPixel;
    }
    PhotoFit fit = fitPhoto(frameWidth, frameHeight, photo.facts);
    long width = std::max(1L, std::lround(fit.width));
    long height = std::max(1L, std::lround(fit.height));
    if (rectangle) {
      long left = picture.left.value + std::lround(fit.left);
      long top = picture.top.value + std::lround(fit.top);
      setWord(picture.left, "shpleft", left);
      setWord(picture.top, "shptop", top);
      setWord(picture.right, "shpright", left + width);
      setWord(picture.bottom, "shpbottom", top + height);
    }
    // Everything of the old picture but its properties goes: its crop, its tags, its data.
    if (pict.propertiesBegin > pict.wordEnd) replace(pict.wordEnd, pict.propertiesBegin, {});
    bytes.push_back(std::make_unique<PhotoBytes>(*settings_.photos, photo, PhotoEncoding::kHex));
    std::string words = word("picscalex", 100) + word("picscaley", 100) +
                        word("picw", photo.facts.width) + word("pich", photo.facts.height) +
                        word("picwgoal", width) + word("pichgoal", height) +
                        (photo.facts.kind == PhotoKind::kJpeg ? "\\jpegblip" : "\\pngblip");
    replace(pict.propertiesEnd, pict.end, std::move(words), bytes.back().get());
    if (picture.olderEnd > picture.olderBegin) replace(picture.olderBegin, picture.olderEnd, {});
  }

  std::string_view rtf_;
  const ViewSettings& settings_;
  std::vector<Splice>& splices_;
  TextExpansion* result_;
  std::set<const Photo*> gifsWarned_;
};

}  // namespace

void expandRtfDocument(std::string_view rtf, const ViewSettings& settings, std::string* document,
                       TextExpansion* result) {
  std::vector<Splice> splices;
  ParagraphScan<RtfCharacter> scan(
      settings, result, 0,
      [&](const RtfParagraph& paragraph, uint32_t index) {
        // The control word as written names the object; a tab character is written as itself.
        const RtfCharacter& object = paragraph[index];
        std::string name(rtf.substr(object.begin, object.end - object.begin));
        while (!name.empty() && name.back() == ' ') name.pop_back();
        return name.empty() || name[0] != '\\' ? std::string("a tab") : name;
      },
      [&](const RtfParagraph& paragraph, const PlaceholderEdit& edit) {
        replaceInRtf(paragraph, edit.first, edit.last, edit.text, &splices);
      });
  readRtfText(rtf, [&](const std::vector<RtfCharacter>& characters, size_t story, bool ends) {
    scan.take(characters, story, ends);
  });
  RtfPictures pictures(rtf, settings, splices, result);
  // Only a document with pictures is read for them.
  if (!result->missingCat && rtf.find("\\pict") != std::string_view::npos) {
    readRtfPictures(rtf, [&](const RtfPicture& picture) {
      if (!result->missingCat) pictures.picture(picture);
    });
  }
  if (result->changed && !result->missingCat) *document = applySplices(rtf, splices);
}
