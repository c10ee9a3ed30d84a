/* Debian's shapelib DBF reader doing the natural scan: the field SOMME of
   every record as a number.   shp_scan TABLE */
#include <shapefil.h>

#include "floor.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    DBFHandle h = DBFOpen(argv[1], "rb");
    if (!h) return 2;
    int field = DBFGetFieldIndex(h, "SOMME");
    int count = DBFGetRecordCount(h);
    if (field < 0) return 2;
    double sum = 0;
    uint64_t hash = 0;
    for (int i = 0; i < count; ++i) {
        sum += DBFReadDoubleAttribute(h, i, field);
        hash = visit(hash, (unsigned)i + 1);
    }
    print_figures(sum, hash);
    DBFClose(h);
    return 0;
}
