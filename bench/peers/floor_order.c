/* The floors of a scan in index order: the records named by ORDER, in its
   order, read from a memory map of the table (map) or with one read of one
   record each (read), the field SOMME parsed by hand.
   floor_order map|read TABLE ORDER */
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include "floor.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    int by_map = strcmp(argv[1], "map") == 0;
    int fd = open(argv[2], O_RDONLY);
    if (fd < 0) return 2;
    struct layout l = read_layout(fd);
    size_t n;
    uint32_t* order = read_order(argv[3], &n);
    struct stat st;
    if (fstat(fd, &st) != 0) return 2;
    const char* map = NULL;
    if (by_map) {
        map = mmap(NULL, (size_t)st.st_size, PROT_READ, MAP_SHARED, fd, 0);
        if (map == MAP_FAILED) return 2;
    }
    char* record = malloc(l.record);
    double sum = 0;
    uint64_t hash = 0;
    for (size_t i = 0; i < n; ++i) {
        off_t at = l.header + (off_t)(order[i] - 1) * l.record;
        const char* r = map ? map + at : record;
        if (!map && pread(fd, record, l.record, at) != (ssize_t)l.record) return 2;
        sum += hundredths(r + l.offset, l.width) / 100.0;
        hash = visit(hash, order[i]);
    }
    print_figures(sum, hash);
    if (map) munmap((void*)map, (size_t)st.st_size);
    free(record);
    free(order);
    close(fd);
    return 0;
}
