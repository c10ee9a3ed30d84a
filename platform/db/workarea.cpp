#include "platform/db/workarea.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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
namespace {

using namespace db::subcodes;

constexpr int kAreas = 250;
constexpr const char* kDriver = "DBFNTX";

struct Relation {
    int child = 0;
    Value key;
    std::string text;
};

// The state of a work area:
// - table null: the area is unused and every other field has its default.
// - memo is set exactly when the table has memo fields.
// - recno is 1 to the record count for a record, the count + 1 for the
//   phantom record; eof is true exactly on the phantom record, where rec
//   points to blanks in buffer.
// - rec points into the table's last block, its copy of a mapped record, or
//   buffer; always into buffer when dirty (the edited record), the record
//   recno then existing in the table unless appended.
// - appended implies dirty and not shared: the record is new, recno one
//   past the table's count, written once, whole, with its keys when it is
//   flushed. (A shared table's append writes the blank record and puts its
//   keys in at once: no index stays marked between operations, when other
//   processes use it.)
// - dirty and not appended: old_keys holds one key per order, the record's
//   keys as the indexes hold them.
// - order is 0 (natural order) or 1 to orders.size().
// - changed: the header's date is to be written at the commit.
// - locked lists the records whose host lock the area holds, file_locked the
//   whole file's; both empty unless shared, and never both.
struct Area {
    std::unique_ptr<db::Table> table;
    std::unique_ptr<db::MemoFile> memo;
    std::string alias;
    std::string file;  // full DOS name, for error objects
    std::uint32_t recno = 0;
    bool eof = false, bof = false, found = false;
    // The current record's bytes: the table's last block or its copy of a
    // mapped record, or `buffer` for the phantom record and a record being
    // edited.
    const char* rec = nullptr;
    std::vector<char> buffer;
    bool dirty = false;     // buffer holds edits not yet written
    bool appended = false;  // the buffered record is new: no old keys
    bool changed = false;   // the header needs a new date
    std::vector<std::string> old_keys;  // keys of the record before its edits
    std::vector<std::unique_ptr<db::Order>> orders;
    int order = 0;
    Value filter;
    std::string filter_text;
    std::vector<Relation> relations;
    bool file_locked = false;
    std::vector<std::uint32_t> locked;

