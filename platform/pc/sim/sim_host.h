// sim_host.h -- the simulated machine's host, as the runs of sim.cpp set
// it up: the script and record of one run, and the way back out of it.
#pragma once

#include <csetjmp>

#include "platform/pc/sim/sim.h"

// Starts a run: time 0, the script's first key next, what happens into
// record.  Outside a run the host still works, and drops what it records.
void sim_host_begin(const SimConfig& config, SimRecord* record);
void sim_host_end();

// Where host_exit returns to with longjmp: set it with setjmp in the run.
extern std::jmp_buf g_sim_end;
