/* The floor of a natural scan: the table read in 1 MiB blocks, the field
   SOMME parsed by hand in every record.   floor_scan TABLE */
#include <fcntl.h>

#include "floor.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    int fd = open(argv[1], O_RDONLY);
    if (fd < 0) return 2;
    struct layout l = read_layout(fd);
    size_t per_block = (1u << 20) / l.record;
    char* block = malloc(per_block * l.record);
    double sum = 0;
    uint64_t hash = 0;
    for (unsigned first = 0; first < l.count; first += (unsigned)per_block) {
        unsigned take = l.count - first < per_block ? l.count - first : (unsigned)per_block;
        size_t bytes = (size_t)take * l.record;
        if (pread(fd, block, bytes, l.header + (off_t)first * l.record) != (ssize_t)bytes) return 2;
        for (unsigned i = 0; i < take; ++i) {
            sum += hundredths(block + (size_t)i * l.record + l.offset, l.width) / 100.0;
            hash = visit(hash, first + i + 1);
        }
    }
    print_figures(sum, hash);
    free(block);
    close(fd);
    return 0;
}
