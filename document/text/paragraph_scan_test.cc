// Tests of the scan of paragraphs handed over in pieces: whatever the pieces, the same edits as
// for the whole paragraph, stories read inside a paragraph, and the characters kept before a
// placeholder for its writer.
#include "document/text/paragraph_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/family_fixture.h"

namespace {

struct TestCharacter {
  char32_t character;
  bool object;
};

// Part of a paragraph as it is read: `text` ('^' for an object) in `story`, which ends with it
// when `ends`.
struct Part {
  size_t story;
  std::u32string text;
  bool ends;
};

// What the scan finds in `parts` handed over in pieces of `piece` characters: each edit as
// "first-last:text" after the `lookBack` characters before it in brackets, each warning, and
// whether it stopped for a missing cat.
std::string scanned(const std::vector<Part>& parts, size_t piece, uint32_t lookBack,
                    CatRecord* cat) {
  std::string found;
  TextExpansion result;
  ParagraphScan<TestCharacter> scan(
      {cat, false, 0}, &result, lookBack,
      [](const CharacterWindow<TestCharacter>&, uint32_t index) {
        return "object " + std::to_string(index);
      },
      [&](const CharacterWindow<TestCharacter>& paragraph, const PlaceholderEdit& edit) {
        found += '[';
        for (uint32_t index = edit.first >= lookBack ? edit.first - lookBack : 0;
             index < edit.first; ++index) {
          appendUtf8(paragraph[index].character, &found);
        }
        found += ']' + std::to_string(edit.first) + '-' + std::to_string(edit.last) + ':';
        for (char32_t c : edit.text) appendUtf8(c, &found);
        found += '\n';
      });
  for (const Part& part : parts) {
    std::vector<TestCharacter> characters;
    for (size_t at = 0; at < part.text.size(); ++at) {
      characters.push_back({part.text[at] == '^' ? U'\t' : part.text[at], part.text[at] == '^'});
      bool last = at + 1 == part.text.size();
      if (characters.size() == piece || last) {
        scan.take(characters, part.story, part.ends && last);
        characters.clear();
      }
    }
    if (part.text.empty()) scan.take(characters, part.story, part.ends);
  }
  for (const std::string& warning : result.warnings) found += warning + '\n';
  if (result.missingCat) found += "needs a cat\n";
  return found;
}

}  // namespace

TEST(ParagraphScan, FindsTheSameWhateverThePieces) {
  Family family;
  const std::vector<Part> parts = {
      {0, U"Sire: #SN      # Litter #5, #A|@^@# and #DN #", true},
      // "# #" and "##" name no value: each closing '#' opens the next placeholder.
      {0, U"x#N#y #Tom# ##N  # #N" + std::u32string(300, U' ') + U"#", true},
  };
  const std::string whole = scanned(parts, 10000, 4, &family.kit);
  EXPECT_EQ(whole,
            "[re: ]6-15:Grand Tom \n"
            "[and ]40-44:Mia  \n"
            "[x]1-3:Ki \n"
            "[m# #]13-17:Kit  \n"
            "placeholder #A|@ @# holds object 32 and is left as it is\n");
  for (size_t piece = 1; piece < 50; ++piece) {
    EXPECT_EQ(scanned(parts, piece, 4, &family.kit), whole) << piece;
  }
  EXPECT_EQ(scanned(parts, 3, 0, nullptr), "needs a cat\n");
}

TEST(ParagraphScan, ReadsAStoryInsideAParagraph) {
  Family family;
  // Footnotes read while a placeholder of the paragraph around each is open: each keeps its
  // own characters and its own value. Without a look back, characters count from the '#'.
  const std::vector<Part> parts = {
      {0, U"Name: #N", false}, {1, U"Note #SN", false}, {2, U"#DN   #", true},
      {1, U"   # end", true},  {0, U"     #.", true},
  };
  const std::string expected =
      "[]0-6:Mia    \n"
      "[]0-6:Grand  \n"
      "[]0-7:Kit     \n";
  for (size_t piece : {1, 2, 5, 100}) {
    EXPECT_EQ(scanned(parts, piece, 0, &family.kit), expected) << piece;
  }
}

TEST(ParagraphScan, ReportsAStoryBeforeTheParagraphAroundIt) {
  // Each paragraph reports as it completes, so a footnote's warnings come before those of the
  // paragraph that holds it, even of a placeholder that closed before the footnote began.
  Family family;
  const std::vector<Part> parts = {
      {0, U"#N|^# #SN#", false}, {1, U"#A|^#", true}, {0, U" #DN|^#", true}};
  const std::string expected =
      "[]0-3:Gra \n"
      "placeholder #A| # holds object 3 and is left as it is\n"
      "placeholder #N| # holds object 3 and is left as it is\n"
      "placeholder #DN| # holds object 4 and is left as it is\n";
  for (size_t piece : {1, 3, 100}) {
    EXPECT_EQ(scanned(parts, piece, 0, &family.kit), expected) << piece;
  }
}
