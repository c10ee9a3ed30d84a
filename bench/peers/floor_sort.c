/* The floor of an index build: the same keys, each followed by its record
   number in big-endian order, sorted as fixed-width items by memcmp with the
   C library's qsort. Prints the sort's time in seconds and a hash of the
   record numbers in sorted order.   floor_sort random|towns|names */
#include <time.h>

#include "floor.h"
#include "keys.h"

static size_t item_width;

static int compare(const void* a, const void* b) { return memcmp(a, b, item_width); }

int main(int argc, char** argv) {
    if (argc != 2 || key_width(argv[1]) == 0) return 2;
    int width = key_width(argv[1]);
    item_width = (size_t)width + 4;
    unsigned char* items = malloc(item_width * key_count);
    uint64_t state = 1991;
    for (uint32_t i = 0; i < key_count; ++i) {
        unsigned char* item = items + item_width * i;
        make_key(argv[1], &state, (char*)item);
        uint32_t recno = i + 1;
        for (int b = 0; b < 4; ++b) item[width + b] = (unsigned char)(recno >> (24 - 8 * b));
    }
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    qsort(items, key_count, item_width, compare);
    clock_gettime(CLOCK_MONOTONIC, &t1);
    uint64_t hash = 0;
    for (uint32_t i = 0; i < key_count; ++i) {
        const unsigned char* r = items + item_width * i + width;
        hash = visit(hash, (uint32_t)r[0] << 24 | (uint32_t)r[1] << 16 | (uint32_t)r[2] << 8 | r[3]);
    }
    printf("%.6f %llu\n", (double)(t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9,
           (unsigned long long)hash);
    free(items);
    return 0;
}
