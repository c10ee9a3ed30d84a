// Read-only verification of a table, its memo file and its indexes, for the
// table tool: every record, memo pointer and index entry is read, and what is
// wrong is listed as text instead of raised, down to faults that the work
// areas refuse to open. Nothing is written and nothing throws; the table is
// opened shared and read-only, so a program that holds it exclusively makes
// the check report the open error.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/internal/dbf.h"
#include "platform/db/internal/field.h"
#include "platform/db/internal/keyexpr.h"

namespace gesterr::db {

struct Failure;

// A failure of the table, memo or index code in words: the corruption's
// detail, or "open error: file not found (DOS error 2)" and the like.
std::string what_failed(const Failure& f);

// The alias of the table at `table_path` in key expressions (fields_of):
// the file's base name in upper case.
std::string table_alias(const std::string& table_path);

// One thing wrong, in English: the host path of the file it is in and what.
// A field's or key's bytes are quoted as they are in the table's code page,
// control bytes as "?".
struct Problem {
    std::string file;
    std::string what;
};

// The memo file of a table (host paths): its name with the extension .DBT,
// or .dbt when only that one exists.
std::string memo_file_of(const std::string& table);

// Reads `table` and each of `indexes` (host paths) whole and lists what is
// wrong, in this order: the header (a version byte other than 03h and 83h,
// lengths that contradict the descriptors), the record count against the
// file's size, the end-of-file byte, each record's delete flag and the bytes
// of its N, D, L and M fields, each memo pointer against the memo file, and
// each index against a fresh build from its own key expression (its key
// size, its entries in order, a record it lacks or holds twice). A table
// that cannot be opened at all is one problem. Empty when all is well.
// `progress`, when given, is called with the records read so far.
std::vector<Problem> verify(const std::string& table, const std::vector<std::string>& indexes,
                            void (*progress)(std::uint32_t done, std::uint32_t count) = nullptr);

}  // namespace gesterr::db
