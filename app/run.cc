// Run control: the run settings, the module start and stop, and the run sequence.
#include "app/run.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "app/version.h"
#include "document/cat_list.h"
#include "document/core/branch.h"
#include "document/expand.h"
#include "document/output_name.h"
#include "document/photo/photo_source.h"
#include "fileio/load_save.h"
#include "fileio/module_hook.h"
#include "fileio/output_file.h"
#include "myio/chars.h"
#include "myio/output.h"
#include "myio/signals.h"
#include "pedigree/data_check.h"
#include "pedigree/data_reader.h"
#include "pedigree/database.h"
#include "pedigree/inbreeding.h"
#include "pedigree/origins.h"

bool quietMode = false;
bool compressOutput = false;
bool rawTemplates = false;
BranchCode branchRestriction = 0;
std::string outputName = "pedout";

namespace {

// The photos of the run's documents, each checked once a run.
std::unique_ptr<PhotoSource> photos;

CalendarDate dateFromClock() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) return {};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace

CalendarDate (*todaysDate)() = dateFromClock;

int startModule(ModuleHook hook, int userValue) { return hook(kPhaseStart, userValue); }

void stopModules() {
  fileioModuleHook(kPhaseStop, 0);
  myioModuleHook(kPhaseStop, 0);
}

namespace {

// Opens every run but --version, with the build's version.
void printBanner() {
  pf("\n\n Lynxvale Version %s (%i bit)", kLynxvaleVersion, 32);
  pf("\n -------- (Fine Family Trees Fast)");
}

}  // namespace

void printUsage() {
  static const char* const kUsage[] = {
      "\n\n Command Options: ",
      "\n\n d <file> Incorporate pedigree data from file",
      "\n o <file> Specify output file name (default is PedOut)",
      "\n          - If no extension specified then that of i file is appended",
      "\n c <name> Specify name of cat for pedigree - use _ instead of spaces",
      "\n r <branch> Restrict replacements to specified family subtree",
      "\n p        Compress output file (don't preserve length by space filling)",
      "\n q        Operate quietly",
      "\n i <file> Use file as template for pedigree document",
      "\n          - Must be last command option!",
      "\n\n Examples:",
      "\n   LYNXVALE d myqueen.txt d thestud.txt c Rusty_Marla_III i pedblank.doc ",
      "\n   LYNXVALE d peddata c Tovan_Bellavista o bellaped i pedblank.doc",
      "\n\n See peddata.txt for example data file\n",
  };
  for (const char* piece : kUsage) pf(piece);
}

namespace {

// A fatal end stops the modules, once for the whole process however many runs it makes.
void registerStopModules() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  onFatalExit(stopModules);
}

// What an option that takes an argument expects, for the message when none follows it; none for
// a word that takes no argument.
const char* argumentOf(int option) {
  switch (option) {
    case 'C':
      return "the name of a cat";
    case 'D':
      return "the name of a data file";
    case 'I':
      return "the name of a template file";
    case 'L':
      return "the name of the list file";
    case 'M':
      return "the name of a cat";
    case 'O':
      return "the name of the output file";
    case 'R':
      return "a branch such as SD";
    default:
      return nullptr;
  }
}

enum class InfoRequest { kNone, kHelp, kVersion };

// Whether `word` is exactly `name`: the Linux option words count only whole, unlike the letters.
bool isWord(const char* word, const char* name) { return std::strcmp(word, name) == 0; }

// Walks the words as the option loop reads them: `visit(word, option, argument)` for each
// option word, with the word after it as its argument where it takes one (whatever it says;
// null at the end of the words), until `visit` returns true or an `h` or `?` ends the reading.
template <typename Visit>
void walkOptions(int wordCount, const char* const* words, Visit visit) {
  for (int at = 0; at < wordCount; ++at) {
    const char* word = words[at];
    int option = foldNameChar(word[0]);
    if (option == '?' || option == 'H') return;
    const char* argument = nullptr;
    if (argumentOf(option) != nullptr && ++at < wordCount) argument = words[at];
    if (visit(word, option, argument)) return;
  }
}

// The first of --help, -h, --version and -V where the option loop reads an option.
InfoRequest findInfoRequest(int wordCount, const char* const* words) {
  InfoRequest found = InfoRequest::kNone;
  walkOptions(wordCount, words, [&](const char* word, int, const char*) {
    if (isWord(word, "--help") || isWord(word, "-h")) found = InfoRequest::kHelp;
    if (isWord(word, "--version") || isWord(word, "-V")) found = InfoRequest::kVersion;
    return found != InfoRequest::kNone;
  });
  return found;
}

