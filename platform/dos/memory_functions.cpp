// memory_functions.cpp -- memcpy, memmove, memset and memcmp for the
// freestanding DOS build: the compiler emits calls to them for copies of
// records such as the palette and file names, and there is no C library.
#include <stddef.h>

extern "C" {

void* memcpy(void* to, const void* from, size_t count) {
    unsigned char* d = static_cast<unsigned char*>(to);
    const unsigned char* s = static_cast<const unsigned char*>(from);
    while (count-- != 0) *d++ = *s++;
    return to;
}

void* memmove(void* to, const void* from, size_t count) {
    unsigned char* d = static_cast<unsigned char*>(to);
    const unsigned char* s = static_cast<const unsigned char*>(from);
    if (d < s) {
        while (count-- != 0) *d++ = *s++;
    } else {
        // Backwards, so that an overlapping source is read before it is overwritten.
        while (count != 0) {
            --count;
            d[count] = s[count];
        }
    }
    return to;
}

void* memset(void* to, int value, size_t count) {
    unsigned char* d = static_cast<unsigned char*>(to);
    while (count-- != 0) *d++ = static_cast<unsigned char>(value);
    return to;
}

int memcmp(const void* a, const void* b, size_t count) {
    const unsigned char* x = static_cast<const unsigned char*>(a);
    const unsigned char* y = static_cast<const unsigned char*>(b);
    for (; count != 0; --count, ++x, ++y)
        if (*x != *y) return *x < *y ? -1 : 1;
    return 0;
}

}  // extern "C"
