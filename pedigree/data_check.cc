// The data check: what the reader met, and checks of the links, the dates and the registrations
// of the tree as it stands; each finding is placed at a statement through the origins kept.
#include "pedigree/data_check.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "myio/output.h"
#include "pedigree/database.h"
#include "pedigree/inbreeding.h"
#include "pedigree/origins.h"

namespace {

// The order of the kinds is the order of findings about one statement.
enum class Kind : uint8_t {
  kSecondDeclaration,
  kAmbiguousName,
  kUnknownParent,
  kParentSex,
  kLoop,
  kDateNotUnderstood,
  kDateInFuture,
  kBornBeforeParent,
  kBornSoonAfterParent,
  kRegistration,
};

constexpr uint32_t kNoCat = UINT32_MAX;

// A finding as found; its message is made only when it is shown, so that a registry with
// findings by the million does not hold their texts.
struct Finding {
  StatementPlace place;
  Kind kind;
  // A statement whose effect a litter's SIBLING copied is found again through each kitten:
  // findings of one place, kind and other cat are one, told of the oldest kitten.
  uint32_t other;
  uint32_t cat;
  // For a parent's sex and a birth before or soon after a parent: 0 the sire, 1 the dam; for
  // what the reader met, its place in `readFindings`; for a loop, its place in the loops found.
  uint32_t detail;
};

std::string placeText(StatementPlace place) {
  return originFileName(fileOfPlace(place)) + ":" + std::to_string(lineOfPlace(place));
}

// "Fred", "Fred and Frank", "Fred, Frank and Fritz", "Fred, Frank and more".
std::string listOf(const std::vector<const CatRecord*>& cats, size_t from, bool more) {
  std::string list;
  for (size_t at = from; at < cats.size(); ++at) {
    if (at > from) list += at + 1 == cats.size() && !more ? " and " : ", ";
    list += cats[at]->name();
  }
  if (more) list += " and more";
  return list;
}

const char* roleOf(Origin origin) { return origin == Origin::kSire ? "sire" : "dam"; }

bool hasNoSex(const CatRecord* cat) { return cat->sex != kCertain && cat->sex != 0; }

// A date of birth as read, in six bytes: the dates that a walk reads of the parents lie close.
struct PackedDate {
  int16_t year = 0;
  int8_t month = 0;
  int8_t day = 0;
  DatePrecision precision = DatePrecision::kYear;
  DateReading reading = DateReading::kNoDate;

  BirthDate date() const { return {{year, month, day}, precision}; }
};

PackedDate packed(DateReading reading, const BirthDate& date) {
  if (reading != DateReading::kDate) return {0, 0, 0, DatePrecision::kYear, reading};
  return {static_cast<int16_t>(date.date.year), static_cast<int8_t>(date.date.month),
          static_cast<int8_t>(date.date.day), date.precision, reading};
}

// How far ahead a walk by number asks for the memory of the parents it will read.
constexpr uint32_t kAhead = 16;

class Checker {
 public:
  explicit Checker(CalendarDate today) : today_(today) {}

  // Every finding, in no order.
  std::vector<Finding> find() {
    gather();
    takeReadFindings();
    checkLoops();
    checkDates();
    checkRegistrations();
    return std::move(findings_);
  }

  // The message of a finding, naming the cats by their names as they stand.
  std::string messageOf(const Finding& finding) const {
    const CatRecord* cat = finding.cat == kNoCat ? nullptr : cats_[finding.cat];
    switch (finding.kind) {
      case Kind::kSecondDeclaration:
      case Kind::kAmbiguousName:
      case Kind::kUnknownParent:
        return messageOf(readFindings()[finding.detail]);
      case Kind::kParentSex:
        return parentSexMessage(cat, finding.detail == 0);
      case Kind::kLoop:
        return loops_[finding.detail];
      case Kind::kDateNotUnderstood:
        return std::string("date of birth of ") + cat->name() +
               " is not understood: " + cat->dateOfBirth();
      case Kind::kDateInFuture:
        return std::string("date of birth of ") + cat->name() +
               " is in the future: " + cat->dateOfBirth();
      case Kind::kBornBeforeParent:
      case Kind::kBornSoonAfterParent: {
        const CatRecord* parent = cats_[finding.other];
        return std::string(cat->name()) + " is born " + cat->dateOfBirth() + ", " +
               (finding.kind == Kind::kBornBeforeParent ? "before" : "less than six months after") +
               " its " + (finding.detail == 0 ? "sire " : "dam ") + parent->name() + ", born " +
               parent->dateOfBirth();
      }
      case Kind::kRegistration: {
        const CatRecord* first = cats_[finding.other];
        return std::string("registration ") + cat->registration() + " of " + cat->name() +
               " is also that of " + first->name() + " (" +
               placeText(originOf(first, Origin::kRegistration)) + ")";
      }
    }
    return "";
  }