    bool used() const { return table != nullptr; }
    std::uint32_t records() const { return table->record_count() + (appended ? 1 : 0); }
    bool phantom() const { return recno > records(); }
};

// Area 0 is never used: it is what a query sees after a missing alias. A
// plain global, with no first-use check at each access: nothing uses the
// work areas before main.
std::array<Area, kAreas + 1> g_areas;
int g_selected = 1;
bool g_neterr = false;
// The relations of every area, counted so that closing an area looks for
// relations into it only when there are some.
std::size_t g_relations = 0;

Area& current() { return g_areas[static_cast<std::size_t>(g_selected)]; }

std::string upper(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// ---- errors ----------------------------------------------------------------

ErrorRef make_error(int gencode, int subcode, std::string_view operation, std::string filename = "",
                    int oscode = 0) {
    auto e = std::make_shared<ErrorObject>();
    e->GENCODE = gencode;
    e->SUBCODE = subcode;
    e->SUBSYSTEM = kDriver;
    e->DESCRIPTIO = default_description(gencode);
    e->OPERATION = std::string(operation);
    e->FILENAME = std::move(filename);
    e->OSCODE = oscode;
    return e;
}

// An error the operation cannot retry: the block is told and the operation
// gives up.
void fail(int gencode, int subcode, std::string_view operation, std::string filename = "",
          int oscode = 0) {
    auto e = make_error(gencode, subcode, operation, std::move(filename), oscode);
    e->CANDEFAULT = true;
    raise(e);
}

// Open and corruption errors of a file being opened: true when the error
// block asks for another try. The same error object serves every try, so
// that its TRIES counts them.
bool retry_open(ErrorRef& e, const db::Failure& f, std::string_view operation) {
    ErrorRef now = f.subcode == EDB_CORRUPTION
                       ? make_error(EG_CORRUPTION, EDB_CORRUPTION, operation, f.file)
                       : make_error(EG_OPEN, EDB_OPEN, operation, f.file, f.dos_error);
    now->CANRETRY = true;
    now->CANDEFAULT = true;
    if (e) now->TRIES = e->TRIES;
    if (!e) e = now;
    else *e = *now;
    return raise_retry(e);
}

// A failure of the table, memo or index code as the run-time error of what
// failed, on the file it failed on: the operation gives up.
void raise_failure(const db::Failure& f, std::string_view operation) {
    int gencode = f.subcode == EDB_OPEN     ? EG_OPEN
                  : f.subcode == EDB_CREATE ? EG_CREATE
                  : f.subcode == EDB_READ   ? EG_READ
                  : f.subcode == EDB_WRITE  ? EG_WRITE
                                            : EG_CORRUPTION;
    auto e = make_error(gencode, f.subcode, operation, f.file, f.dos_error);
    if (f.rebuild) e->DESCRIPTIO += ": the index must be rebuilt";
    e->CANDEFAULT = true;
    raise(e);
}

// Runs an index operation; a damaged or unreadable index leaves the area on
// its phantom record and raises the error.
template <typename F>
bool guarded(std::string_view operation, Area& a, F&& body);

// ---- names -----------------------------------------------------------------

// The name with `ext` added when its last component has no extension.
std::string with_extension(std::string_view name, std::string_view ext) {
    auto slash = name.find_last_of("\\/:");
    auto base = slash == std::string_view::npos ? name : name.substr(slash + 1);
    std::string out(name);
    if (base.find('.') == std::string_view::npos) out += ext;
    return out;
}

// The memo file's name: the table's name with the extension ".DBT".
std::string memo_name(const std::string& table_name) {
    auto dot = table_name.rfind('.');
    auto slash = table_name.find_last_of("\\/:");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return table_name + ".DBT";
    return table_name.substr(0, dot) + ".DBT";
}

std::string base_name(std::string_view name) {
    auto slash = name.find_last_of("\\/:");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    return std::string(name.substr(0, name.find('.')));
}

// The host path of a DOS name. Throws `subcode` (the open's or the
// create's) with the DOS error when the name cannot be mapped.
std::string host_of(std::string_view dos_name, int subcode) {
    int err = 0;
    std::string host = dos::host_path(dos_name, &err);
    if (host.empty() || err != 0) throw db::Failure{subcode, err ? err : 3, std::string(dos_name), ""};
    return host;
}

// ---- records ---------------------------------------------------------------

void today(int* y, int* m, int* d) { split_date(DATE(), *y, *m, *d); }

db::FieldLookup lookup_for(const Area& a) {
    return [&a](std::string_view alias, std::string_view name) -> std::optional<db::KeyField> {
        if (!alias.empty() && upper(alias) != a.alias) return std::nullopt;
        const auto& fields = a.table->fields();
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].name == upper(name))
                return db::KeyField{static_cast<int>(i), fields[i].type, fields[i].len, fields[i].dec};
        return std::nullopt;
    };
}

// Reads the fields of the record that *rec points to.
db::FieldReader reader_for(const Area& a, const char* const* rec) {
    return [&a, rec](int id) {
        const auto& f = a.table->fields()[static_cast<std::size_t>(id)];
        return db::decode(f, *rec + f.offset);
    };
}

std::string key_of(const Area& a, const db::Order& o, const char* rec) {
    return o.key_of(reader_for(a, &rec));
}

void load_phantom(Area& a) {
    a.recno = a.table->record_count() + 1;
    a.buffer.assign(static_cast<std::size_t>(a.table->record_length()), ' ');
    a.rec = a.buffer.data();
    a.eof = true;
}

// Makes record n current (the phantom record when out of range). A record
// that cannot be read throws its Failure to the operation's guard, which
// puts the area on the phantom record and raises the error.
void load(Area& a, std::uint32_t n) {
    if (n < 1 || n > a.table->record_count()) {
        load_phantom(a);
        return;
    }
    a.rec = a.table->record(n);
    a.recno = n;
    a.eof = false;
}

// Runs writes that go with an update of the area's indexes: when one
// fails, every index marked as being updated stays so (damaged when it is
// opened again) and refuses further use.
template <typename F>
void marking_indexes(Area& a, F&& writes) {
    try {
        writes();
    } catch (...) {
        for (auto& o : a.orders) o->index().abandon_update();
        throw;
    }
}

