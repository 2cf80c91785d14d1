// Pictures of a template that ask for a photo: the alternative text read as a placeholder, the
// photo fitted into the picture's frame, and the photo's bytes as a document writes them.
#ifndef LYNXVALE_DOCUMENT_PHOTO_PICTURE_H_
#define LYNXVALE_DOCUMENT_PHOTO_PICTURE_H_

#include <string>
#include <string_view>

#include "document/photo/photo_source.h"
#include "document/text/splices.h"
#include "document/text/text_view.h"

// What a picture's alternative text (a title or a description) asks for.
struct PictureRequest {
  // The text, blanks around it aside, is one placeholder whose value letter is I (#I#, #SI#,
  // #DDI#, with fillers): the picture is for a photo. Nothing below holds otherwise.
  bool marked = false;
  // The placeholder names a cat's data while no cat is selected; nothing is to be written.
  bool missingCat = false;
  // The cat whose photo goes in: none when the placeholder lies outside the restriction.
  const CatRecord* cat = nullptr;
  // The text becomes `text` (UTF-8), as a placeholder in the text would: the IMAGE field, or
  // in compress mode nothing for a placeholder outside the restriction.
  bool rewrite = false;
  std::string text;
};

// Reads an alternative text (UTF-8) by the rules of placeholders, with `settings`.
PictureRequest readAlternativeText(std::string_view text, const ViewSettings& settings);

// The photo that a request's picture receives, or null when the picture stays as it is (no
// source of photos, outside the restriction, or a photo that cannot be shown, warned about).
const Photo* photoFor(const PictureRequest& request, const ViewSettings& settings);

// The alternative texts of one picture, read one after another in the order the word
// processors show them: each that marks the picture is rewritten as a placeholder in the text
// would be, and the picture receives the photo of the first.
class PictureTexts {
 public:
  // `missingCat` is set when a text names a cat's data while no cat is selected.
  PictureTexts(const ViewSettings& settings, bool* missingCat)
      : settings_(settings), missingCat_(missingCat) {}

  // `rewrite(value)` puts the text's new value (UTF-8) in place of the old.
  template <typename Rewrite>
  void read(std::string_view text, Rewrite rewrite) {
    PictureRequest request = readAlternativeText(text, settings_);
    if (request.missingCat) *missingCat_ = true;
    if (!request.marked || request.missingCat) return;
    if (request.rewrite) rewrite(request.text);
    if (!marked_) photo_ = photoFor(request, settings_);
    marked_ = true;
  }

  // The photo the picture receives, or null.
  const Photo* photo() const { return photo_; }

 private:
  const ViewSettings& settings_;
  bool* missingCat_;
  bool marked_ = false;
  const Photo* photo_ = nullptr;
};

// Where a document that keeps its pictures as members of its own (a .docx, an .odt) puts a
// photo.
class PhotoMembers {
 public:
  virtual ~PhotoMembers() = default;
  // What the part being expanded writes to name `photo` (a relationship's id, a member's name).
  // The member is added to the document once, however many pictures show the photo.
  virtual std::string referenceTo(const Photo& photo) = 0;
};

// A photo fitted into a frame: the largest size with the photo's shown aspect within the
// frame, and the offset from the frame's corner that centres it there. In the frame's units.
struct PhotoFit {
  double width;
  double height;
  double left;
  double top;
};

// REQUIRES: a frame of positive width and height.
PhotoFit fitPhoto(double frameWidth, double frameHeight, const PhotoFacts& facts);

// How a document writes a photo's bytes into its own text.
enum class PhotoEncoding : uint8_t {
  kBase64,  // RFC 4648, on one line
  kHex,     // two lower-case digits a byte, in lines of 128 digits
};

// A photo's bytes, encoded, written when the document's bytes are put together
// (`applySplices`), so that the document does not hold them twice. A photo that can no longer
// be read writes nothing; its source's `lateFailure` says so.
class PhotoBytes : public LaterBytes {
 public:
  PhotoBytes(PhotoSource& source, const Photo& photo, PhotoEncoding encoding)
      : source_(source), photo_(photo), encoding_(encoding) {}
  size_t size() const override;
  void appendTo(std::string* out) const override;

 private:
  PhotoSource& source_;
  const Photo& photo_;
  PhotoEncoding encoding_;
};

void appendBase64(std::string_view bytes, std::string* out);

// A length with its unit as written ("1.1811in", "4cm", "151"): the number and the unit.
struct Length {
  double value = 0;
  std::string unit;
};

// Reads a length; false when the text is none (no number, a number not above 0).
bool readLength(std::string_view text, Length* length);

// The length in the same unit with at most four decimals, without a locale's ways.
std::string writeLength(double value, std::string_view unit);

// Appends `text` (UTF-8) as the value of an XML or HTML attribute, in quotes of either kind:
// '&', '<', '>', '"' and '\'' as references.
void appendAttributeText(std::string_view text, std::string* out);

#endif  // LYNXVALE_DOCUMENT_PHOTO_PICTURE_H_