 private:
  void add(StatementPlace place, Kind kind, uint32_t other, uint32_t cat, uint32_t detail = 0) {
    if (place == kNoPlace) return;
    findings_.push_back({place, kind, other, cat, detail});
  }

  // The records by number, what each link leads to, and the dates read; then the parents' sex,
  // at the statement that linked each. The records are read in the order they lie in memory; a
  // parent is found by its number, not read, and what is known of it is asked for ahead.
  void gather() {
    uint32_t count = catCount();
    cats_.assign(count, nullptr);
    std::vector<int8_t> sexes(count, 0);  // 1 male, 0 female, -1 none
    for (CatRecord* cat = catDatabase.head; cat != nullptr; cat = cat->next) {
      uint32_t number = catNumber(cat);
      cats_[number] = cat;
      sexes[number] = cat->sex == kCertain ? 1 : cat->sex == 0 ? 0 : -1;
    }
    CatNumbering numbering;
    parents_.assign(count, {kNoCat, kNoCat});
    dates_.assign(count, PackedDate{});
    for (uint32_t number = 0; number < count; ++number) {
      const CatRecord* cat = cats_[number];
      if (isUnknownCat(cat)) continue;
      for (uint32_t which = 0; which < 2; ++which) {
        const CatRecord* parent = which == 0 ? cat->sire : cat->dam;
        if (!isUnknownCat(parent)) {
          parents_[number][which] = numbering.numberOf(parent);
        } else if (parent->sex != (which == 0 ? kCertain : 0)) {
          // "SIRE Unknown" finds Unknown Dam.
          add(originOf(cat, originOfParent(which)), Kind::kParentSex, catNumber(parent), number,
              which);
        }
      }
      BirthDate date;
      DateReading reading = readBirthDate(cat->dateOfBirth(), today_, &date);
      dates_[number] = packed(reading, date);
    }
    for (uint32_t number = 0; number < count; ++number) {
      if (number + kAhead < count) {
        for (uint32_t ahead : parents_[number + kAhead]) {
          if (ahead != kNoCat) __builtin_prefetch(&sexes[ahead]);
        }
      }
      for (uint32_t which = 0; which < 2; ++which) {
        uint32_t parent = parents_[number][which];
        if (parent == kNoCat || sexes[parent] == (which == 0 ? 1 : 0)) continue;
        StatementPlace place = originOf(cats_[number], originOfParent(which));
        if (place == kNoPlace) continue;
        add(place, Kind::kParentSex, parent, number, which);
        if (sexes[parent] < 0) noteRole(cats_[parent], which == 0, place, cats_[number]);
      }
    }
  }

  static Origin originOfParent(uint32_t which) { return which == 0 ? Origin::kSire : Origin::kDam; }

  // Where a cat of no sex is a parent, as a sire and as a dam: the first such link of each.
  struct Roles {
    StatementPlace asSire = kNoPlace;
    const CatRecord* sireOf = nullptr;
    StatementPlace asDam = kNoPlace;
    const CatRecord* damOf = nullptr;
  };

  void noteRole(const CatRecord* parent, bool asSire, StatementPlace place,
                const CatRecord* kitten) {
    Roles& roles = sexless_[parent];
    StatementPlace& first = asSire ? roles.asSire : roles.asDam;
    if (first != kNoPlace && first <= place) return;
    first = place;
    (asSire ? roles.sireOf : roles.damOf) = kitten;
  }

  std::string parentSexMessage(const CatRecord* cat, bool isSire) const {
    const CatRecord* parent = isSire ? cat->sire : cat->dam;
    std::string message =
        std::string(isSire ? "sire " : "dam ") + parent->name() + " of " + cat->name();
    if (!hasNoSex(parent)) return message + (isSire ? " is female" : " is male");
    message += " has no sex";
    auto found = sexless_.find(parent);
    if (found == sexless_.end()) return message;
    const Roles& roles = found->second;
    StatementPlace otherRole = isSire ? roles.asDam : roles.asSire;
    if (otherRole != kNoPlace) {
      message += std::string(" and is also the ") + (isSire ? "dam" : "sire") + " of " +
                 (isSire ? roles.damOf : roles.sireOf)->name() + " (" + placeText(otherRole) + ")";
    }
    return message;
  }

