// The data check (option v): the mistakes in the family tree read so far, each reported at the
// statement of a data file that a breeder can go and change.
#ifndef LYNXVALE_PEDIGREE_DATA_CHECK_H_
#define LYNXVALE_PEDIGREE_DATA_CHECK_H_

#include <cstdint>

#include "pedigree/birth_date.h"

// Checks the family tree as it stands and prints each finding on a line of its own,
// "FILE:LINE: message" with FILE the data file as named and LINE the line of the statement, in
// the order the files were read and then by line, followed by "N findings in M files" (or "1
// finding in 1 file", "No findings"). Findings are not silenced by quiet mode. Gives the number
// of findings.
//
// The checks: a SIRE, DAM or UPDATE name that only begins the names of several cats; a cat
// declared twice in one file; a parent that is not known, of the wrong sex or of none (and a
// cat of no sex that is both a sire and a dam); a cat that is its own ancestor, at the link
// that closed the loop; a kitten born before a parent or less than six months after its birth,
// a date of birth in the future (after `today`) or not understood (see `readBirthDate`); a
// registration number that an earlier cat has too, without regard to case and blanks.
//
// REQUIRES: origins were kept (`keepOrigins`) since the database was started; what has no
// origin cannot be placed and is not reported.
uint32_t checkPedigree(CalendarDate today);

#endif  // LYNXVALE_PEDIGREE_DATA_CHECK_H_
