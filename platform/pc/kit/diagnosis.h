// diagnosis.h -- the window programs' word on a fatal stop: after the
// report on standard output, which stays exactly as the PC writes it, one
// line on standard error with the file, what is wrong with it, and the
// picture tool's command that tells about the whole folder; and, when an
// installed program finds no picture, the command that plays the installed
// samples.
#pragma once

#include <stdint.h>
#include <sys/types.h>

#include <string>

// The line for a stop with code while (or after) loading file, a picture
// of needed bytes that has on_disk bytes on disk (-1: unknown); folder is
// the one to give pictool check, samples the folder of the program's
// installed samples ("" when it is not an installed program).  No line end.
std::string fatal_diagnosis(const char* program, uint16_t code, const char* file, uint32_t needed, off_t on_disk,
                            const char* folder, const char* samples);

// Watches the PC (pc_observe) for the files it opens and writes the line
// at a fatal stop.
void watch_for_fatal_stop(const char* program, const char* folder, const char* samples);

// The folder of the program's installed samples when it runs as installed
// ("" otherwise): it is installed when the samples are where installing
// puts them beside it, samples_from_bin from the folder of its own file.
// Any prefix the tree was installed under (a --prefix, a package's /usr)
// keeps that relation.
std::string installed_samples(const char* program, const char* samples_from_bin);
