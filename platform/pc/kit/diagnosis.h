// diagnosis.h -- the window programs' word on a fatal stop: after the
// report on standard output, which stays exactly as the PC writes it, one
// line on standard error with the file, what is wrong with it, and the
// picture tool's command that tells about the whole folder.
#pragma once

#include <stdint.h>
#include <sys/types.h>

#include <string>

// The line for a stop with code while (or after) loading file, a picture
// of needed bytes that has on_disk bytes on disk (-1: unknown); folder is
// the one to give pictool check.  No line end.
std::string fatal_diagnosis(const char* program, uint16_t code, const char* file, uint32_t needed, off_t on_disk,
                            const char* folder);

// Watches the PC (pc_observe) for the files it opens and writes the line
// at a fatal stop.
void watch_for_fatal_stop(const char* program, const char* folder);
