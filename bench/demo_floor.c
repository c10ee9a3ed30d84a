/* The floor of a demonstration run: the least a program can do for the same
 * file work. It opens the tables, memo file and indexes that the
 * demonstration opens, reads their headers, and appends to ERREUR.LOG a
 * report of LINES lines and BYTES bytes in all, each line ended by CR LF and
 * written on its own, as the report is. Exit code 0 when all went well.
 *
 *   demo_floor LINES BYTES   (run in the demonstration's folder)
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Reads `size` bytes from the start of the open file; 0 when they were read. */
static int read_header(int fd, unsigned char *buffer, size_t size) {
    return pread(fd, buffer, size, 0) == (ssize_t)size ? 0 : -1;
}

int main(int argc, char **argv) {
    static const char *const tables[] = {"EXEMPLE.DBF", "INFO.DBF"};
    static const char *const others[] = {"EXEMPLE.DBT", "NOM.NTX", "VILLE.NTX"};
    static const size_t other_headers[] = {512, 1024, 1024};
    unsigned char header[65536];
    int fds[5], opened = 0, failed = 0;
    long lines, bytes;
    if (argc != 3 || (lines = atol(argv[1])) < 0 || (bytes = atol(argv[2])) < 2 * lines) {
        fprintf(stderr, "usage: demo_floor LINES BYTES\n");
        return 2;
    }
    for (int i = 0; i < 2; ++i) {
        int fd = fds[opened++] = open(tables[i], O_RDWR);
        /* The table header, then its field descriptors up to the header length. */
        failed |= fd < 0 || read_header(fd, header, 32) != 0 ||
                  read_header(fd, header, (size_t)(header[8] | header[9] << 8)) != 0;
    }
    for (int i = 0; i < 3; ++i) {
        int fd = fds[opened++] = open(others[i], O_RDWR);
        failed |= fd < 0 || read_header(fd, header, other_headers[i]) != 0;
    }
    int report = open("ERREUR.LOG", O_WRONLY | O_CREAT | O_APPEND, 0644);
    failed |= report < 0;
    char line[4096];
    memset(line, '-', sizeof line);
    for (long n = 0; n < lines && !failed; ++n) {
        /* Lines of equal length, the first ones a byte longer for the rest. */
        long length = bytes / lines + (n < bytes % lines);
        if (length > (long)sizeof line) {
            failed = 1;
            break;
        }
        line[length - 2] = '\r';
        line[length - 1] = '\n';
        failed |= write(report, line, (size_t)length) != length;
        line[length - 2] = line[length - 1] = '-';
    }
    failed |= report >= 0 && close(report) != 0;
    for (int i = 0; i < opened; ++i)
        if (fds[i] >= 0) close(fds[i]);
    return failed ? 1 : 0;
}
