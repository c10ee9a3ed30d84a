/*
 * Checks a table against its own header, its memo file and its indexes, and gathers what is wrong
 * as lines of text. The table is opened first, and if that fails the raw header is read to explain
 * why. Then the end of the file is checked, then each record, and last each index, which is
 * compared entry by entry with a list built afresh from the records. All checks write to one
 * Report, which caps repeated faults of a kind; its counts must be closed for them to show.
 */
#include "platform/db/verify.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "platform/db/internal/dbf.h"
#include "platform/db/internal/field.h"
#include "platform/db/internal/fileio.h"
#include "platform/db/internal/keyexpr.h"
#include "platform/db/internal/memo.h"
#include "platform/db/internal/order.h"
#include "platform/dos/errors.h"
#include "platform/host/files.h"

namespace gesterr::db {
namespace {

namespace fs = std::filesystem;

// Faults of one kind listed one by one up to this many; the rest counted.
constexpr int kListed = 20;

// Problems of one file, the faults of one kind counted past kListed.
class Report {
public:
    explicit Report(std::vector<Problem>& out) : out_(out) {}
    void add(const std::string& file, std::string what) { out_.push_back({file, std::move(what)}); }
    // Counts each fault but lists only the first kListed of its kind. With 23 bad delete flags, 20
    // are listed and close_counts adds one line for the other 3.
    void fault(const std::string& file, const std::string& kind, std::string what) {
        int& n = counts_[kind];
        if (++n <= kListed) add(file, std::move(what));
    }
    void close_counts(const std::string& file) {
        for (const auto& [kind, n] : counts_)
            if (n > kListed) add(file, std::to_string(n - kListed) + " more " + kind + " not listed");
        // Clearing lets the next file start its counts from zero.
        counts_.clear();
    }

private:
    // Held by reference, so the vector must outlive the report.
    std::vector<Problem>& out_;
    std::map<std::string, int> counts_;
};

bool blank(const char* p, int n) { return std::all_of(p, p + n, [](char c) { return c == ' '; }); }
bool digit(char c) { return c >= '0' && c <= '9'; }

// Right-aligned decimal text: blanks, an optional "-", digits with at most
// one point. All blanks is an empty number.
bool valid_number(const char* p, int n) {
    int i = 0;
    while (i < n && p[i] == ' ') ++i;
    // Only blanks up to the end means an empty number, which is valid.
    if (i == n) return true;
    // The sign is taken only directly before the number: "  -12.5" passes, while "- 5" fails on
    // the blank after the sign.
    if (p[i] == '-') ++i;
    bool digits = false, point = false;
    for (; i < n; ++i) {
        if (digit(p[i])) digits = true;
        else if (p[i] == '.' && !point) point = true;
        else return false;
    }
    // A lone "-" or "." passes the loop but has no digit, so it is refused here.
    return digits;
}

bool valid_date(const char* p) {
    if (blank(p, 8)) return true;
    // The digits must be checked before num runs, since it subtracts '0' from each byte without
    // looking at it.
    if (!std::all_of(p, p + 8, digit)) return false;
    auto num = [&](int at, int len) {
        int v = 0;
        for (int i = at; i < at + len; ++i) v = v * 10 + (p[i] - '0');
        return v;
    };
    int y = num(0, 4), m = num(4, 2), d = num(6, 2);
    // February has 29 days here, so the range check lets the 29th through in any year, and the
    // return below then settles leap years.
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1 || d > days[m - 1]) return false;
    // Only 29 February needs the year: 20000229 passes because 2000 divides by 400, while 19000229
    // fails because 1900 divides by 100 but not by 400.
    return m != 2 || d < 29 || (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0));
}

bool valid_logical(char c) { return std::string_view("TtFfYyNn? ").find(c) != std::string_view::npos; }

// A memo pointer: blanks, or a block number right-aligned after blanks.
std::optional<std::uint64_t> memo_pointer(const char* p, int n) {
    int i = 0;
    while (i < n && p[i] == ' ') ++i;
    // Blanks give 0, the same as a stored zero; check_record takes both as a field without a memo.
    if (i == n) return 0;
    std::uint64_t block = 0;
    for (; i < n; ++i) {
        // No value means malformed text, kept apart from the 0 of an empty pointer. A blank after
        // the first digit also ends up here.
        if (!digit(p[i])) return std::nullopt;
        block = block * 10 + static_cast<std::uint64_t>(p[i] - '0');
    }
    return block;
}

