// zip_write.cpp -- a local header and the bytes of each entry, then the
// central directory and its end record, all little-endian.
#include "import/zip_write.h"

#include <string.h>

#include "platform/pc/kit/png_write.h"

namespace {

constexpr size_t local_header = 30, central_header = 46, end_record = 22;

uint8_t* put16(uint8_t* out, uint32_t v) {
    *out++ = static_cast<uint8_t>(v);
    *out++ = static_cast<uint8_t>(v >> 8);
    return out;
}

uint8_t* put32(uint8_t* out, uint32_t v) {
    return put16(put16(out, v & 0xFFFF), v >> 16);
}

// What the local and the central header share from "version needed" to
// the name's length.
uint8_t* put_common(uint8_t* out, const ZipEntry& entry, uint32_t crc) {
    out = put16(out, 10);      // version needed: 1.0, stored
    out = put16(out, 0x0800);  // names in UTF-8
    out = put16(out, 0);       // stored
    out = put16(out, 0);       // 00:00:00
    out = put16(out, 0x21);    // 1 January 1980
    out = put32(out, crc);
    out = put32(out, static_cast<uint32_t>(entry.size));
    out = put32(out, static_cast<uint32_t>(entry.size));
    return put16(out, static_cast<uint32_t>(strlen(entry.name)));
}

}  // namespace

size_t zip_size(const ZipEntry* entries, int count) {
    size_t size = end_record;
    for (int i = 0; i < count; ++i) size += local_header + central_header + 2 * strlen(entries[i].name) + entries[i].size;
    return size;
}

size_t encode_zip(const ZipEntry* entries, int count, uint8_t* out) {
    uint8_t* at = out;
    for (int i = 0; i < count; ++i) {
        const ZipEntry& entry = entries[i];
        at = put32(at, 0x04034B50);
        at = put_common(at, entry, crc32_of(entry.bytes, entry.size));
        at = put16(at, 0);  // no extra field
        size_t name = strlen(entry.name);
        memcpy(at, entry.name, name);
        at += name;
        if (entry.size > 0) memcpy(at, entry.bytes, entry.size);  // an empty entry may have no bytes at all
        at += entry.size;
    }
    uint8_t* directory = at;
    size_t offset = 0;
    for (int i = 0; i < count; ++i) {
        const ZipEntry& entry = entries[i];
        at = put32(at, 0x02014B50);
        at = put16(at, 0x031E);  // made by: Unix, 3.0
        at = put_common(at, entry, crc32_of(entry.bytes, entry.size));
        at = put16(at, 0);  // extra field
        at = put16(at, 0);  // comment
        at = put16(at, 0);  // disk
        at = put16(at, 0);  // internal attributes
        at = put32(at, 0100644u << 16);  // a plain file, rw-r--r--
        at = put32(at, static_cast<uint32_t>(offset));
        size_t name = strlen(entry.name);
        memcpy(at, entry.name, name);
        at += name;
        offset += local_header + name + entry.size;
    }
    size_t directory_size = static_cast<size_t>(at - directory);
    at = put32(at, 0x06054B50);
    at = put16(at, 0);
    at = put16(at, 0);
    at = put16(at, static_cast<uint32_t>(count));
    at = put16(at, static_cast<uint32_t>(count));
    at = put32(at, static_cast<uint32_t>(directory_size));
    at = put32(at, static_cast<uint32_t>(directory - out));
    at = put16(at, 0);  // no comment
    return static_cast<size_t>(at - out);
}
