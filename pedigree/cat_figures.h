// What the list of every cat shows beside each record, worked out for the whole family tree at
// once: F, the generations its pedigree is complete to and their equivalent, and its kittens.
#ifndef LYNXVALE_PEDIGREE_CAT_FIGURES_H_
#define LYNXVALE_PEDIGREE_CAT_FIGURES_H_

#include <cstdint>
#include <vector>

#include "pedigree/inbreeding.h"

struct CatRecord;

// The figures of every cat, by its place in `cats`.
struct CatFigures {
  // Every cat of the database in the order it was first declared; Unknown Sire and Unknown Dam
  // are left out.
  std::vector<const CatRecord*> cats;
  // The pedigree holds a loop: the cat has no F and no generations.
  std::vector<bool> looped;
  std::vector<Dyadic> coefficient;
  // As the f report counts them: generations back to which every ancestor is known, and the
  // equivalent complete generations in hundredths, rounded as the report rounds them.
  std::vector<int32_t> completeGenerations;
  std::vector<uint64_t> equivalentHundredths;
  // The cats that have it as sire or dam.
  std::vector<uint32_t> kittens;
};

// The figures of the family tree as it stands. Loops are reported as a calculator reports them,
// each once in a run. Throws std::bad_alloc when memory runs out.
CatFigures figuresOfEveryCat();

#endif  // LYNXVALE_PEDIGREE_CAT_FIGURES_H_
