// import_text.h -- the import's words written into a buffer of a fixed
// size, cut short rather than overrun, for the report and the refusals
// that pictool and the page share.
#pragma once

#include <stddef.h>

// Text being written: where the next character goes, and the end of the
// buffer; it always ends in a '\0'.
struct Text {
    char* at;
    char* end;
};

// An empty text in a buffer of capacity bytes (at least 1).
inline Text text_in(char* buffer, size_t capacity) {
    buffer[0] = '\0';
    return {buffer, buffer + capacity};
}

inline void put(Text* text, const char* words) {
    while (*words != '\0' && text->at + 1 < text->end) *text->at++ = *words++;
    *text->at = '\0';
}

inline void put_number(Text* text, long long n) {
    char digits[24];
    int count = 0;
    unsigned long long u = n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    do digits[count++] = static_cast<char>('0' + u % 10);
    while ((u /= 10) != 0);
    if (n < 0) digits[count++] = '-';
    char reversed[24];
    for (int i = 0; i < count; ++i) reversed[i] = digits[count - 1 - i];
    reversed[count] = '\0';
    put(text, reversed);
}