// The locks of a shared area's indexes while an operation reads them (read
// holds) or updates them (write holds); nothing on a table not shared.
class IndexHolds {
public:
    IndexHolds(Area& a, bool writing) {
        if (!a.table->shared()) return;
        for (auto& o : a.orders) {
            o->index().hold(writing);
            held_.push_back(&o->index());
        }
    }
    ~IndexHolds() {
        for (db::Ntx* ix : held_) ix->let_go();
    }
    IndexHolds(const IndexHolds&) = delete;
    IndexHolds& operator=(const IndexHolds&) = delete;

private:
    std::vector<db::Ntx*> held_;
};

// Writes the edited record and updates every index whose key it changed.
// Those indexes are marked as being updated before the record is written
// and made whole once their keys are, so a failure at any point leaves each
// index matching the table or reported as damaged.
void flush(Area& a) {
    if (!a.dirty) return;
    a.dirty = false;
    a.changed = true;
    bool appended = std::exchange(a.appended, false);
    guarded("DBCOMMIT", a, [&] {
        IndexHolds holds(a, true);
        std::vector<std::size_t> changed;
        std::vector<std::string> keys;
        for (std::size_t i = 0; i < a.orders.size(); ++i) {
            keys.push_back(key_of(a, *a.orders[i], a.buffer.data()));
            if (appended || keys[i] != a.old_keys[i]) changed.push_back(i);
        }
        marking_indexes(a, [&] {
            for (std::size_t i : changed) a.orders[i]->index().begin_update();
            a.table->write(a.recno, a.buffer.data());
            for (std::size_t i : changed) {
                db::Ntx& ix = a.orders[i]->index();
                // An old key that is not there means the index no longer
                // matches the table: it stays marked, to be rebuilt.
                if (!appended && !ix.remove(a.old_keys[i], a.recno)) {
                    ix.abandon_update();
                    ix.refuse();
                }
                ix.insert(keys[i], a.recno);
            }
            for (std::size_t i : changed) a.orders[i]->index().finish_update();
        });
    });
}

// Copies the current record into the area's buffer, unless it is there
// already, so that it no longer depends on the table's record blocks.
void hold_record(Area& a) {
    if (a.rec == a.buffer.data()) return;
    a.buffer.assign(a.rec, a.rec + a.table->record_length());
    a.rec = a.buffer.data();
}

// Makes the current record editable: copies it into the buffer and keeps its
// keys for the index updates. False when a key could not be computed.
bool begin_edit(Area& a) {
    if (a.dirty) return true;
    std::vector<std::string> keys;
    if (!guarded("FIELDPUT", a, [&] {
            for (auto& o : a.orders) keys.push_back(key_of(a, *o, a.rec));
        }))
        return false;
    hold_record(a);
    a.old_keys = std::move(keys);
    a.dirty = true;
    return true;
}

// Writes the edited record, then the header's date when the table changed
// (each new record's count is written with it).
void commit(Area& a, std::string_view operation) {
    flush(a);
    if (!a.changed || a.table->read_only()) return;
    a.changed = false;
    int y, m, d;
    today(&y, &m, &d);
    try {
        for (auto& o : a.orders) o->index().commit();
        a.table->write_header(y, m, d);
    } catch (const db::Failure& f) {
        raise_failure(f, operation);
    }
}

// ---- locks -----------------------------------------------------------------

// True when no other process can change the table under this area: opened
// exclusively, or read-only (where nothing is written).
bool exclusive(const Area& a) { return !a.table->shared() || a.table->read_only(); }

bool holds_lock(const Area& a, std::uint32_t n) {
    return exclusive(a) || a.file_locked || std::find(a.locked.begin(), a.locked.end(), n) != a.locked.end();
}

bool lock_record(Area& a, std::uint32_t n) {
    if (holds_lock(a, n)) return true;
    if (!a.table->lock_record(n)) return false;
    a.locked.push_back(n);
    return true;
}

// After a lock of a shared table is granted: the current record as another
// process may have committed it since it was read, fields and memo pointers
// (the count read anew first), so that an edit and its old keys start from
// it.
void read_again(Area& a, std::string_view operation) {
    if (exclusive(a)) return;
    guarded(operation, a, [&] {
        bool phantom = a.eof;
        a.table->refresh();
        if (phantom) load_phantom(a);
        else load(a, a.recno);
    });
}

void unlock_all(Area& a) {
    for (std::uint32_t n : a.locked) a.table->unlock_record(n);
    a.locked.clear();
    if (a.file_locked) a.table->unlock_file();
    a.file_locked = false;
}

