#include "platform/db/internal/dbf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/db/internal/field.h"
#include "platform/db/internal/fileio.h"

namespace gesterr::db {
namespace {

constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;
constexpr char kTerminator = 0x0D;
constexpr char kEndOfFile = 0x1A;
// Records are read in blocks of about this many bytes: a scan makes one
// system call per block, not one per record.
constexpr std::size_t kBlockBytes = 256 * 1024;
constexpr std::size_t kFirstBlockBytes = 4 * 1024;
// Record locks: byte kRangeLocks + n for record n, the append lock at n = 0.
constexpr std::uint64_t kLockBase = kRangeLocks;
constexpr std::uint64_t kLockSpan = 1000000000;

void header_date(unsigned char* h, int year, int month, int day) {
    h[1] = static_cast<unsigned char>(year - 1900);
    h[2] = static_cast<unsigned char>(month);
    h[3] = static_cast<unsigned char>(day);
}

}  // namespace

std::string hex_byte(unsigned byte) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02Xh", byte & 0xFF);
    return hex;
}

std::string unsupported_version(std::uint8_t version) {
    // The version bytes of the other formats that share the extension, by
    // what sets them apart.
    const char* format = version == 0x02                                            ? "level 2 DBF table"
                         : version == 0x04 || version == 0x43 || version == 0x63 ||
                                   version == 0x8B || version == 0xCB               ? "level 4 DBF table"
                         : version == 0x05                                          ? "level 5 DBF table"
                         : version == 0x30 || version == 0x31 || version == 0x32    ? "DBF table of extended field types"
                         : version == 0xF5 || version == 0xFB                       ? "DBF table with its own memo format"
                                                                                    : "table of an unknown format";
    return std::string(format) + " (version byte " + hex_byte(version) + ") not supported";
}

std::string check_field(const Field& f) {
    if (f.name.empty() || f.name.size() > 10) return "field name of 0 or more than 10 characters";
    auto letter = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!letter(static_cast<unsigned char>(f.name[0]))) return "field name not starting with a letter";
    for (unsigned char c : f.name)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return "field name with a character other than a letter, a digit or \"_\"";
    switch (f.type) {
        case 'C':
            if (f.len < 1 || f.len > 65535) return "character field length out of range";
            return "";
        case 'N':
            if (f.len < 1 || f.len > 20 || f.dec < 0 || (f.dec > 0 && f.dec > f.len - 2))
                return "numeric field length or decimals out of range";
            return "";
        case 'D': return f.len == 8 ? "" : "date field length is not 8";
        case 'L': return f.len == 1 ? "" : "logical field length is not 1";
        case 'M': return f.len == 10 ? "" : "memo field length is not 10";
        default: return "unknown field type";
    }
}

std::unique_ptr<Table> Table::open(const std::string& host_path, Access access) {
    std::unique_ptr<Table> t(new Table());
    t->read_only_ = access.read_only;
    t->shared_ = access.shared;
    t->file_ = File::open(host_path, access.read_only ? HostFiles::read_only : HostFiles::read_write, !access.shared);
    t->file_.lock(access.shared ? HostFiles::read_hold : HostFiles::write_hold, EDB_OPEN);
    t->read_header();
    return t;
}

