/* The floor of a natural scan: the table read in 1 MiB blocks, the field
   SOMME parsed by hand in every record, one digit at a time ("digits") or
   eight at a time ("eight"). Prints the seconds from the open to the close,
   then the figures.   floor_scan digits|eight TABLE */
#include <fcntl.h>

#include "floor.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    int eight = strcmp(argv[1], "eight") == 0;
    if (!eight && strcmp(argv[1], "digits") != 0) return 2;
    double start = now_seconds();
    int fd = open(argv[2], O_RDONLY);
    if (fd < 0) return 2;
    struct layout l = read_layout(fd);
    if (eight && !fits_eight(&l)) return 2;
    size_t per_block = (1u << 20) / l.record;
    char* block = malloc(per_block * l.record);
    double sum = 0;
    uint64_t hash = 0;
    for (unsigned first = 0; first < l.count; first += (unsigned)per_block) {
        unsigned take = l.count - first < per_block ? l.count - first : (unsigned)per_block;
        size_t bytes = (size_t)take * l.record;
        if (pread(fd, block, bytes, l.header + (off_t)first * l.record) != (ssize_t)bytes) return 2;
        const char* field = block + l.offset;
        if (eight) {
            for (unsigned i = 0; i < take; ++i, field += l.record) {
                sum += hundredths_eight(field, l.width) / 100.0;
                hash = visit(hash, first + i + 1);
            }
        } else {
            for (unsigned i = 0; i < take; ++i, field += l.record) {
                sum += hundredths(field, l.width) / 100.0;
                hash = visit(hash, first + i + 1);
            }
        }
    }
    free(block);
    close(fd);
    print_timed_figures(now_seconds() - start, sum, hash);
    return 0;
}
