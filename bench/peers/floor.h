/* What the C peers share: the table's layout read from its header, the
   numeric field parsed by hand, and the figures every program of the
   benchmark prints, so that the driver can compare them. */
#ifndef BENCH_FLOOR_H
#define BENCH_FLOOR_H
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

struct layout {
    unsigned header;  /* bytes before the first record */
    unsigned record;  /* bytes of one record */
    unsigned count;   /* records */
    unsigned offset;  /* the field SOMME within a record */
    unsigned width;
};

/* Reads the header of the table open as fd; exits on a table without SOMME. */
static inline struct layout read_layout(int fd) {
    unsigned char h[4096];
    ssize_t got = pread(fd, h, sizeof h, 0);
    struct layout l = {0, 0, 0, 0, 0};
    if (got < 32) exit(2);
    l.count = (unsigned)h[4] | (unsigned)h[5] << 8 | (unsigned)h[6] << 16 | (unsigned)h[7] << 24;
    l.header = (unsigned)h[8] | (unsigned)h[9] << 8;
    l.record = (unsigned)h[10] | (unsigned)h[11] << 8;
    unsigned at = 1;
    for (unsigned d = 32; d + 32 <= (unsigned)got && h[d] != 0x0D; d += 32) {
        if (strcmp((const char*)h + d, "SOMME") == 0) {
            l.offset = at;
            l.width = h[d + 16];
        }
        at += h[d + 16];
    }
    if (l.width == 0) exit(2);
    return l;
}

/* A numeric field's value in hundredths, read digit by digit. */
static inline long hundredths(const char* p, unsigned width) {
    long v = 0;
    int decimals = -1, negative = 0;
    for (unsigned i = 0; i < width; ++i) {
        char c = p[i];
        if (c >= '0' && c <= '9') {
            v = v * 10 + (c - '0');
            if (decimals >= 0) ++decimals;
        } else if (c == '.') {
            decimals = 0;
        } else if (c == '-') {
            negative = 1;
        }
    }
    for (; decimals < 2; ++decimals) v *= 10;
    return negative ? -v : v;
}

/* The same value read eight digits at a time, for a field with two
   decimals whose whole part (width - 3 bytes, 8 to 16) ends at least 16
   bytes into the record (checked by fits_eight): the whole part as two words of eight bytes, each
   turned into a number with three multiplications (a blank reads as the
   digit 0), then the two decimals. A field holding a "-" goes the digit
   way. */
static inline uint64_t load8(const char* p) {
    uint64_t w;
    memcpy(&w, p, sizeof w);
    return w;
}
static inline uint64_t eight_digits(uint64_t w) {
    uint64_t v = w & 0x0F0F0F0F0F0F0F0Full;
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFull;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFull;
    return (v * 10000 + (v >> 32)) & 0xFFFFFFFFull;
}
static inline int has_minus(uint64_t w) {
    uint64_t x = w ^ 0x2D2D2D2D2D2D2D2Dull;
    return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
}
static inline long hundredths_eight(const char* p, unsigned width) {
    unsigned whole = width - 3;
    uint64_t low = whole > 8 ? load8(p + whole - 16) << (8 * (16 - whole)) : 0, high = load8(p + whole - 8);
    if (has_minus(low) || has_minus(high)) return hundredths(p, width);
    return (long)((eight_digits(low) * 100000000 + eight_digits(high)) * 100 + (uint64_t)(p[whole + 1] & 15) * 10 +
                  (uint64_t)(p[whole + 2] & 15));
}

static inline int fits_eight(const struct layout* l) {
    return l->width >= 11 && l->width <= 19 && l->offset + l->width - 3 >= 16;
}

/* Seconds on the monotonic clock, for the time a program prints of its own
   work. */
static inline double now_seconds(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* The figures: the field's sum and a hash of the record numbers in the
   order they were visited. */
static inline uint64_t visit(uint64_t hash, unsigned recno) { return hash * 1000003u + recno; }
static inline void print_figures(double sum, uint64_t hash) {
    printf("%.2f %llu\n", sum, (unsigned long long)hash);
}
/* The same after the seconds the work took, measured in the process. */
static inline void print_timed_figures(double seconds, double sum, uint64_t hash) {
    printf("%.6f %.2f %llu\n", seconds, sum, (unsigned long long)hash);
}

/* The record numbers of ORDER, a file of 32-bit little-endian numbers. */
static inline uint32_t* read_order(const char* path, size_t* n) {
    FILE* f = fopen(path, "rb");
    if (!f) exit(2);
    fseek(f, 0, SEEK_END);
    long bytes = ftell(f);
    fseek(f, 0, SEEK_SET);
    uint32_t* order = (uint32_t*)malloc((size_t)bytes);
    if (!order || fread(order, 1, (size_t)bytes, f) != (size_t)bytes) exit(2);
    fclose(f);
    *n = (size_t)bytes / 4;
    return order;
}
#endif