void Table::read_header() {
    // The size the open found; one read takes the header with the
    // descriptors of most tables.
    std::uint64_t file_size = file_.size_at_open();
    if (file_size < kHeaderSize + 1) file_.corrupt("file shorter than a table header");
    std::vector<unsigned char> block(static_cast<std::size_t>(std::min<std::uint64_t>(file_size, kFirstBlockBytes)));
    std::size_t got = file_.read(block.data(), block.size(), 0);
    if (got < kHeaderSize) file_.corrupt("file shorter than a table header");
    const unsigned char* h = block.data();
    version_ = h[0];
    if (version_ != 0x03 && version_ != 0x83) file_.unsupported(unsupported_version(version_));
    memo_ = version_ == 0x83;
    codepage_ = h[29];
    // Writers that keep the year modulo 100 store 24 for 2024.
    year_ = h[1] < 80 ? 2000 + h[1] : 1900 + h[1];
    month_ = h[2];
    day_ = h[3];
    count_ = get32(h + 4);
    header_length_ = get16(h + 8);
    record_length_ = get16(h + 10);
    if (header_length_ < kHeaderSize + 1 || static_cast<std::uint64_t>(header_length_) > file_size)
        file_.corrupt("header length out of range");

    std::vector<unsigned char> d(static_cast<std::size_t>(header_length_ - kHeaderSize));
    std::size_t known = std::min(d.size(), got - kHeaderSize);
    std::memcpy(d.data(), h + kHeaderSize, known);
    if (known < d.size() && file_.read(d.data() + known, d.size() - known, kHeaderSize + known) < d.size() - known)
        file_.corrupt("file ends inside the header");
    int offset = 1;
    std::size_t at = 0;
    for (;; at += kDescriptorSize) {
        if (at >= d.size()) file_.corrupt("field descriptors not terminated");
        if (d[at] == kTerminator) break;
        if (at + kDescriptorSize > d.size()) file_.corrupt("field descriptor cut short");
        const unsigned char* p = d.data() + at;
        Field f;
        f.name.assign(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), 11));
        // Names are matched in upper case, whatever case the writer used.
        for (auto& c : f.name)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        f.type = static_cast<char>(p[11]);
        f.len = p[16];
        f.dec = p[17];
        // Long character fields keep the high byte of the length in the
        // decimals byte.
        if (f.type == 'C') {
            f.len += f.dec * 256;
            f.dec = 0;
        }
        if (auto why = check_field(f); !why.empty()) file_.corrupt(why);
        f.offset = offset;
        f.read_number = number_reader(f);
        offset += f.len;
        memo_ = memo_ || f.type == 'M';
        fields_.push_back(std::move(f));
    }
    if (fields_.empty()) file_.corrupt("table without fields");
    if (offset != record_length_) file_.corrupt("record length does not match the fields");
    // Another process may have appended between the measure and the read
    // of the count (before this open's lock, or beside a shared open); it
    // writes a record before it counts it, so a size measured after the
    // count holds every record counted.
    const std::uint64_t records_end = static_cast<std::uint64_t>(header_length_) +
                                      static_cast<std::uint64_t>(count_) * static_cast<std::uint64_t>(record_length_);
    if (records_end > file_size && records_end > file_.size_now())
        file_.corrupt("record count beyond the end of the file");
    // The records that came with the header are the first block of an
    // exclusive table: the first record is not read again.
    if (shared_ || got <= static_cast<std::size_t>(header_length_)) return;
    std::uint32_t take = std::min<std::uint64_t>(count_, (got - header_length_) / record_length_);
    if (take == 0) return;
    const char* first = reinterpret_cast<const char*>(h) + header_length_;
    cache_.assign(first, first + static_cast<std::size_t>(take) * record_length_);
    first_cached_ = 1;
    cached_ = take;
}

Table::~Table() = default;

const char* Table::fetch(std::uint32_t n) {
    // Record n is not in the block last read, or the table is shared.
    if (n < 1 || n > count_) file_.corrupt("record number out of range");
    std::uint64_t at = header_length_ + static_cast<std::uint64_t>(n - 1) * record_length_;
    std::uint64_t end = at + static_cast<std::uint64_t>(record_length_);
    // The record after the block continues a scan in record order; so does
    // the third record in a row copied from the map (a walk in index order
    // meets two in a row now and then), which starts with a small block.
    in_a_row_ = n == last_fetched_ + 1 ? in_a_row_ + 1 : 0;
    last_fetched_ = n;
    bool after_block = !shared_ && cached_ > 0 && n == first_cached_ + cached_;
    bool sequential = after_block || (!shared_ && in_a_row_ >= 2);
    bool first = !shared_ && cached_ == 0;
    // A shared table is mapped at once; an exclusive one at its first jump
    // away from the blocks it reads in record order, so that opening and a
    // scan in record order cost the same for any size.
    if (!map_refused_ && !sequential && !first) {
        if (end > map_.size()) {
            // The whole table and room for it to grow by half: appends
            // seldom need a new map. Only records the header counts are read
            // from it, and those are on disk.
            std::uint64_t table = header_length_ + static_cast<std::uint64_t>(count_) * record_length_;
            map_ = FileMap();
            map_ = file_.map(table + table / 2 + kBlockBytes);
            map_refused_ = !map_;
        }
        if (map_) {
            copy_.resize(static_cast<std::size_t>(record_length_));
            // A record starts with its delete flag, never a zero byte, unless
            // the file was cut short and the map reads zeros past its end.
            if (!map_.read(copy_.data(), at, copy_.size()) || (copy_[0] == '\0' && file_.size_now() < end))
                file_.fail(EDB_READ, dos::kReadFault);
            return copy_.data();
        }
    }
    // A jump reads a small block; each block that follows the previous one
    // doubles the size, so that a scan soon reads large blocks and opening
    // (a read of the first record) costs the same for any size.
    std::size_t bytes = after_block ? std::clamp(cache_.size() * 2, kFirstBlockBytes, kBlockBytes) : kFirstBlockBytes;
    std::uint32_t per_block = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(bytes / record_length_));
    std::uint32_t take = std::min(per_block, count_ - n + 1);
    cache_.resize(static_cast<std::size_t>(take) * record_length_);
    cached_ = 0;
    if (file_.read(cache_.data(), cache_.size(), at) < cache_.size()) file_.fail(EDB_READ, dos::kReadFault);
    first_cached_ = n;
    cached_ = take;
    return cache_.data();
}

const char* Table::mapped(std::uint32_t n) {
    if (n < 1 || n > count_ || !map_) return nullptr;
    std::uint64_t at = header_length_ + static_cast<std::uint64_t>(n - 1) * record_length_;
    if (at + static_cast<std::uint64_t>(record_length_) > map_.size()) return nullptr;
    copy_.resize(static_cast<std::size_t>(record_length_));
    // A record that reads as starting with a zero byte may lie past the end
    // of a file cut short: fetch() tells.
    if (!map_.read(copy_.data(), at, copy_.size()) || copy_[0] == '\0') return nullptr;
    return copy_.data();
}

