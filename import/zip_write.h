// zip_write.h -- files packed as a zip archive, stored as they are (no
// compression), for the page's "Download this set": a set's pictures are
// raw bytes that any unzip takes back byte for byte.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct ZipEntry {
    const char* name;  // as the archive lists it
    const uint8_t* bytes;
    size_t size;
};

// The bytes of the archive of count entries.
size_t zip_size(const ZipEntry* entries, int count);

// The archive into out (zip_size bytes): each entry with its CRC-32, dated
// 1 January 1980, then the central directory.  Returns its length.
size_t encode_zip(const ZipEntry* entries, int count, uint8_t* out);