std::string field_text(const char* p, int n) {
    std::string s(p, static_cast<std::size_t>(n));
    // The cast matters where char is signed: bytes from 80h up would be negative, compare below
    // 0x20 and be lost as "?", although they are letters in the table's code page.
    for (auto& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return "\"" + s + "\"";
}


// A file's size and up to n of its bytes at `at`, read raw through the
// platform's file access; nothing when it cannot be opened.
struct RawBytes {
    std::uint64_t size = 0;
    std::string bytes;
};
std::optional<RawBytes> read_raw(const std::string& path, std::uint64_t at, std::size_t n) {
    try {
        File file = File::open(path, HostFiles::read_only);
        RawBytes raw{file.size_at_open(), std::string(n, '\0')};
        // Cut to what was really read, so callers can tell a short file by the length of the
        // bytes. Asking for 0 bytes gives just the size.
        raw.bytes.resize(file.read(raw.bytes.data(), n, at));
        return raw;
    } catch (const Failure&) {
        return std::nullopt;
    }
}

// The header's count, lengths and size, read raw: the fault that keeps the
// work areas from opening the table, told in figures.
void check_count(const std::string& path, Report& report) {
    auto raw = read_raw(path, 0, 32);
    if (!raw || raw->bytes.size() < 32) return;
    const auto* h = reinterpret_cast<const unsigned char*>(raw->bytes.data());
    std::uint64_t size = raw->size;
    std::uint32_t count = get32(h + 4);
    unsigned header = get16(h + 8), record = get16(h + 10);
    // A zero record length would divide by zero below, and a header longer than the file would
    // make the unsigned subtraction wrap.
    if (record == 0 || header > size) return;
    std::uint64_t whole = (size - header) / record;
    // The product is taken in 64 bits, as count times length can pass 32. With a header of 98,
    // records of 20 and a count of 5 the file needs 198 bytes; at 150 it holds (150 - 98) / 20 = 2
    // whole records.
    if (header + static_cast<std::uint64_t>(count) * record > size)
        report.add(path, "record count " + std::to_string(count) + ", but the file holds only " +
                             std::to_string(whole) + " whole records");
}

// What follows the last record counted: the end-of-file byte, and records
// that the count leaves out.
void check_end(const std::string& path, const Table& t, Report& report) {
    // The offset just past the last counted record, which is where the 1Ah byte belongs.
    std::uint64_t end = t.header_length() + static_cast<std::uint64_t>(t.record_count()) * t.record_length();
    auto raw = read_raw(path, end, 1);
    if (!raw) return;
    std::uint64_t size = raw->size;
    if (size <= end || raw->bytes.empty()) {
        report.add(path, "no end-of-file byte (1Ah) after the last record");
        return;
    }
    char byte = raw->bytes[0];
    if (byte != 0x1A)
        report.add(path, "byte " + hex_byte(static_cast<unsigned char>(byte)) +
                             " after the last record, where the end-of-file byte (1Ah) belongs");
    // The division drops a partial record: with an end of 158, a size of 199 and records of 20, 41
    // bytes remain and 2 whole records are reported. After a proper 1Ah byte, whatever follows is
    // not reported.
    std::uint64_t extra = (size - end) / static_cast<std::uint64_t>(t.record_length());
    if (byte != 0x1A && extra > 0)
        report.add(path, "the file holds " + std::to_string(extra) +
                             (extra == 1 ? " more whole record" : " more whole records") + " than the header counts (" + std::to_string(t.record_count()) + ")");
}

void check_record(const std::string& path, const Table& t, std::uint32_t n, const char* rec,
                  std::uint64_t memo_blocks, bool memo_open, Report& report) {
    std::string at = "record " + std::to_string(n);
    // The first byte of a record is its delete flag: a blank for a live record, "*" for a deleted
    // one.
    if (rec[0] != ' ' && rec[0] != '*')
        report.fault(path, "delete flags", at + ": delete flag " + hex_byte(static_cast<unsigned char>(rec[0])));
    for (const auto& f : t.fields()) {
        const char* p = rec + f.offset;
        bool ok = true;
        switch (f.type) {
            case 'N': ok = valid_number(p, f.len); break;
            case 'D': ok = valid_date(p); break;
            case 'L': ok = valid_logical(*p); break;
            case 'M': {
                auto block = memo_pointer(p, f.len);
                ok = block.has_value();
                // Block 0 means no memo. The range is tested only when the memo file was opened,
                // since otherwise memo_blocks is 0 and each pointer in use would be reported.
                if (ok && *block != 0 && memo_open && *block >= memo_blocks)
                    report.fault(path, "memo pointers",
                                 at + ", " + f.name + ": memo block " + std::to_string(*block) +
                                     " past the end of the memo file (" + std::to_string(memo_blocks) + " blocks)");
                break;
            }
            // Fields of other types, such as C, are accepted with any bytes.
            default: break;
        }
        if (!ok)
            report.fault(path, "field values",
                         at + ", " + f.name + ": " + field_text(p, f.len) + " is not a valid " +
                             (f.type == 'N' ? "number" : f.type == 'D' ? "date" : f.type == 'L' ? "logical" : "memo pointer"));
    }
}

struct Entry {
    std::string key;
    std::uint32_t recno;
};

// The entries that a fresh build of the index would hold, in key order.
std::vector<Entry> fresh_entries(Table& t, const Order& order) {
    const char* rec = nullptr;
    // The reader is given the address of rec, so each new value of rec in the loop moves it to
    // another record without building a new reader.
    FieldReader read = reader_of(t, &rec);
    std::vector<Entry> entries;
    entries.reserve(t.record_count());
    for (std::uint32_t n = 1; n <= t.record_count(); ++n) {
        rec = t.record(n);
        entries.push_back({order.key_of(read), n});
    }
    // The sort must be stable: entries were added in record order, so equal keys stay in ascending
    // record number, which the comparison in check_index relies on.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return entries;
}

std::string entry_text(const Entry& e) { return "record " + std::to_string(e.recno) + " key " + field_text(e.key.data(), static_cast<int>(e.key.size())); }

void check_index(const std::string& path, Table& t, const FieldLookup& lookup, Report& report) {
    try {
        // Opened not writable and shared. Opening also compares the key size with the expression,
        // and a mismatch arrives below as a Failure.
        auto order = Order::open(path, false, true, lookup);
        Ntx& index = order->index();
        std::vector<Entry> fresh = fresh_entries(t, *order);
        if (index.unique()) {
            // A unique index has one entry per key. std::unique keeps the first of each run of
            // equal keys, which after the stable sort is the lowest record number.
            auto last = std::unique(fresh.begin(), fresh.end(),
                                    [](const Entry& a, const Entry& b) { return a.key == b.key; });
            fresh.erase(last, fresh.end());
        }
        index.hold(false);
        std::size_t i = 0;
        bool differs = false;
        // Only the first difference is listed, since one missing entry shifts all that follow. The
        // walk still goes on to the end, so that i becomes the true number of entries held.
        for (bool on = index.first(); on; on = index.next(), ++i) {
            if (differs) continue;
            Entry held{index.key(), index.recno()};
            if (i >= fresh.size() || held.key != fresh[i].key || held.recno != fresh[i].recno) {
                differs = true;
                report.add(path, "entry " + std::to_string(i + 1) + " is " + entry_text(held) + ", where a fresh build has " +
                                     (i < fresh.size() ? entry_text(fresh[i]) : "no more entries"));
            }
        }
        index.let_go();
        // Reached with no difference when the index is a shorter copy of the fresh list: 5 entries
        // against 7 report entry 6 as missing, and then the two counts.
        if (!differs && i < fresh.size())
            report.add(path, "entry " + std::to_string(i + 1) + " missing: a fresh build has " + entry_text(fresh[i]));
        if (i != fresh.size())
            report.add(path, "the index holds " + std::to_string(i) + " entries, a fresh build " +
                                 std::to_string(fresh.size()) + ": it must be rebuilt");
        else if (differs)
            report.add(path, "the index does not match its table: it must be rebuilt");
    } catch (const Failure& f) {
        report.add(path, what_failed(f) + (f.rebuild ? ": it must be rebuilt" : ""));
    } catch (const ExprError& e) {
        report.add(path, "key expression: " + e.reason);
    }
}

}  // namespace

