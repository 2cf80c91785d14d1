// The pictures of an RTF document that may ask for a photo: each with its alternative texts
// (the shape properties wzDescription and wzName), its size and where each of its pieces
// stands, so that a photo can be spliced in.
#ifndef LYNXVALE_DOCUMENT_RTF_RTF_PICTURES_H_
#define LYNXVALE_DOCUMENT_RTF_RTF_PICTURES_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A control word as written, its parameter included, without the space that may end it.
struct RtfWord {
  uint32_t begin = 0;
  uint32_t end = 0;  // 0: not written
  int32_t value = 0;
};

// A shape property (`{\sp{\sn NAME}{\sv VALUE}}`): its name, and its value as text (UTF-8) with
// where that stands.
struct RtfProperty {
  std::string name;
  std::string text;
  uint32_t valueBegin = 0;  // the \sv group's content
  uint32_t valueEnd = 0;
};

// A \pict group: its size words, and where its words and data stand around its properties.
struct RtfPict {
  RtfWord width;  // \picw, in pixels
  RtfWord height;
  RtfWord goalWidth;  // \picwgoal, in twips
  RtfWord goalHeight;
  RtfWord scaleX;  // \picscalex, in percent
  RtfWord scaleY;
  uint32_t wordEnd = 0;          // after the word \pict
  uint32_t propertiesBegin = 0;  // the \*\picprop group; both wordEnd when there is none
  uint32_t propertiesEnd = 0;
  uint32_t end = 0;  // the group's '}'
};

struct RtfPicture {
  // A shape (\shp) that shows its picture property pib, or a picture of the text (\shppict).
  bool shape = false;
  std::vector<RtfProperty> properties;  // of the shape, or of the \pict's \*\picprop
  RtfPict pict;
  // A shape's rectangle in twips.
  RtfWord left;  // \shpleft
  RtfWord top;
  RtfWord right;
  RtfWord bottom;
  // What shows the picture to older readers, to be dropped with it: a shape's \shprslt group,
  // or the \nonshppict group that follows a \shppict. Empty when there is none.
  uint32_t olderBegin = 0;
  uint32_t olderEnd = 0;

  // The property named so, or null.
  const RtfProperty* find(std::string_view name) const;
};

// Hands over every picture of the document that has shape properties, in order. Never fails:
// damage is read as the text view reads it.
void readRtfPictures(std::string_view rtf, const std::function<void(const RtfPicture&)>& picture);

#endif  // LYNXVALE_DOCUMENT_RTF_RTF_PICTURES_H_
