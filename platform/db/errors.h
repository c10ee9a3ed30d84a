// The subcodes of the errors that the work areas raise (SUBCODE, subsystem
// DBFNTX), and the DOS errors of their files (OSCODE), named in
// platform/dos/errors.h. The table, memo and index code throws them in a
// Failure; the work areas put them in the error object.
#pragma once
#include "platform/dos/errors.h"

namespace gesterr::db {

namespace subcodes {
enum DbfntxSubcode {
    EDB_OPEN = 1001,        // open error; also a work area not in use, no free area
    EDB_NOALIAS = 1002,
    EDB_CREATE = 1004,      // create error; also a key expression that cannot be evaluated
    EDB_RELATION = 1006,    // a relation that leads back to its own area
    EDB_FIELDNUMBER = 1009,
    EDB_READ = 1010,
    EDB_WRITE = 1011,       // write error; also an alias already in use
    EDB_CORRUPTION = 1012,
    EDB_STRUCTURE = 1014,
    EDB_DRIVER = 1015,
    EDB_DATATYPE = 1020,
    EDB_DATAWIDTH = 1021,
    EDB_UNLOCKED = 1022,    // a change to a shared table without its lock
    EDB_READONLY = 1025,
    EDB_NOORDER = 1201,
};
}  // namespace subcodes
using namespace subcodes;

}  // namespace gesterr::db
