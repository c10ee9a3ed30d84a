#include "platform/db/workarea.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/db/internal/area.h"
#include "platform/db/internal/dbf.h"
#include "platform/db/internal/field.h"
#include "platform/db/internal/memo.h"
#include "platform/db/internal/order.h"
#include "platform/dos/dos.h"
#include "platform/rt/ending.h"
#include "platform/rt/error.h"
#include "platform/rt/settings.h"
#include "platform/rt/text.h"

namespace gesterr {

using namespace db::area;

// ---- opening and closing ---------------------------------------------------

bool __DBUSE(bool new_area, const Value& driver, std::string_view file, const Value& alias,
             const Value& shared, bool read_only) {
    const char* op = "__DBUSE";
    ending::poll();
    g_neterr = false;
    if (!driver_ok(driver, op)) return false;
    if (new_area) {
        int n = lowest_free();
        if (n == 0) {
            fail(EG_LIMIT, EDB_OPEN, op);
            return false;
        }
        g_selected = n;
    }
    Area& a = current();
    close(a);
    std::string name = alias.is_text() ? upper(alias.text()) : upper(base_name(file));
    if (int other = area_of(name); other != 0) {
        fail(EG_OPEN, EDB_WRITE, op, name);
        return false;
    }
    db::Access access{read_only, shared.is_logical() ? shared.logical()
                                                     : !SET(_SET_EXCLUSIVE).logical()};
    std::string dbf_name = with_extension(file, ".DBF");
    Area fresh;
    ErrorRef error;
    for (;;) {
        try {
            std::string host = host_of(dbf_name, EDB_OPEN);
            fresh.file = dos::dos_path(host);
            fresh.table = db::Table::open(host, access);
            if (fresh.table->has_memo())
                fresh.memo = db::MemoFile::open(host_of(memo_name(dbf_name), EDB_OPEN), read_only,
                                                access.shared);
            break;
        } catch (const db::Failure& f) {
            fresh.table.reset();
            if (f.dos_error == dos::kSharingViolation) g_neterr = true;
            if (!retry_open(error, f, op)) return false;
        }
    }
    a = std::move(fresh);
    a.alias = name;
    Area& opened = current();
    guarded(op, opened, [&] { go_top(opened); });
    return true;
}

void DBCLOSEAREA() { close(current()); }

void DBCLOSEALL() {
    for (auto& a : g_areas) close(a);
    g_selected = 1;
}

// ---- selection -------------------------------------------------------------

int SELECT() { return g_selected; }
int SELECT(std::string_view alias) { return area_of(alias); }

void DBSELECTAREA(int n) {
    if (n == 0) n = lowest_free();
    if (n >= 1 && n <= kAreas) g_selected = n;
}

void DBSELECTAREA(std::string_view alias) {
    int n = area_of(alias);
    if (n == 0) {
        auto e = make_error(EG_NOALIAS, EDB_NOALIAS, upper(alias));
        e->SUBSYSTEM = "BASE";
        raise(e);
        return;
    }
    g_selected = n;
}

namespace db {

AreaScope::AreaScope(int area) : saved_(g_selected) {
    g_selected = area >= 1 && area <= kAreas ? area : 0;
}

AreaScope::AreaScope(std::string_view alias) : saved_(g_selected) {
    int n = area_of(alias);
    if (n == 0) {
        // Raised before the selection changes: an error block that leaves by
        // BREAK unwinds through here without the destructor that restores it.
        auto e = make_error(EG_NOALIAS, EDB_NOALIAS, upper(alias));
        e->SUBSYSTEM = "BASE";
        raise(e);
    }
    g_selected = n;
}

AreaScope::~AreaScope() { g_selected = saved_; }

void close_all() {
    DBCLOSEALL();
    g_neterr = false;
}

std::vector<std::string> close_all_at_exit() {
    std::vector<std::string> failures;
    // The errors of the closes are gathered, not raised: the program is
    // ending, and its error block must not run again.
    Value before = ERRORBLOCK(Value::block([&failures](std::span<Value> args) -> Value {
        ErrorRef e = as_error(args[0]);
        std::string line = (e->FILENAME.empty() ? e->OPERATION : e->FILENAME) + ": " + e->DESCRIPTIO;
        if (e->OSCODE != 0) line += ", DOS error " + std::to_string(static_cast<int>(e->OSCODE));
        failures.push_back(std::move(line));
        return false;
    }));
    DBCLOSEALL();
    ERRORBLOCK(before);
    return failures;
}

}  // namespace db

// ---- queries ---------------------------------------------------------------

std::string ALIAS(int area) {
    if (area == 0) return current().alias;
    if (area < 1 || area > kAreas) return "";
    return g_areas[static_cast<std::size_t>(area)].alias;
}

Date LUPDATE() {
    Area& a = current();
    return a.used() ? make_date(a.table->year(), a.table->month(), a.table->day()) : Date{};
}

int RECNO() {
    const Area& a = current();
    return a.used() ? static_cast<int>(a.recno) : 0;
}
int LASTREC() { return current().used() ? static_cast<int>(current().records()) : 0; }
int RECSIZE() { return current().used() ? current().table->record_length() : 0; }
int FCOUNT() { return current().used() ? static_cast<int>(current().table->fields().size()) : 0; }

std::string FIELDNAME(int n) {
    if (n < 1 || n > FCOUNT()) return "";
    return current().table->fields()[static_cast<std::size_t>(n - 1)].name;
}

int FIELDPOS(std::string_view name) {
    std::string wanted = upper(name);
    for (int n = 1; n <= FCOUNT(); ++n)
        if (FIELDNAME(n) == wanted) return n;
    return 0;
}

Value DBSTRUCT() {
    Array rows;
    if (current().used())
        for (const auto& f : current().table->fields())
            rows.push_back(Value::array({f.name, std::string(1, f.type), f.len, f.dec}));
    return Value::array(std::move(rows));
}

bool DBEOF() {
    const Area& a = current();
    return a.used() && a.eof;
}
bool BOF() { return current().used() && current().bof; }
bool DELETED() { return current().used() && current().rec[0] == '*'; }
bool FOUND() { return current().used() && current().found; }
bool NETERR() { return g_neterr; }
bool NETERR(bool flag) {
    bool was = g_neterr;
    g_neterr = flag;
    return was;
}

// ---- movement --------------------------------------------------------------

void DBGOTOP() {
    move("DBGOTOP", go_top);
}

void DBGOBOTTOM() {
    move("DBGOBOTTOM", go_bottom);
}

void DBGOTO(int recno) {
    move("DBGOTO", [recno](Area& a) {
        load(a, recno > 0 ? static_cast<std::uint32_t>(recno) : 0);
        a.bof = false;
    });
}

// The step of a scan in record order with no edit, order, filter or
// relation to attend to: the next record, when the table gives it without a
// system call (from the block last read, or a shared table's map within the
// count it knows) and it is to be shown. False, having moved nothing, in any
// other case.
bool step_in_block(Area& a) {
    if (!a.used() || a.dirty || a.order || a.filter.is_block() || !a.relations.empty()) return false;
    const char* next = a.table->known_record(a.recno + 1);
    if (!next || (next[0] == '*' && setting(_SET_DELETED).logical())) return false;
    a.rec = next;
    ++a.recno;
    a.bof = a.found = false;
    return true;
}

// Any other skip of the selected area; kept out of DBSKIP, so that the step
// of a scan does not pay for this one's register saves.
[[gnu::noinline]] void skip_selected(int n) {
    move("DBSKIP", [n](Area& a) { skip(a, n); });
}

void DBSKIP(int n) {
    ending::poll();
    if (n == 1 && step_in_block(current())) return;
    skip_selected(n);
}

bool DBSEEK(const Value& key, const Value& soft) {
    Area* a = used_or_fail("DBSEEK");
    if (!a) return false;
    if (a->order == 0) {
        fail(EG_NOORDER, EDB_NOORDER, "DBSEEK");
        return false;
    }
    flush(*a);
    bool found = false;
    guarded("DBSEEK", *a, [&] {
        IndexHolds holds(*a, false);
        if (a->table->shared()) a->table->refresh();
        found = seek(*a, key, soft.is_logical() ? soft.logical() : SET(_SET_SOFTSEEK).logical());
    });
    relate(*a);
    return found;
}

// ---- fields ----------------------------------------------------------------

Value FIELDGET(int n) {
    Area& a = current();
    if (!a.used() || n < 1 || static_cast<std::size_t>(n) > a.table->fields().size()) return {};
    const auto& f = a.table->fields()[static_cast<std::size_t>(n - 1)];
    if (f.type != 'M') return db::decode(f, a.rec + f.offset);
    std::uint32_t block = db::memo_block(a.rec + f.offset, f.len);
    if (block == 0) return Memo{};
    try {
        return Memo{a.memo->read(block)};
    } catch (const db::Failure& f) {
        raise_failure(f, "FIELDGET");
    }
    return Memo{};
}

void FIELDPUT(int n, const Value& v) {
    const char* op = "FIELDPUT";
    Area* a = writable_or_fail(op);
    if (!a) return;
    if (n < 1 || n > FCOUNT()) {
        fail(EG_ARG, EDB_FIELDNUMBER, op);
        return;
    }
    if (a->phantom() || !locked_or_fail(*a, op)) return;
    const auto& f = a->table->fields()[static_cast<std::size_t>(n - 1)];
    const Value& value = v.deref();
    if (f.type == 'M') {
        // The byte 1Ah ends a memo in its file: a text holding it would read
        // back cut short, and is refused whole.
        if ((!value.is_text() && !value.is_memo()) || value.text().find('\x1A') != std::string::npos) {
            fail(EG_DATATYPE, EDB_DATATYPE, op);
            return;
        }
        std::uint32_t block = 0;
        if (!value.text().empty()) {
            try {
                block = a->memo->append(value.text());
            } catch (const db::Failure& f) {
                raise_failure(f, op);
                return;
            }
        }
        if (!begin_edit(*a)) return;
        db::encode_memo_block(block, a->buffer.data() + f.offset, f.len);
        return;
    }
    std::vector<char> bytes(static_cast<std::size_t>(f.len));
    if (db::Refusal r = db::encode(f, value, bytes.data()); r != db::stored) {
        bool wide = r == db::too_wide;
        fail(wide ? EG_DATAWIDTH : EG_DATATYPE, wide ? EDB_DATAWIDTH : EDB_DATATYPE, op);
        return;
    }
    if (!begin_edit(*a)) return;
    std::memcpy(a->buffer.data() + f.offset, bytes.data(), bytes.size());
}

void DBAPPEND() {
    const char* op = "DBAPPEND";
    Area* a = writable_or_fail(op);
    if (!a) return;
    flush(*a);
    g_neterr = false;
    std::uint32_t n = 0;
    std::vector<std::string> keys;
    try {
        // A shared table appends under its append lock, after the records
        // that other processes added, and keeps the new record's lock.
        std::optional<AppendLock> append;
        if (!exclusive(*a)) {
            unlock_all(*a);
            append.emplace(*a->table);
            if (*append) a->table->refresh();
            if (!*append || !lock_record(*a, a->table->record_count() + 1)) {
                g_neterr = true;
                return;
            }
        }
        n = a->table->record_count() + 1;
        a->buffer.assign(static_cast<std::size_t>(a->table->record_length()), ' ');
        // A shared table, whose indexes other processes read and update
        // between this process's operations, writes the blank record and
        // puts its keys in at once; another writes the record when it is
        // flushed.
        if (a->table->shared()) {
            IndexHolds holds(*a, true);
            for (auto& o : a->orders) keys.push_back(key_of(*a, *o, a->buffer.data()));
            marking_indexes(*a, [&] {
                for (auto& o : a->orders) o->index().begin_update();
                a->table->write(n, a->buffer.data());
                for (std::size_t i = 0; i < a->orders.size(); ++i) a->orders[i]->index().insert(keys[i], n);
                for (auto& o : a->orders) o->index().finish_update();
            });
        }
    } catch (const db::Failure& f) {
        raise_failure(f, op);
        return;
    } catch (const db::ExprError& e) {
        fail(e.gencode, EDB_CREATE, op, a->file);
        return;
    }
    a->changed = true;
    a->recno = n;
    a->rec = a->buffer.data();
    a->dirty = true;
    a->appended = !a->table->shared();
    a->old_keys = std::move(keys);
    a->eof = a->bof = a->found = false;
}

void DBDELETE() { mark_deleted("DBDELETE", '*'); }
void DBRECALL() { mark_deleted("DBRECALL", ' '); }

bool RLOCK() {
    Area* a = used_or_fail("RLOCK");
    if (!a) return false;
    flush(*a);
    unlock_all(*a);
    if (!lock_record(*a, a->recno)) return false;
    read_again(*a, "RLOCK");
    return true;
}

bool DBRLOCK(int recno) {
    Area* a = used_or_fail("DBRLOCK");
    if (!a) return false;
    std::uint32_t n = recno > 0 ? static_cast<std::uint32_t>(recno) : a->recno;
    if (n == a->recno) flush(*a);
    if (!lock_record(*a, n)) return false;
    if (n == a->recno) read_again(*a, "DBRLOCK");
    return true;
}

bool FLOCK() {
    Area* a = used_or_fail("FLOCK");
    if (!a) return false;
    flush(*a);
    unlock_all(*a);
    if (exclusive(*a)) return true;
    a->file_locked = a->table->lock_file();
    if (a->file_locked) read_again(*a, "FLOCK");
    return a->file_locked;
}

void DBUNLOCK() {
    Area& a = current();
    if (!a.used()) return;
    flush(a);
    unlock_all(a);
}

void DBCOMMIT() {
    if (Area* a = used_or_fail("DBCOMMIT")) commit(*a, "DBCOMMIT");
}

void DBCREATE(std::string_view file, const Value& structure, const Value& driver) {
    const char* op = "DBCREATE";
    if (!driver_ok(driver, op)) return;
    std::vector<db::Field> fields;
    bool memo = false;
    int record_length = 1;
    for (std::size_t i = 1; i <= LEN(structure); ++i) {
        Value row = structure.at(i);
        db::Field f;
        f.name = upper(row.at(1).text());
        f.type = static_cast<char>(upper(row.at(2).text()).substr(0, 1).c_str()[0]);
        f.len = static_cast<int>(row.at(3).num());
        f.dec = static_cast<int>(row.at(4).num());
        if (f.type == 'D') f.len = 8;
        if (f.type == 'L') f.len = 1;
        if (f.type == 'M') f.len = 10;
        if (f.type != 'N') f.dec = 0;
        bool duplicate = std::any_of(fields.begin(), fields.end(),
                                     [&](const db::Field& g) { return g.name == f.name; });
        if (!db::check_field(f).empty() || duplicate || (f.type == 'C' && f.len > 254)) {
            fail(EG_ARG, EDB_STRUCTURE, op);
            return;
        }
        record_length += f.len;
        memo = memo || f.type == 'M';
        fields.push_back(std::move(f));
    }
    if (fields.empty() || record_length > 65535) {
        fail(EG_ARG, EDB_STRUCTURE, op);
        return;
    }
    std::string dbf_name = with_extension(file, ".DBF");
    int y, m, d;
    today(&y, &m, &d);
    try {
        db::Table::create(host_of(dbf_name, EDB_CREATE), fields, y, m, d);
        if (memo) db::MemoFile::create(host_of(memo_name(dbf_name), EDB_CREATE));
    } catch (const db::Failure& f) {
        raise_failure(f, op);
    }
}

// ---- indexes ---------------------------------------------------------------

void __DBSETIND(std::string_view file) {
    const char* op = "__DBSETIND";
    Area* a = used_or_fail(op);
    if (!a) return;
    flush(*a);
    std::string name = with_extension(file, ".NTX");
    ErrorRef error;
    for (;;) {
        try {
            a->orders.push_back(db::Order::open(host_of(name, EDB_OPEN), !a->table->read_only(),
                                                a->table->shared(), db::fields_of(*a->table, a->alias)));
            break;
        } catch (const db::Failure& f) {
            if (!retry_open(error, f, op)) return;
        }
    }
    if (a->orders.size() == 1) {
        a->order = 1;
        move(op, go_top);
    }
}

void __DBCLEARI() {
    Area& a = current();
    if (!a.used()) return;
    flush(a);
    a.orders.clear();
    a.order = 0;
}

int INDEXORD() { return current().used() ? current().order : 0; }

void DBSETORDER(int n) {
    Area& a = current();
    if (!a.used() || n < 0 || n > static_cast<int>(a.orders.size())) return;
    flush(a);
    a.order = n;
}

std::string INDEXEXT() { return ".NTX"; }

std::string INDEXKEY(int k) {
    Area& a = current();
    if (!a.used()) return "";
    if (k == 0) k = a.order;
    if (k < 1 || k > static_cast<int>(a.orders.size())) return "";
    return a.orders[static_cast<std::size_t>(k - 1)]->text();
}

namespace {

// INDEX ON and the rebuild, on a shared table, hold the table's file lock
// (every record lock and the append lock) while they read the records, so
// that no record changes under the scan, and write each index under its
// write hold (Ntx::create). The area's own record locks are given back
// first, as FLOCK does; a file lock it held is kept.
class BuildLock {
public:
    explicit BuildLock(Area& a) : a_(a), taken_(a.table->shared() && !a.file_locked) {
        if (!a.table->shared()) return;
        if (taken_) {
            unlock_all(a);
            a.table->lock_file_waiting(EDB_CREATE);
        }
        a.table->refresh();
    }
    ~BuildLock() {
        if (taken_) a_.table->unlock_file();
    }
    BuildLock(const BuildLock&) = delete;
    BuildLock& operator=(const BuildLock&) = delete;

private:
    Area& a_;
    bool taken_;
};

// Writes the index `host` of every record of the area on `key`. The scan
// reuses the table's record blocks, where the current record may lie: it is
// copied first, so that it stays readable however the scan ends, an error
// block that leaves by BREAK included. Throws what Order::create throws.
std::unique_ptr<db::Order> build(Area& a, const std::string& host, std::string_view key, bool unique) {
    hold_record(a);
    const char* rec = nullptr;
    return db::Order::create(host, key, unique, db::fields_of(*a.table, a.alias), db::reader_of(*a.table, &rec), a.table->record_count(),
                             [&](std::uint32_t n) { rec = a.table->record(n); }, a.table->shared());
}

}  // namespace

void DBCREATEINDEX(std::string_view file, std::string_view key, bool unique) {
    const char* op = "DBCREATEINDEX";
    Area* a = used_or_fail(op);
    if (!a) return;
    flush(*a);
    std::string host;
    std::unique_ptr<db::Order> order;
    // The new index is the area's only order: the others are closed first,
    // so that an index written over one of them is not kept out by it.
    a->orders.clear();
    a->order = 0;
    try {
        host = host_of(with_extension(file, ".NTX"), EDB_CREATE);
        BuildLock lock(*a);
        order = build(*a, host, key, unique);
    } catch (const db::ExprError& e) {
        fail(e.gencode, EDB_CREATE, op, dos::dos_path(host));
        return;
    } catch (const db::Failure& f) {
        raise_failure(f, op);
        load_phantom(*a);
        return;
    }
    a->orders.clear();
    a->orders.push_back(std::move(order));
    a->order = 1;
    move(op, go_top);
}

void DBREINDEX() {
    const char* op = "DBREINDEX";
    Area* a = writable_or_fail(op);
    if (!a) return;
    flush(*a);
    // Each index is closed before it is written anew in its place (its open
    // would keep the new one out); one that cannot be rebuilt stays closed.
    struct Rebuilt {
        std::string host, key;
        bool unique;
    };
    std::vector<Rebuilt> indexes;
    for (auto& order : a->orders) indexes.push_back({order->index().host_path(), order->text(), order->index().unique()});
    const int controlling = a->order;
    a->orders.clear();
    a->order = 0;
    try {
        BuildLock lock(*a);
        for (const Rebuilt& index : indexes) {
            a->orders.push_back(build(*a, index.host, index.key, index.unique));
            if (static_cast<int>(a->orders.size()) == controlling) a->order = controlling;
        }
    } catch (const db::ExprError& e) {
        fail(e.gencode, EDB_CREATE, op, a->file);
        return;
    } catch (const db::Failure& f) {
        raise_failure(f, op);
        load_phantom(*a);
        return;
    }
    move(op, go_top);
}

// ---- filter and relations --------------------------------------------------

void __DBSETFIL(const Value& block, std::string_view text) {
    Area* a = used_or_fail("__DBSETFIL");
    if (!a) return;
    a->filter = block;
    a->filter_text = std::string(text);
}

void DBCLEARFILTER() {
    Area& a = current();
    a.filter = Value();
    a.filter_text.clear();
}

std::string DBFILTER() { return current().filter_text; }

void __DBSETREL(const Value& child, const Value& key, std::string_view text) {
    const char* op = "__DBSETREL";
    Area* a = used_or_fail(op);
    if (!a) return;
    int n = child.is_number() ? static_cast<int>(child.num()) : area_of(child.text());
    if (n < 1 || n > kAreas || !g_areas[static_cast<std::size_t>(n)].used()) {
        auto e = make_error(EG_NOALIAS, EDB_NOALIAS, upper(child.text()));
        e->SUBSYSTEM = "BASE";
        raise(e);
        return;
    }
    // A relation back into one of this area's parents would move the areas
    // in a circle for ever.
    if (reaches(n, g_selected)) {
        fail(EG_ARG, EDB_RELATION, op);
        return;
    }
    a->relations.push_back(Relation{n, key, std::string(text)});
    ++g_relations;
    follow(*a, Relation(a->relations.back()));
}

void __DBCLEARR() {
    g_relations -= current().relations.size();
    current().relations.clear();
}

std::string DBRELATION(int n) {
    const auto& r = current().relations;
    return n >= 1 && n <= static_cast<int>(r.size()) ? r[static_cast<std::size_t>(n - 1)].text : "";
}

int DBRSELECT(int n) {
    const auto& r = current().relations;
    return n >= 1 && n <= static_cast<int>(r.size()) ? r[static_cast<std::size_t>(n - 1)].child : 0;
}

}  // namespace gesterr
