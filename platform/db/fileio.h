// Positioned reads and writes on host file descriptors for the table and
// memo files, retried on interruption and turned into Faults.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/db/dbf.h"

namespace gesterr::db {

// Reads exactly n bytes at offset `at`; false on an error or a short read.
bool read_at(int fd, void* to, std::size_t n, std::uint64_t at);
// Writes n bytes at offset `at`; returns a null fault or the DOS error.
Fault write_at(int fd, const void* from, std::size_t n, std::uint64_t at);
// An os fault for a host errno.
Fault os_fault(int err);

}  // namespace gesterr::db