void Table::read_ahead(std::uint32_t n) const {
    if (n < 1 || n > count_ || !map_) return;
    std::uint64_t at = header_length_ + static_cast<std::uint64_t>(n - 1) * record_length_;
    if (at + static_cast<std::uint64_t>(record_length_) > map_.size()) return;
    // A prefetch never faults, even past the end of a file cut short.
    for (std::uint64_t line = at & ~std::uint64_t{63}; line < at + record_length_ && line < at + 256; line += 64)
        map_.read_ahead(line);
}

void Table::write(std::uint32_t n, const char* bytes) {
    if (read_only_) file_.fail(EDB_WRITE, dos::kAccessDenied);
    if (n < 1 || n > count_ + 1) file_.corrupt("record number out of range");
    // A record counted already is written within its own bytes: another
    // process may have appended after it since this one read the count, so
    // the end-of-file mark goes only after a record being appended, which
    // the append lock makes the true last one.
    const std::uint64_t at = header_length_ + static_cast<std::uint64_t>(n - 1) * record_length_;
    if (n <= count_) {
        file_.write(bytes, static_cast<std::size_t>(record_length_), at);
    } else {
        std::vector<char> out(bytes, bytes + record_length_);
        out.push_back(kEndOfFile);
        file_.write(out.data(), out.size(), at);
        // The header counts a new record once it is on disk, and before any
        // index holds its key.
        unsigned char c[4];
        put32(c, n);
        file_.write(c, sizeof c, 4);
        count_ = n;
    }
    if (n >= first_cached_ && n < first_cached_ + cached_)
        std::memcpy(cache_.data() + static_cast<std::size_t>(n - first_cached_) * record_length_,
                    bytes, static_cast<std::size_t>(record_length_));
}

void Table::write_header(int year, int month, int day) {
    if (read_only_) file_.fail(EDB_WRITE, dos::kAccessDenied);
    unsigned char h[4];
    h[0] = version_;
    header_date(h, year, month, day);
    file_.write(h, sizeof h, 0);
    year_ = year;
    month_ = month;
    day_ = day;
}

void Table::refresh() {
    unsigned char c[4];
    if (file_.read(c, sizeof c, 4) < sizeof c) file_.corrupt("file shorter than a table header");
    std::uint32_t count = get32(c);
    if (header_length_ + static_cast<std::uint64_t>(count) * record_length_ > file_.size_now())
        file_.corrupt("record count beyond the end of the file");
    count_ = count;
    cached_ = 0;
}

bool Table::lock_record(std::uint32_t n) const { return file_.lock_range(kLockBase + n, 1, HostFiles::write_hold); }
void Table::unlock_record(std::uint32_t n) const { file_.lock_range(kLockBase + n, 1, HostFiles::release); }
bool Table::lock_file() const { return file_.lock_range(kLockBase, kLockSpan, HostFiles::write_hold); }
void Table::unlock_file() const { file_.lock_range(kLockBase, kLockSpan, HostFiles::release); }
void Table::lock_file_waiting(int subcode) const {
    file_.lock_range_waiting(kLockBase, kLockSpan, HostFiles::write_hold, subcode);
}

void Table::create(const std::string& host_path, const std::vector<Field>& fields, int year,
                    int month, int day) {
    bool memo = false;
    int record_length = 1;
    for (const auto& f : fields) {
        memo = memo || f.type == 'M';
        record_length += f.len;
    }
    int header_length = kHeaderSize + kDescriptorSize * static_cast<int>(fields.size()) + 1;
    std::vector<unsigned char> h(static_cast<std::size_t>(header_length) + 1, 0);
    h[0] = memo ? 0x83 : 0x03;
    header_date(h.data(), year, month, day);
    put16(&h[8], static_cast<unsigned>(header_length));
    put16(&h[10], static_cast<unsigned>(record_length));
    h[29] = 0x01;  // code page 437
    for (std::size_t i = 0; i < fields.size(); ++i) {
        unsigned char* p = &h[kHeaderSize + kDescriptorSize * i];
        std::memcpy(p, fields[i].name.data(), fields[i].name.size());
        p[11] = static_cast<unsigned char>(fields[i].type);
        p[16] = static_cast<unsigned char>(fields[i].len & 0xFF);
        p[17] = static_cast<unsigned char>(fields[i].type == 'C' ? fields[i].len >> 8 : fields[i].dec);
    }
    h[static_cast<std::size_t>(header_length) - 1] = kTerminator;
    h[static_cast<std::size_t>(header_length)] = kEndOfFile;

    // A file in use anywhere is not emptied under its user: the open denies
    // all, and the lock meets a program that locks the whole file.
    File file = File::open(host_path, HostFiles::create, true);
    file.lock(HostFiles::write_hold, EDB_CREATE);
    file.empty();
    file.write(h.data(), h.size(), 0);
    file.close();
}

}  // namespace gesterr::db
