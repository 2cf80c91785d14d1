// Synthetic data files, as a breeding registry's export would hold them: every cat declared with
// its sex, breed, date of birth and registration, and linked to a sire and a dam declared before
// it; a registry of many breeds whose cats are mated at random within their breeds and years, a
// registry whose cats are mated at random across all its history, or a closed breed,
// generation after generation of kittens of a few studs and queens.
#ifndef LYNXVALE_BENCH_PEDIGREE_REGISTRY_H_
#define LYNXVALE_BENCH_PEDIGREE_REGISTRY_H_

#include <cstdint>
#include <string>

// The name of the cat declared `index`th. Names come in an order unrelated to their
// declaration, and no name is the beginning of another.
std::string registryCatName(uint32_t index);

// Writes the data file of `count` cats to `path`; the same count always gives the same file.
// Dates of birth are drawn at random, unrelated to the parents', unless `tidy`: then the cats
// are born in the order they are declared, over 30 years, and every parent is a cat born at
// least a year before its kitten (the cats of the first year have none), so that the data
// check finds nothing. Returns false when the file cannot be written.
bool writeRegistry(uint32_t count, const std::string& path, bool tidy = false);

// Writes the data file of a registry of `count` cats born over 30 years in 60 breeds, the
// larger breeds the more common (breed r by weight 1 / r), declared in the order of their birth,
// as a registry exports them. Each year a breed's litters, of one to six kittens, come from
// its queens and studs, which breed from their second year: one female in three, for two to
// five years, and one male in ten, for two to six years, the studs chosen the more often the
// more popular (a weight drawn from a long-tailed distribution). One litter
// in a hundred is an outcross to another breed's stud; one in twenty-five (one in four in a
// breed's first two years) comes from foundation cats or imports whose parents the registry
// does not know. The same count always gives the same file. Returns false when the file
// cannot be written.
bool writeBreedRegistry(uint32_t count, const std::string& path);

// The name of the `index`th cat of generation `generation` of a closed breed.
std::string closedBreedCatName(uint32_t generation, uint32_t index);

// Writes the data file of a closed breed of `count` cats over `generations` generations of
// equal size, the first of foundation cats: in each generation 250 studs and 750 queens,
// taken at random from the generation's kittens, have its litters of one to six kittens, the
// studs chosen the more often the more popular (the stud of rank r by weight 1 / r). The same
// numbers always give the same file. Returns false when the file cannot be written.
bool writeClosedBreed(uint32_t count, uint32_t generations, const std::string& path);

#endif  // LYNXVALE_BENCH_PEDIGREE_REGISTRY_H_