// Whether a `v` stands where the option loop reads an option: only then does the run keep
// where each statement came from, which the check needs and other runs would pay for in memory.
bool asksForCheck(int wordCount, const char* const* words) {
  bool found = false;
  walkOptions(wordCount, words, [&](const char*, int option, const char*) {
    found = option == 'V';
    return found;
  });
  return found;
}

// A text that does not reach its reader (standard output closed or full, a reader that went
// away) is a failure like any other: the run ends at once, its working file removed.
[[noreturn]] void endForLostScreen(int error) {
  std::fprintf(stderr, "lynxvale: cannot write to standard output: %s\n", std::strerror(error));
  errorExit(kExitFatal);
}

// For the length of a run, a lost text ends it.
class LostScreenEndsTheRun {
 public:
  LostScreenEndsTheRun() { onScreenWriteFailure(endForLostScreen); }
  ~LostScreenEndsTheRun() { onScreenWriteFailure(nullptr); }
};

int printHelp() {
  printBanner();
  printUsage();
  pf("\n More in the manual page (man lynxvale) and in the README. Where Lynxvale is");
  pf("\n installed, share/doc/lynxvale/ holds the README and the examples.\n");
  return kExitNormal;
}

int printVersion() {
  pf("lynxvale %s\n", kLynxvaleVersion);
  return kExitNormal;
}

void selectCat(const char* name) {
  catDatabase.selectedCat = findCat(name);
  if (catDatabase.selectedCat == nullptr) {
    pf("\n");
    pf("Can't find %s in database", name);
    pf("\n");
    errorExit(kExitFatal);
  }
  if (!quietMode) pf("\nWorking with %s", catDatabase.selectedCat->name());
}

// A name that names no file would be given the extension as a name of its own; the documents
// after it would go to the name before it.
void setOutputName(const char* word, const char* name) {
  std::string refusal = outputNameRefusal(name);
  if (!refusal.empty()) {
    pf("\n");
    pf("Option %s needs the name of the output file after it, %s", word, refusal);
    pf("\n");
    errorExit(kExitFatal);
  }
  outputName = name;
}

[[noreturn]] void endWith(const std::string& message) {
  pf("\n");
  pf("%s", message);
  pf("\n");
  errorExit(kExitFatal);
}

// The chosen cat, for the option `word` that needs one.
CatRecord* chosenCatFor(const char* word) {
  if (catDatabase.selectedCat == nullptr) {
    endWith(std::string("Option ") + word + " needs a cat: select one with c before it");
  }
  return catDatabase.selectedCat;
}

// The report is what the option asks for, so quiet mode does not silence it.
void reportInbreeding(const char* word) { printInbreedingReport(chosenCatFor(word)); }

// The trial mating of the chosen cat with the cat `name`, either of them the sire: the male,
// or the chosen cat where neither sex says.
void reportTrialMating(const char* word, const char* name) {
  CatRecord* chosen = chosenCatFor(word);
  CatRecord* other = findCat(name);
  if (other == nullptr) endWith(std::string("Can't find ") + name + " in database");
  if (other == chosen) endWith(std::string("Can't mate ") + chosen->name() + " with itself");
  if (other->sex == chosen->sex && (other->sex == kCertain || other->sex == 0)) {
    endWith(std::string("Can't mate ") + chosen->name() + " and " + other->name() + ": both are " +
            (other->sex == kCertain ? "male" : "female"));
  }
  if (other->sex == kCertain || chosen->sex == 0) {
    printTrialMating(other, chosen);
  } else {
    printTrialMating(chosen, other);
  }
}

void restrictBranch(const char* text) {
  branchRestriction = parseBranch(text);
  if (!quietMode) pf("\nrestrict to %X", branchRestriction);
}

// The files that the words name after the option `letter` (D for data files, I for templates),
// wherever they stand, read in the words' own way: a document must not replace a data file, not
// even one read only later, and the list neither a data file nor a template.
std::vector<const char*> filesOf(int wordCount, const char* const* words, int letter) {
  std::vector<const char*> files;
  walkOptions(wordCount, words, [&](const char*, int option, const char* argument) {
    if (option == letter && argument != nullptr) files.push_back(argument);
    return false;
  });
  return files;
}

// The data files and the templates of the run.
struct RunFiles {
  std::vector<const char*> dataFiles;
  std::vector<const char*> templates;
};

void refuseDocument(const char* kind, const char* file) {
  pf("\n");
  pf("Can't save pedigree as %s: it is the same file as the %s %s", outputName, kind, file);
  pf("\n");
}