std::string what_failed(const Failure& f) {
    // A detail, where there is one, is returned alone, without the kind of error or the DOS
    // number.
    if (!f.detail.empty()) return f.detail;
    const char* kind = f.subcode == EDB_OPEN     ? "open error"
                       : f.subcode == EDB_CREATE ? "create error"
                       : f.subcode == EDB_READ   ? "read error"
                       : f.subcode == EDB_WRITE  ? "write error"
                                                 : "error";
    using namespace dos;
    const int e = f.dos_error;
    // The reason brings its own trailing comma, so an unlisted code leaves no gap: "open error:
    // file not found, DOS error 2", or just "error: DOS error" and the number.
    const char* why = e == kFileNotFound        ? "file not found, "
                      : e == kPathNotFound      ? "path not found, "
                      : e == kTooManyOpenFiles  ? "no handle left, "
                      : e == kAccessDenied      ? "access denied, "
                      : e == kWriteFault        ? "write fault, "
                      : e == kReadFault         ? "read fault, "
                      : e == kSharingViolation  ? "the file is in use by another program, "
                      : e == kLockViolation     ? "a lock of another program is in the way, "
                                                : "";
    return std::string(kind) + ": " + why + "DOS error " + std::to_string(f.dos_error);
}

std::string table_alias(const std::string& table_path) {
    std::string s = fs::path(table_path).stem().string();
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string memo_file_of(const std::string& table) {
    fs::path p(table);
    fs::path upper = fs::path(p).replace_extension(".DBT"), lower = fs::path(p).replace_extension(".dbt");
    // The lower-case name is used only if it exists and the upper-case one does not. When neither
    // exists the result is the .DBT name, so callers must still expect the open to fail.
    return !host::status(upper.string()) && host::status(lower.string()) ? lower.string() : upper.string();
}

std::vector<Problem> verify(const std::string& table, const std::vector<std::string>& indexes,
                            void (*progress)(std::uint32_t done, std::uint32_t count)) {
    std::vector<Problem> problems;
    Report report(problems);
    std::unique_ptr<Table> t;
    try {
        t = Table::open(table, Access{true, true});
    } catch (const Failure& f) {
        std::size_t before = problems.size();
        check_count(table, report);
        // The general failure text is added only if check_count found nothing, so a wrong record
        // count is told once, in figures.
        if (problems.size() == before) report.add(table, what_failed(f));
        return problems;
    }
    check_end(table, *t, report);

    std::unique_ptr<MemoFile> memo;
    std::uint64_t memo_blocks = 0;
    std::string memo_path = memo_file_of(table);
    bool has_memo_fields = std::any_of(t->fields().begin(), t->fields().end(), [](const Field& f) { return f.type == 'M'; });
    if (t->has_memo()) {
        try {
            memo = MemoFile::open(memo_path, true, true);
            auto raw = read_raw(memo_path, 0, 0);
            // Rounded up, so a partly filled last block counts: 1100 bytes give 3 blocks, numbered
            // 0 to 2, and a pointer to block 3 is reported.
            memo_blocks = ((raw ? raw->size : 0) + 511) / 512;
        } catch (const Failure& f) {
            // A table may be marked as having a memo file without having any M field; a missing
            // memo file is then no problem, but one that exists and fails to open is still
            // reported.
            if (has_memo_fields || host::status(memo_path)) report.add(memo_path, what_failed(f));
        }
    }
    try {
        for (std::uint32_t n = 1; n <= t->record_count(); ++n) {
            check_record(table, *t, n, t->record(n), memo_blocks, memo != nullptr, report);
            // Called once per 65536 records, so a smaller table never calls it and the last call
            // may come before the end.
            if (progress && n % 65536 == 0) progress(n, t->record_count());
        }
    } catch (const Failure& f) {
        report.add(table, what_failed(f));
        return problems;
    }
    report.close_counts(table);

    // The alias lets key expressions that name their fields through the table's alias be resolved.
    FieldLookup lookup = fields_of(*t, table_alias(table));
    for (const auto& index : indexes) check_index(index, *t, lookup, report);
    return problems;
}

}  // namespace gesterr::db
