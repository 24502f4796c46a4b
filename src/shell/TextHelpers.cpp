#include "shell/TextHelpers.h"

#include <cstdio>
#include <cstring>

void formatLine(char* buffer, const char* format, const char* argument) {
    std::size_t length = 0;
    auto put = [&](char c) {
        if (length < kLineSize - 1) buffer[length++] = c;
    };
    bool substituted = false;
    for (const char* p = format ? format : ""; *p; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            put('%');
            ++p;
        } else if (p[0] == '%' && p[1] == 's' && !substituted) {
            for (const char* a = argument ? argument : ""; *a; ++a) put(*a);
            substituted = true;
            ++p;
        } else {
            put(*p);
        }
    }
    buffer[length] = '\0';
}

void formatCode(char* buffer, ResultCode code) {
    std::snprintf(buffer, kCodeTextSize, "%d", static_cast<int>(code));
}

int copyBounded(char* destination, std::size_t size, const char* source, std::size_t count) {
    if (!destination) return count == 0 && size == 0 ? 0 : -1;
    if (!source || size == 0) {
        if (size > 0) destination[0] = '\0';
        return -1;
    }
    for (std::size_t i = 0;; ++i) {
        if (i == size) {  // no room left for a NUL after these characters
            destination[size - 1] = '\0';
            return -2;
        }
        if (i == count) {
            destination[i] = '\0';
            return 0;
        }
        destination[i] = source[i];
        if (source[i] == '\0') return 0;
    }
}

bool sameText(const char* text, const char* expected) { return text && std::strcmp(text, expected) == 0; }
