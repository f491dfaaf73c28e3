// entries.h -- each program's real entry point by program number, for runs
// of a whole program on the simulated PC (the sets_entries library).
#pragma once

using ProgramEntry = int (*)();

// program_entries[0] is anim1's.
extern const ProgramEntry program_entries[4];
ProgramEntry program_entry(int program);