  // What the reader met, unless a later statement made a new link in place of the one it is
  // about.
  void takeReadFindings() {
    const std::vector<ReadFinding>& reads = readFindings();
    for (uint32_t at = 0; at < reads.size(); ++at) {
      const ReadFinding& read = reads[at];
      if (read.cat != nullptr && originOf(read.cat, read.origin) != read.place) continue;
      Kind kind = read.event == ReadEvent::kSecondDeclaration ? Kind::kSecondDeclaration
                  : read.event == ReadEvent::kAmbiguousName   ? Kind::kAmbiguousName
                                                              : Kind::kUnknownParent;
      add(read.place, kind, kNoCat, kNoCat, at);
    }
  }

  static std::string messageOf(const ReadFinding& read) {
    std::string of = read.described == nullptr ? "" : std::string(" of ") + read.described->name();
    switch (read.event) {
      case ReadEvent::kSecondDeclaration:
        return std::string(read.cats[0]->name()) +
               " is declared a second time in this file; first at line " +
               std::to_string(lineOfPlace(read.earlier));
      case ReadEvent::kAmbiguousName:
        return std::string(read.keyword) + " " + read.written + of +
               " begins the names of several cats: " + read.cats[0]->name() +
               " was taken; the others are " + listOf(read.cats, 1, read.moreCats);
      case ReadEvent::kUnknownParent: {
        const CatRecord* linked =
            read.origin == Origin::kSire ? catDatabase.UnknownSire : catDatabase.UnknownDam;
        return std::string(roleOf(read.origin)) + " " + read.written + of +
               " is not a known cat: " + linked->name() + " was linked";
      }
    }
    return "";
  }

  // A link of a cat to a parent that is a cat too.
  struct Link {
    uint32_t from;
    uint32_t to;
    Origin origin;
    StatementPlace place;
  };

  // The loops: the strongly connected parts of the links (Tarjan's way, without recursion),
  // then in each the links in the order they were written, each that closes a loop with the
  // links before it reported with the loop it closed.
  void checkLoops() {
    uint32_t count = static_cast<uint32_t>(cats_.size());
    std::vector<uint32_t> part = stronglyConnectedParts();
    std::vector<std::vector<Link>> linksOfPart;
    std::unordered_map<uint32_t, size_t> partIndex;
    for (uint32_t number = 0; number < count; ++number) {
      for (int which = 0; which < 2; ++which) {
        uint32_t parent = parents_[number][which];
        if (parent == kNoCat || part[parent] != part[number]) continue;
        auto [entry, added] = partIndex.try_emplace(part[number], linksOfPart.size());
        if (added) linksOfPart.emplace_back();
        Origin origin = which == 0 ? Origin::kSire : Origin::kDam;
        // A loop is closed where its last link was made: by a SIBLING, where that stands.
        StatementPlace made =
            std::max(originOf(cats_[number], origin), originOf(cats_[number], Origin::kSibling));
        linksOfPart[entry->second].push_back({number, parent, origin, made});
      }
    }
    for (std::vector<Link>& links : linksOfPart) reportLoops(links);
  }

  std::vector<uint32_t> stronglyConnectedParts() const {
    uint32_t count = static_cast<uint32_t>(cats_.size());
    std::vector<uint32_t> order(count, kNoCat), low(count, 0), part(count, kNoCat);
    std::vector<uint32_t> stack;
    struct Visit {
      uint32_t cat;
      int next;  // the parent to go on with: 0 sire, 1 dam, 2 done
    };
    std::vector<Visit> visits;
    uint32_t visited = 0;
    for (uint32_t start = 0; start < count; ++start) {
      if (order[start] != kNoCat) continue;
      visits.push_back({start, 0});
      order[start] = low[start] = visited++;
      stack.push_back(start);
      while (!visits.empty()) {
        Visit& visit = visits.back();
        uint32_t cat = visit.cat;
        if (visit.next < 2) {
          uint32_t parent = parents_[cat][visit.next++];
          if (parent == kNoCat) continue;
          if (order[parent] == kNoCat) {
            order[parent] = low[parent] = visited++;
            stack.push_back(parent);
            visits.push_back({parent, 0});
          } else if (part[parent] == kNoCat) {
            low[cat] = std::min(low[cat], order[parent]);
          }
          continue;
        }
        visits.pop_back();
        if (!visits.empty()) {
          uint32_t caller = visits.back().cat;
          low[caller] = std::min(low[caller], low[cat]);
        }
        if (low[cat] == order[cat]) {
          uint32_t member;
          do {
            member = stack.back();
            stack.pop_back();
            part[member] = cat;
          } while (member != cat);
        }
      }
    }
    return part;
  }