// True when the current record may be changed; otherwise raises "Lock
// required".
bool locked_or_fail(const Area& a, std::string_view operation) {
    if (holds_lock(a, a.recno)) return true;
    fail(EG_UNLOCKED, EDB_UNLOCKED, operation, a.file);
    return false;
}

// The append lock (record 0) of a shared table for the life of the object:
// it keeps the record count still between its reading and the new record.
class AppendLock {
public:
    explicit AppendLock(const db::Table& t) : table_(t), held_(t.lock_record(0)) {}
    ~AppendLock() {
        if (held_) table_.unlock_record(0);
    }
    AppendLock(const AppendLock&) = delete;
    AppendLock& operator=(const AppendLock&) = delete;
    explicit operator bool() const { return held_; }

private:
    const db::Table& table_;
    bool held_;
};

void close(Area& a) {
    if (!a.used()) return;
    commit(a, "DBCLOSEAREA");
    int number = static_cast<int>(&a - g_areas.data());
    if (g_relations > 0)
        for (auto& other : g_areas)
            g_relations -= std::erase_if(other.relations, [number](const Relation& r) { return r.child == number; });
    g_relations -= a.relations.size();
    a = Area{};
}

// ---- movement --------------------------------------------------------------

bool visible(Area& a) {
    if (a.phantom()) return true;
    if (a.rec[0] == '*' && setting(_SET_DELETED).logical()) return false;
    return !a.filter.is_block() || a.filter().logical();
}

// Steps of the controlling order, or of record numbers in natural order;
// each lands on a record or on the phantom record. The index's own position
// is brought back to the current record first, since GOTO and edits move
// the area without it.
db::Ntx* index_of(Area& a) { return a.order ? &a.orders[a.order - 1]->index() : nullptr; }

void sync(Area& a, db::Ntx& ix) {
    if (!ix.eof() && ix.recno() == a.recno) return;
    std::string key = key_of(a, *a.orders[a.order - 1], a.rec);
    if (!ix.find(key, a.recno)) ix.seek(key);
}

void raw_first(Area& a) {
    if (auto* ix = index_of(a)) return load(a, ix->first() ? ix->recno() : 0);
    load(a, 1);
}

void raw_last(Area& a) {
    if (auto* ix = index_of(a)) return load(a, ix->last() ? ix->recno() : 0);
    load(a, a.table->record_count());
}

void raw_next(Area& a) {
    if (a.phantom()) return;
    if (auto* ix = index_of(a)) {
        sync(a, *ix);
        load(a, ix->next() ? ix->recno() : 0);
        a.table->read_ahead(ix->recno_after());
        return;
    }
    load(a, a.recno + 1);
}

// False when there is no record before the current one (position kept).
bool raw_prev(Area& a) {
    if (a.phantom()) {
        raw_last(a);
        return a.table->record_count() > 0;
    }
    if (auto* ix = index_of(a)) {
        sync(a, *ix);
        if (!ix->prev()) return false;
        load(a, ix->recno());
        return true;
    }
    if (a.recno <= 1) return false;
    load(a, a.recno - 1);
    return true;
}

void skip_forward_to_visible(Area& a) {
    while (!a.phantom() && !visible(a)) raw_next(a);
}

void relate(Area& a);

void go_top(Area& a) {
    raw_first(a);
    skip_forward_to_visible(a);
    a.bof = a.eof;
}

void go_bottom(Area& a) {
    raw_last(a);
    while (!a.phantom() && !visible(a))
        if (!raw_prev(a)) load_phantom(a);
    a.bof = a.eof;
}

void skip(Area& a, int n) {
    if (n == 0) return;
    a.bof = false;
    if (n > 0) {
        for (; n > 0 && !a.phantom(); --n) {
            raw_next(a);
            skip_forward_to_visible(a);
        }
        return;
    }
    for (; n < 0; ++n) {
        bool moved;
        do {
            moved = raw_prev(a);
        } while (moved && !visible(a));
        if (!moved || !visible(a)) {
            go_top(a);
            a.bof = true;
            return;
        }
    }
}

// Returns true when the body ran to its end.
template <typename F>
bool guarded(std::string_view operation, Area& a, F&& body) {
    try {
        body();
        return true;
    } catch (const db::Failure& f) {
        load_phantom(a);
        raise_failure(f, operation);
    } catch (const db::ExprError& e) {
        load_phantom(a);
        fail(e.gencode, EDB_CREATE, operation, a.file);
    }
    return false;
}

