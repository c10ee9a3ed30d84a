// A dBASE III table file (.DBF): header, field descriptors and fixed-length
// records, read in large blocks and written in place. Opening reads only the
// header and checks every count and length against the descriptors and the
// file size, so a damaged file is refused before any record is read; a record
// is read only within the bounds the header gave. Every failure throws a
// Failure, which the work areas turn into a run-time error. Layout and the
// choices made for writing are those of formats.md.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/internal/fileio.h"

namespace gesterr::db {

struct Field {
    std::string name;  // upper case, at most 10 characters
    char type = 'C';   // 'C' 'N' 'D' 'L' 'M'
    int len = 0;
    int dec = 0;
    int offset = 0;  // from the start of the record (byte 0 is the delete flag)
    // How an N field of an open table is read, chosen at the open for its
    // length, decimals and place (field.h's number_reader); null: the
    // general way.
    double (*read_number)(const Field& f, const char* bytes) = nullptr;
};

// How a table is opened: read-only or read-write, and whether other
// processes may open it too (a shared lock) or not (an exclusive lock).
struct Access {
    bool read_only = false;
    bool shared = false;
};

class Table {
public:
    // Opens the table at `host_path` and takes its host lock (one that also
    // separates two opens within one process). Throws EDB_OPEN with the DOS
    // error (32 when the file is locked by another open), EDB_READ, or
    // EDB_CORRUPTION.
    static std::unique_ptr<Table> open(const std::string& host_path, Access access);

    // Writes a new empty table with these fields (names already checked) and
    // the last-update date `year`/`month`/`day`, replacing any file of that
    // name. Throws EDB_CREATE (32 when the file is open as a table: it is
    // then left as it was) or EDB_WRITE.
    static void create(const std::string& host_path, const std::vector<Field>& fields, int year,
                        int month, int day);

    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const std::vector<Field>& fields() const { return fields_; }
    std::uint32_t record_count() const { return count_; }
    int record_length() const { return record_length_; }
    // True when the table goes with a memo file: its version byte says so,
    // or one of its fields is a memo (which cannot be kept without one).
    bool has_memo() const { return memo_; }
    bool read_only() const { return read_only_; }
    // Opened for other processes to use too.
    bool shared() const { return shared_; }
    // The header's version byte (03h, or 83h with a memo file), code page
    // byte (offset 29) and length (the offset of the first record).
    std::uint8_t version() const { return version_; }
    std::uint8_t codepage() const { return codepage_; }
    int header_length() const { return header_length_; }
    // Last update as stored. The year byte is the year - 1900, but some
    // writers keep the year modulo 100: a byte below 80 is read as 20YY.
    int year() const { return year_; }
    int month() const { return month_; }
    int day() const { return day_; }

    // Record n (1 to record_count()): a pointer to its record_length() bytes,
    // valid until the next call on this table. An exclusive table's records
    // come from the last block read, which this table's writes keep up to
    // date; the record after the block reads the next block, twice as
    // large as the one before (up to 256 KiB), and so does the third record
    // in a row after a jump, so that a scan in record order goes on by
    // blocks wherever it started; a jump elsewhere is copied from a map of
    // the file where the host gives one (a small block otherwise). A shared table reads the
    // record anew at each call, from the map, which shows every write at
    // once, so that another process's writes are seen at the next record
    // move. Throws EDB_READ, with DOS error 30 (a read fault) for a file cut
    // short since it was opened.
    const char* record(std::uint32_t n) {
        const char* r = known_record(n);
        return r ? r : fetch(n);
    }
    // Record n when it lies within what this table knows, read without a
    // system call: an exclusive table's from the block last read, a shared
    // table's within the count last read, copied anew from the map. Null
    // otherwise (record() then reads it, or reports why it cannot).
    const char* known_record(std::uint32_t n) {
        if (shared_) return mapped(n);
        if (n - first_cached_ >= cached_) return nullptr;
        return cache_.data() + static_cast<std::size_t>(n - first_cached_) * record_length_;
    }
    // Asks the processor to bring record n (a valid number or 0, ignored)
    // into its cache from the map, so that a walk in index order reads the
    // next record while it works on this one. Reads nothing itself.
    void read_ahead(std::uint32_t n) const;

    // Writes record n (1 to record_count(), or record_count() + 1 to append
    // one) and the end-of-file mark after the last record. Throws EDB_WRITE
    // (DOS error 5 on a table opened read-only). A new record is counted in
    // the header as soon as it is written, and only then.
    void write(std::uint32_t n, const char* bytes);

    // Writes the header's last-update date (the count is written with each
    // new record, so that it never goes back under two appending processes).
    // Throws EDB_WRITE.
    void write_header(int year, int month, int day);

    // Reads the record count anew and forgets the records read, so that the
    // writes of other processes show. Throws EDB_READ, EDB_CORRUPTION.
    void refresh();

    // Locks of a shared table, exclusive host byte-range locks far past the
    // end of any real table, so that other processes see them and no read
    // is blocked: record n (1 and up), the whole file (every record lock
    // with the append lock), or the append lock alone (record 0). Each
    // answers false when another open holds one that conflicts.
    bool lock_record(std::uint32_t n) const;
    void unlock_record(std::uint32_t n) const;
    bool lock_file() const;
    void unlock_file() const;
    // The file lock, trying again for about a second while another open
    // holds a lock in its way; throws `subcode` with DOS error 33 (a lock
    // violation) when it never could.
    void lock_file_waiting(int subcode) const;

private:
    Table() = default;
    void read_header();
    const char* fetch(std::uint32_t n);  // record() past what known_record() gives
    const char* mapped(std::uint32_t n);  // known_record() of a shared table

    File file_;
    bool read_only_ = false;
    bool shared_ = false;
    std::uint8_t version_ = 0x03;
    std::uint8_t codepage_ = 0;
    bool memo_ = false;
    int year_ = 0, month_ = 0, day_ = 0;
    std::uint32_t count_ = 0;
    int header_length_ = 0;
    int record_length_ = 0;
    std::vector<Field> fields_;
    // The file mapped from its start, with room to grow; map_refused_ once
    // the seam could not map it.
    FileMap map_;
    bool map_refused_ = false;
    std::vector<char> copy_;  // the record last copied from the map
    // Without a map: records first_cached_ .. first_cached_ + cached_ - 1
    // read in one block.
    std::vector<char> cache_;
    std::uint32_t first_cached_ = 0;
    std::uint32_t cached_ = 0;
    std::uint32_t last_fetched_ = 0;  // the record fetch() gave last
    std::uint32_t in_a_row_ = 0;      // fetches before it, each of the record after the one before
};

// A byte as the messages of the files show it: "8Bh".
std::string hex_byte(unsigned byte);

// What refuses a DBF version byte other than 03h and 83h: "level 4 DBF table
// (version byte 8Bh) not supported", the format named when it is known.
std::string unsupported_version(std::uint8_t version);

// Checks one field description as a table may hold it: a name of 1 to 10
// letters, digits or "_" starting with a letter, a known type and a length
// and decimals that the type allows. Returns "" when it is valid, otherwise
// what is wrong.
std::string check_field(const Field& f);

}  // namespace gesterr::db