// Expands the template unless its document can be no file or would replace the template itself
// or a data file; false when no document was written. The name is completed here once, and the
// guards and the expansion see exactly the name that is written.
bool makeDocument(const char* templatePath, const std::vector<const char*>& dataFiles) {
  completeOutputName(outputName, templatePath);
  const char* name = outputName.c_str();
  if (const char* refusal = outputRefusal(name)) {
    pf("\n");
    pf("Can't Open %s: %s", name, refusal);
    pf("\n");
    return false;
  }
  if (sameFile(name, templatePath)) {
    refuseDocument("template", templatePath);
    return false;
  }
  for (const char* file : dataFiles) {
    if (sameFile(name, file)) {
      refuseDocument("data file", file);
      return false;
    }
  }
  return expandTemplate(
      templatePath, catDatabase.selectedCat,
      {compressOutput, branchRestriction, quietMode, rawTemplates, name, photos.get()});
}

// Writes the list of every cat unless it can be no file or would replace a data file or a
// template of the run; false when no list was written.
bool makeList(const char* name, const RunFiles& files) {
  if (const char* refusal = outputRefusal(name)) {
    pf("\n");
    pf("Can't Open %s: %s", name, refusal);
    pf("\n");
    return false;
  }
  for (const auto& [kind, named] :
       {std::pair{"data file", &files.dataFiles}, std::pair{"template", &files.templates}}) {
    for (const char* file : *named) {
      if (!sameFile(name, file)) continue;
      pf("\n");
      pf("Can't save the list as %s: it is the same file as the %s %s", name, kind, file);
      pf("\n");
      return false;
    }
  }
  return saveCatList(name, quietMode);
}

// The run itself, but for memory that runs out.
int runWords(int wordCount, const char* const* words) {
  quietMode = false;
  compressOutput = false;
  rawTemplates = false;
  setOutputMode(kToScreen);
  ignoreWriteSignals();
  LostScreenEndsTheRun lostScreen;
  // Asking for help or the version does nothing else, wherever the request stands.
  switch (findInfoRequest(wordCount, words)) {
    case InfoRequest::kHelp:
      return printHelp();
    case InfoRequest::kVersion:
      return printVersion();
    case InfoRequest::kNone:
      break;
  }
  printBanner();
  startModule(myioModuleHook, 0);
  startModule(fileioModuleHook, 0);
  registerStopModules();
  initDatabase();
  keepOrigins(asksForCheck(wordCount, words));
  forgetReportedLoops();
  photos = std::make_unique<PhotoSource>();
  if (wordCount <= 0) {
    printUsage();
    return kExitNormal;
  }
  branchRestriction = 0;
  const RunFiles files{filesOf(wordCount, words, 'D'), filesOf(wordCount, words, 'I')};
  // A document or list not written makes the run fail, but only once every word has been
  // carried out.
  bool documentMissing = false;
  bool foundInData = false;
  // A failure outweighs findings: a script that sees 2 may take every document as written.
  auto exitCode = [&] {
    return documentMissing ? kExitFatal : foundInData ? kExitFindings : kExitNormal;
  };

  for (int at = 0; at < wordCount; ++at) {
    const char* word = words[at];
    int option = foldNameChar(word[0]);
    if (option == '?' || option == 'H') {
      printUsage();
      return exitCode();
    }
    switch (option) {
      case 'P':
        compressOutput = true;
        continue;
      case 'Q':
        quietMode = true;
        continue;
      case 'F':
        reportInbreeding(word);
        continue;
      case 'B':
        rawTemplates = true;
        continue;
      case 'V':
        // Findings are what the option asks for, so quiet mode does not silence them.
        if (checkPedigree(todaysDate()) > 0) foundInData = true;
        continue;
    }
    const char* expected = argumentOf(option);
    if (expected == nullptr) continue;  // not an option: skipped without a message
    if (at + 1 >= wordCount) {
      pf("\n");
      pf("Option %s needs %s after it", word, expected);
      pf("\n");
      errorExit(kExitFatal);
    }
    const char* argument = words[++at];
    switch (option) {
      case 'C':
        selectCat(argument);
        break;
      case 'D':
        readPedigreeFile(argument, quietMode);
        break;
      case 'I':
        if (!makeDocument(argument, files.dataFiles)) documentMissing = true;
        break;
      case 'L':
        if (!makeList(argument, files)) documentMissing = true;
        break;
      case 'M':
        reportTrialMating(word, argument);
        break;
      case 'O':
        setOutputName(word, argument);
        break;
      case 'R':
        restrictBranch(argument);
        break;
    }
  }
  return exitCode();
}

// Memory that ran out anywhere in the run ends it as a fatal end: the document being made is not
// written, its working file goes, and an older document of its name stays as it was.
[[noreturn]] void endOutOfMemory() {
  pf("\n");
  pf("Out of memory");
  pf("\n");
  errorExit(kExitFatal);
}

}  // namespace

int runLynxvale(int wordCount, const char* const* words) {
  try {
    return runWords(wordCount, words);
  } catch (const std::bad_alloc&) {
    endOutOfMemory();
  }
}
