// loader.h -- the loading of one picture.
#pragma once

#include <stdint.h>

#include "player/set_pictures.h"

// Reads the first size bytes of the named file into buffer; any failure
// ends the program through fatal_stop with the code of the failed step.
void load_image(uint8_t* buffer, FileName name, uint16_t size);
