// samples.h -- our own sample pictures for the four programs: a small ray
// marcher that renders every backdrop and frame layer of a set.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "import/set_files.h"

// The pixels of one of the program's files (program 1 to 4), in the image
// file layout: the scene without its moving object for the backdrop, the
// scene of the file's frame otherwise.
std::vector<uint8_t> render_set_file(uint8_t program, const SetFile& file);

// Renders every file of the program into folder (which must exist);
// false with a message when a file cannot be written.
bool write_sample_set(uint8_t program, const std::string& folder, std::string* error);