// A movement of the selected area: the edit is written first; afterwards
// FOUND() is cleared and the children follow.
template <typename F>
void move(std::string_view operation, F&& step) {
    ending::poll();
    Area& a = current();
    if (!a.used()) {
        fail(EG_NOTABLE, EDB_OPEN, operation);
        return;
    }
    flush(a);
    guarded(operation, a, [&] {
        IndexHolds holds(a, false);
        if (a.table->shared()) a.table->refresh();
        step(a);
    });
    a.found = false;
    relate(a);
}

bool seek(Area& a, const Value& key, bool soft) {
    a.found = false;
    auto& o = *a.orders[a.order - 1];
    std::string search = o.search_key(key);
    o.index().seek(search);
    load(a, o.index().eof() ? 0 : o.index().recno());
    skip_forward_to_visible(a);
    a.bof = false;
    a.found = !a.phantom() && o.index().recno() == a.recno && o.matches(search);
    if (!a.found && !soft) load_phantom(a);
    return a.found;
}

// Positions the child of a relation on the parent's record, and the child's
// own children after it.
void follow(Area& a, const Relation& r) {
    Value key = a.phantom() ? Value() : r.key();
    in_area(r.child, [&] {
        Area& c = current();
        if (!c.used()) return;
        flush(c);
        if (a.phantom()) {
            load_phantom(c);
            c.found = false;
        } else if (c.order) {
            guarded("DBSEEK", c, [&] {
                IndexHolds holds(c, false);
                seek(c, key, false);
            });
        } else {
            int n = static_cast<int>(key.num());
            guarded("DBGOTO", c, [&] { load(c, n > 0 ? static_cast<std::uint32_t>(n) : 0); });
            c.found = !c.phantom();
        }
        c.bof = false;
        relate(c);
    });
}

void relate(Area& a) {
    for (const auto& r : a.relations) follow(a, r);
}

bool reaches(int from, int target, int depth = 0) {
    if (from == target) return true;
    if (depth > kAreas) return false;
    for (const auto& r : g_areas[static_cast<std::size_t>(from)].relations)
        if (reaches(r.child, target, depth + 1)) return true;
    return false;
}

Area* used_or_fail(std::string_view operation) {
    ending::poll();
    Area& a = current();
    if (a.used()) return &a;
    fail(EG_NOTABLE, EDB_OPEN, operation);
    return nullptr;
}

// The selected area when its table is open for writing; otherwise the error
// is raised and null returned.
Area* writable_or_fail(std::string_view operation) {
    Area* a = used_or_fail(operation);
    if (a && a->table->read_only()) {
        fail(EG_READONLY, EDB_READONLY, operation, a->file);
        return nullptr;
    }
    return a;
}

void mark_deleted(const char* op, char flag) {
    Area* a = writable_or_fail(op);
    if (a && !a->phantom() && locked_or_fail(*a, op) && begin_edit(*a)) a->buffer[0] = flag;
}

int area_of(std::string_view alias) {
    std::string name = upper(alias);
    for (int n = 1; n <= kAreas; ++n)
        if (g_areas[static_cast<std::size_t>(n)].used() && g_areas[static_cast<std::size_t>(n)].alias == name)
            return n;
    return 0;
}

int lowest_free() {
    for (int n = 1; n <= kAreas; ++n)
        if (!g_areas[static_cast<std::size_t>(n)].used()) return n;
    return 0;
}

bool driver_ok(const Value& driver, std::string_view operation) {
    if (driver.is_nil() || upper(driver.text()) == kDriver) return true;
    fail(EG_ARG, EDB_DRIVER, operation);
    return false;
}

}  // namespace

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
            if (f.dos_error == 32) g_neterr = true;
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

bool EOF() {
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

// The step of a scan in record order through a table that only this program
// uses, with no edit, order, filter or relation to attend to: the next
// record, from the block last read, when it is to be shown. False, having
// done nothing, in any other case.
bool step_in_block(Area& a) {
    if (!a.used() || a.dirty || a.order || a.filter.is_block() || !a.relations.empty()) return false;
    // Only an exclusive table's records within its count are in the block.
    const char* next = a.table->cached_record(a.recno + 1);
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
                                                a->table->shared(), lookup_for(*a)));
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
    return db::Order::create(host, key, unique, lookup_for(a), reader_for(a, &rec), a.table->record_count(),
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
