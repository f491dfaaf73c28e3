// entries.cpp -- the entry points by program number.  Kept apart from the
// expected sets, so that only the users of the entries link the programs.
#include "tests/support/entries.h"

#include <stdexcept>
#include <string>

#include "sets/sets.h"

const ProgramEntry program_entries[4] = {anim1_entry, anim2_entry, anim3_entry, anim4_entry};

ProgramEntry program_entry(int program) {
    if (program < 1 || program > 4) throw std::out_of_range("no program anim" + std::to_string(program));
    return program_entries[program - 1];
}