  // A part with more links than this is a tangle no breeder writes: only the last link written
  // in it is reported, which certainly closes a loop, so that the check stays linear. Below it,
  // each link costs a walk of the links before it.
  static constexpr size_t kMostLinksFollowed = 8192;

  // The links of one part, among its cats numbered afresh from 0, as they are written one after
  // another.
  class Walker {
   public:
    explicit Walker(const std::vector<Link>& links) {
      for (const Link& link : links) {
        for (uint32_t cat : {link.from, link.to}) {
          if (local_.try_emplace(cat, static_cast<uint32_t>(local_.size())).second) {
            written_.emplace_back();
          }
        }
      }
      reachedBy_.assign(written_.size(), nullptr);
      walk_.assign(written_.size(), 0);
    }

    void write(const Link& link) { written_[local_.at(link.from)].push_back(&link); }

    // The links from the parent of `link` up to its cat, through the links written, in order;
    // empty when there are none (a cat that is its own parent has no steps either).
    bool closes(const Link& link, std::vector<const Link*>* steps) {
      ++walkNumber_;
      uint32_t from = local_.at(link.to);
      uint32_t goal = local_.at(link.from);
      frontier_.assign(1, from);
      walk_[from] = walkNumber_;
      reachedBy_[from] = nullptr;
      bool found = from == goal;
      for (size_t at = 0; at < frontier_.size() && !found; ++at) {
        for (const Link* next : written_[frontier_[at]]) {
          uint32_t to = local_.at(next->to);
          if (walk_[to] == walkNumber_) continue;
          walk_[to] = walkNumber_;
          reachedBy_[to] = next;
          frontier_.push_back(to);
          if (to == goal) {
            found = true;
            break;
          }
        }
      }
      if (!found) return false;
      steps->clear();
      for (const Link* step = reachedBy_[goal]; step != nullptr;
           step = reachedBy_[local_.at(step->from)]) {
        steps->push_back(step);
      }
      std::reverse(steps->begin(), steps->end());
      return true;
    }

   private:
    std::unordered_map<uint32_t, uint32_t> local_;
    std::vector<std::vector<const Link*>> written_;
    std::vector<const Link*> reachedBy_;
    std::vector<uint32_t> walk_;  // the walk that last reached each cat
    uint32_t walkNumber_ = 0;
    std::vector<uint32_t> frontier_;
  };

  void reportLoops(std::vector<Link>& links) {
    std::stable_sort(links.begin(), links.end(),
                     [](const Link& a, const Link& b) { return a.place < b.place; });
    Walker walker(links);
    std::vector<const Link*> steps;
    if (links.size() > kMostLinksFollowed) {
      for (const Link& link : links) walker.write(link);
      if (walker.closes(links.back(), &steps)) reportLoop(links.back(), steps);
      return;
    }
    for (const Link& link : links) {
      if (walker.closes(link, &steps)) reportLoop(link, steps);
      walker.write(link);
    }
  }

  // `steps` lead from the parent of `link` back to its cat.
  void reportLoop(const Link& link, const std::vector<const Link*>& steps) {
    std::vector<LoopStep> loop{{cats_[link.from], link.origin == Origin::kSire}};
    for (const Link* step : steps) {
      loop.push_back({cats_[step->from], step->origin == Origin::kSire});
    }
    add(link.place, Kind::kLoop, kNoCat, link.from, static_cast<uint32_t>(loops_.size()));
    loops_.push_back(std::string(cats_[link.from]->name()) + " is its own ancestor: " +
                     loopText(loop));
  }

  void checkDates() {
    BirthDate today = onDay(today_);
    uint32_t count = static_cast<uint32_t>(cats_.size());
    for (uint32_t number = 0; number < count; ++number) {
      if (number + kAhead < count) {
        for (uint32_t ahead : parents_[number + kAhead]) {
          if (ahead != kNoCat) __builtin_prefetch(&dates_[ahead]);
        }
      }
      const CatRecord* cat = cats_[number];
      if (isUnknownCat(cat)) continue;
      const PackedDate& date = dates_[number];
      if (date.reading == DateReading::kNoDate) continue;
      StatementPlace place = originOf(cat, Origin::kDateOfBirth);
      if (date.reading == DateReading::kNotUnderstood) {
        add(place, Kind::kDateNotUnderstood, kNoCat, number);
        continue;
      }
      BirthDate birth = date.date();
      if (compareDates(birth, today) > 0) add(place, Kind::kDateInFuture, kNoCat, number);
      for (uint32_t which = 0; which < 2; ++which) {
        uint32_t parent = parents_[number][which];
        if (parent == kNoCat || dates_[parent].reading != DateReading::kDate) continue;
        BirthDate parentBirth = dates_[parent].date();
        if (compareDates(birth, parentBirth) < 0) {
          add(place, Kind::kBornBeforeParent, parent, number, which);
        } else if (withinSixMonths(parentBirth, birth)) {
          add(place, Kind::kBornSoonAfterParent, parent, number, which);
        }
      }
    }
  }

