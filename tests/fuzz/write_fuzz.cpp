// Fuzz target: a byte program of work-area operations that write. The first
// bytes choose a table (a text field, a number, a date, a logical, a memo,
// of chosen widths) and the indexes first made on it; each byte after is an
// operation, with operand bytes: append, put a value made from the input
// into a field, commit, move, seek, delete, recall, lock, unlock, index,
// reindex, close and open again shared or exclusive. A model keeps what
// each put stored when it raised no error. After the program the files are
// opened again and checked: the record count, every value and deletion
// mark, and every index kept open, walked in key order over every record and finding
// every record's key. An error through the error block is an answer; a
// crash, a sanitizer report or a broken check is a fault.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/db/workarea.h"
#include "platform/dos/dos.h"
#include "platform/rt/error.h"
#include "platform/rt/settings.h"
#include "platform/rt/text.h"
#include "tests/support/temp_folder.h"

using namespace gesterr;

namespace {

enum : int { kText = 1, kNumber, kDate, kLogical, kMemo };

// The errors the error block has seen; each is answered false.
int raised = 0;

class Program {
public:
    Program(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    unsigned char byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::string bytes(std::size_t n) {
        n = std::min(n, size_ - at_);
        std::string out(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        return out;
    }
    double number() {
        double n = 0;
        std::string b = bytes(sizeof n);
        std::memcpy(&n, b.data(), b.size());
        // The run time makes no infinity nor NaN.
        if (std::isnan(n)) return 0;
        if (std::isinf(n)) return n > 0 ? DBL_MAX : -DBL_MAX;
        return n;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_, at_ = 0;
};

struct Record {
    std::vector<Value> fields;  // from field 1, as read back after the put
    bool deleted = false;
};

// The table as the operations left it, and its checks.
class Model {
public:
    explicit Model(Program& in) : in_(in) {
        text_width_ = 1 + in.byte() % 40;
        number_width_ = 1 + in.byte() % 20;
        decimals_ = number_width_ >= 3 ? in.byte() % (number_width_ - 1) : 0;
        if (decimals_ > 15) decimals_ = 15;
        memo_ = in.byte() & 1;
    }

    Value structure() const {
        Array s = {Value::array({"NOM", "C", text_width_, 0}), Value::array({"NUM", "N", number_width_, decimals_}),
                   Value::array({"D", "D", 8, 0}), Value::array({"L", "L", 1, 0})};
        if (memo_) s.push_back(Value::array({"M", "M", 10, 0}));
        return Value::array(s);
    }
    int fields() const { return memo_ ? 5 : 4; }
    Value blank(int f) const {
        switch (f) {
        case kText: return Value(std::string(static_cast<std::size_t>(text_width_), ' '));
        case kNumber: return Value(0.0);
        case kDate: return Value(Date{});
        case kLogical: return Value(false);
        default: return Value(Memo{});
        }
    }

    // A value for field f, most often of its kind.
    Value value_for(int f) {
        unsigned char kind = in_.byte();
        if (kind >= 224) f = 1 + kind % 5;
        switch (f) {
        case kText: return Value(in_.bytes(in_.byte() % 48));
        case kNumber: {
            unsigned char shape = in_.byte();
            if (shape & 1) return Value(in_.number());
            return Value((static_cast<std::int8_t>(in_.byte()) * 257 + in_.byte()) / std::pow(10.0, shape % 5));
        }
        case kDate: {
            unsigned char y = in_.byte(), m = in_.byte(), d = in_.byte();
            return (y & 0x80) ? Value(Date{}) : Value(make_date(1 + y * 78, 1 + m % 12, 1 + d % 31));
        }
        case kLogical: return Value((in_.byte() & 1) != 0);
        default: {
            std::size_t n = in_.byte();
            // A long memo, over several blocks, of one repeated byte.
            if (n >= 240) return Value(Memo{std::string((n - 239) * 300, static_cast<char>(in_.byte()))});
            return Value(Memo{in_.bytes(n)});
        }
        }
    }

    // What a put that raised no error must read back: a text padded to the
    // width, a number to its decimals (when it fits), the very date or
    // logical, the very memo.
    void check_put(int f, const Value& put, const Value& got) const {
        if (put.type() != (f == kText ? 'C' : f == kNumber ? 'N' : f == kDate ? 'D' : f == kLogical ? 'L' : 'M'))
            return;
        switch (f) {
        case kText:
            if (put.text().size() <= static_cast<std::size_t>(text_width_)) {
                std::string padded = put.text();
                padded.resize(static_cast<std::size_t>(text_width_), ' ');
                if (!got.is_text() || got.text() != padded) __builtin_trap();
            }
            break;
        case kNumber: {
            int whole = number_width_ - (decimals_ ? decimals_ + 1 : 0) - 1;
            if (whole >= 1 && std::fabs(put.num()) < std::pow(10.0, whole) / 2) {
                double step = std::pow(10.0, -decimals_);
                if (std::fabs(got.num() - put.num()) > step / 2 * (1 + 1e-9) + 1e-9 * std::fabs(put.num()))
                    __builtin_trap();
            }
            break;
        }
        case kMemo:
            // A memo holding 1Ah, which ends a memo in its file, is refused.
            if (!got.is_memo() || got.text() != put.text()) __builtin_trap();
            break;
        default:
            if (!put.exactly_equals(got)) __builtin_trap();
        }
    }

    std::vector<Record> records;
    int text_width_, number_width_, decimals_;
    bool memo_;

private:
    Program& in_;
};

bool same(const Value& a, const Value& b) {
    if (a.type() != b.type()) return false;
    if (a.is_memo()) return a.text() == b.text();
    return a.exactly_equals(b);
}

// The order of index keys: texts byte by byte, numbers by value.
bool below(const Value& a, const Value& b) { return a.is_text() ? a.text() < b.text() : a.num() < b.num(); }

struct Index {
    std::string file;  // DOS name
    int field;         // kText or kNumber
};

class Run {
public:
    Run(const std::uint8_t* data, std::size_t size) : in_(data, size), model_(in_) {}

    void go() {
        raised = 0;
        table_ = dos::dos_path((folder_ / "T").string());
        DBCREATE(table_, model_.structure());
        if (raised || !__DBUSE(true, {}, table_, {}, false, false)) __builtin_trap();
        unsigned char first = in_.byte();
        if (first & 1) make_index(0, kText);
        if (first & 2) make_index(1, kNumber);
        for (int steps = 0; steps < 200 && !in_.done(); ++steps) step();
        DBCLOSEALL();
        check();
    }

private:
    void make_index(int slot, int field) {
        Index made{dos::dos_path((folder_ / (slot ? "I1" : "I0")).string()), field};
        int before = raised;
        DBCREATEINDEX(made.file, field == kText ? "NOM" : "NUM");
        if (raised != before) return;
        // INDEX ON leaves that index alone open; the others go out of date.
        open_ = {made};
    }

    void open_again(bool shared) {
        DBCLOSEAREA();
        if (!__DBUSE(true, {}, table_, {}, shared, false)) return;
        std::vector<Index> opened;
        for (const auto& i : open_) {
            int before = raised;
            __DBSETIND(i.file);
            if (raised == before) opened.push_back(i);
        }
        open_ = opened;
    }

    void step() {
        int before = raised;
        int record = RECNO();
        bool on_record = !DBEOF() && record >= 1 && record <= static_cast<int>(model_.records.size());
        switch (in_.byte() % 16) {
        case 0:
        case 1: {
            int count = LASTREC();
            DBAPPEND();
            if (raised == before && !NETERR()) {
                if (LASTREC() != count + 1 || RECNO() != count + 1) __builtin_trap();
                Record blank;
                for (int f = 1; f <= model_.fields(); ++f) blank.fields.push_back(model_.blank(f));
                model_.records.push_back(blank);
            }
            break;
        }
        case 2:
        case 3:
        case 4: {
            int f = 1 + in_.byte() % model_.fields();
            Value put = model_.value_for(f);
            FIELDPUT(f, put);
            if (raised == before && on_record) {
                Value got = FIELDGET(f);
                model_.check_put(f, put, got);
                model_.records[static_cast<std::size_t>(record - 1)].fields[static_cast<std::size_t>(f - 1)] = got;
            }
            break;
        }
        case 5: DBCOMMIT(); break;
        case 6: DBSKIP(static_cast<std::int8_t>(in_.byte()) % 5); break;
        case 7: DBGOTO(in_.byte() % (static_cast<int>(model_.records.size()) + 2)); break;
        case 8: {
            int f = 1 + in_.byte() % 2;
            DBSEEK(model_.value_for(f), (in_.byte() & 1) != 0);
            break;
        }
        case 9:
            DBDELETE();
            if (raised == before && on_record) model_.records[static_cast<std::size_t>(record - 1)].deleted = true;
            break;
        case 10:
            DBRECALL();
            if (raised == before && on_record) model_.records[static_cast<std::size_t>(record - 1)].deleted = false;
            break;
        case 11: (in_.byte() & 1) ? FLOCK() : RLOCK(); break;
        case 12: DBUNLOCK(); break;
        case 13: {
            unsigned char which = in_.byte();
            make_index(which & 1, (which & 2) ? kNumber : kText);
            break;
        }
        case 14: DBREINDEX(); break;
        default: open_again((in_.byte() & 1) != 0); break;
        }
    }

    void check() {
        raised = 0;
        if (!__DBUSE(true, {}, table_, {}, false, false) || raised) __builtin_trap();
        const int count = LASTREC();
        if (count != static_cast<int>(model_.records.size())) __builtin_trap();
        for (int r = 1; r <= count; ++r) {
            DBGOTO(r);
            const Record& m = model_.records[static_cast<std::size_t>(r - 1)];
            if (DELETED() != m.deleted) __builtin_trap();
            for (int f = 1; f <= model_.fields(); ++f)
                if (!same(FIELDGET(f), m.fields[static_cast<std::size_t>(f - 1)])) __builtin_trap();
        }
        for (const auto& index : open_) {
            __DBCLEARI();
            __DBSETIND(index.file);
            if (raised) __builtin_trap();
            std::set<int> seen;
            Value previous;
            for (DBGOTOP(); !DBEOF(); DBSKIP()) {
                Value key = FIELDGET(index.field);
                if (!previous.is_nil() && below(key, previous)) __builtin_trap();
                if (!seen.insert(RECNO()).second) __builtin_trap();
                previous = key;
            }
            if (static_cast<int>(seen.size()) != count) __builtin_trap();
            for (int r = 1; r <= count; ++r) {
                DBGOTO(r);
                Value key = FIELDGET(index.field);
                if (!DBSEEK(key) || !FIELDGET(index.field).exactly_equals(key)) __builtin_trap();
            }
            if (raised) __builtin_trap();
        }
        DBCLOSEALL();
    }

    test::TempFolder folder_{"gesterr_fuzz_write-"};
    Program in_;
    Model model_;
    std::string table_;
    // The indexes of the area, in order: those kept up to date, and checked.
    std::vector<Index> open_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Value gives_up = Value::block([](std::span<Value>) {
        ++raised;
        return Value(false);
    });
    ERRORBLOCK(gives_up);
    reset_settings();
    db::close_all();
    Run(data, size).go();
    db::close_all();
    return 0;
}