  // A registration number without blanks, in upper case: "gccf 12" and "GCCF12" are one.
  static std::string normalised(const char* registration) {
    std::string plain;
    for (const char* at = registration; *at != '\0'; ++at) {
      if (*at == ' ' || *at == '\t') continue;
      plain += *at >= 'a' && *at <= 'z' ? static_cast<char>(*at - 'a' + 'A') : *at;
    }
    return plain;
  }

  void checkRegistrations() {
    struct Registration {
      uint64_t hash;
      StatementPlace place;
      uint32_t cat;
    };
    std::vector<Registration> registrations;
    for (uint32_t number = 0; number < cats_.size(); ++number) {
      const CatRecord* cat = cats_[number];
      if (isUnknownCat(cat)) continue;
      StatementPlace place = originOf(cat, Origin::kRegistration);
      if (place == kNoPlace) continue;
      std::string plain = normalised(cat->registration());
      // "None" is what a cat without a registration shows.
      if (plain.empty() || plain == "NONE") continue;
      uint64_t hash = 14695981039346656037u;
      for (char c : plain) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
      registrations.push_back({hash, place, number});
    }
    std::sort(registrations.begin(), registrations.end(),
              [](const Registration& a, const Registration& b) {
                return a.hash != b.hash ? a.hash < b.hash : a.place < b.place;
              });
    for (size_t start = 0; start < registrations.size();) {
      size_t end = start + 1;
      while (end < registrations.size() && registrations[end].hash == registrations[start].hash) {
        ++end;
      }
      // Within a run of one hash, each later number is told of the earliest that is the same.
      for (size_t later = start + 1; later < end; ++later) {
        std::string plain = normalised(cats_[registrations[later].cat]->registration());
        for (size_t earlier = start; earlier < later; ++earlier) {
          if (normalised(cats_[registrations[earlier].cat]->registration()) != plain) continue;
          add(registrations[later].place, Kind::kRegistration, registrations[earlier].cat,
              registrations[later].cat);
          break;
        }
      }
      start = end;
    }
  }

  CalendarDate today_;
  std::vector<const CatRecord*> cats_;            // by number
  std::vector<std::array<uint32_t, 2>> parents_;  // by number: sire, dam; none when unknown
  std::vector<PackedDate> dates_;                 // by number
  std::vector<Finding> findings_;
  std::unordered_map<const CatRecord*, Roles> sexless_;
  std::vector<std::string> loops_;  // the message of each loop found
};

}  // namespace

uint32_t checkPedigree(CalendarDate today) {
  Checker checker(today);
  std::vector<Finding> findings = checker.find();
  std::sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    if (a.place != b.place) return a.place < b.place;
    if (a.kind != b.kind) return a.kind < b.kind;
    if (a.other != b.other) return a.other < b.other;
    return a.cat < b.cat;
  });
  findings.erase(std::unique(findings.begin(), findings.end(),
                             [](const Finding& a, const Finding& b) {
                               return a.place == b.place && a.kind == b.kind && a.other == b.other;
                             }),
                 findings.end());
  // A file read twice is one file to the breeder.
  std::vector<std::string> files;
  uint32_t lastFile = 0;
  for (const Finding& finding : findings) {
    uint32_t file = fileOfPlace(finding.place);
    if (file != lastFile &&
        std::find(files.begin(), files.end(), originFileName(file)) == files.end()) {
      files.push_back(originFileName(file));
    }
    lastFile = file;
    pf("\n%s: %s", placeText(finding.place), checker.messageOf(finding));
  }
  uint32_t count = static_cast<uint32_t>(findings.size());
  if (count == 0) {
    pf("\nNo findings");
  } else {
    uint32_t fileCount = static_cast<uint32_t>(files.size());
    pf("\n%u %s in %u %s", count, count == 1 ? "finding" : "findings", fileCount,
       fileCount == 1 ? "file" : "files");
  }
  return count;
}
