// The engine of the work areas: the state of the 250 areas and the selection,
// the errors they raise, their records and edits, locks, movement and
// relations. The run-time procedures (workarea.cpp) are written over it and
// nothing else uses it. Table, memo and index failures that reach it are
// thrown as Failure or ExprError and leave it only as run-time errors raised
// through the error system.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/internal/dbf.h"
#include "platform/db/internal/keyexpr.h"
#include "platform/db/internal/memo.h"
#include "platform/db/internal/order.h"
#include "platform/rt/ending.h"
#include "platform/rt/error.h"
#include "platform/rt/value.h"

namespace gesterr::db::area {

using namespace db::subcodes;

constexpr int kAreas = 250;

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
extern std::array<Area, kAreas + 1> g_areas;
extern int g_selected;
extern bool g_neterr;
// The relations of every area, counted so that closing an area looks for
// relations into it only when there are some.
extern std::size_t g_relations;

inline Area& current() { return g_areas[static_cast<std::size_t>(g_selected)]; }

std::string upper(std::string_view s);

// ---- errors ----------------------------------------------------------------

// A new error object of the DBFNTX subsystem, with the description of its
// general code.
ErrorRef make_error(int gencode, int subcode, std::string_view operation, std::string filename = "",
                    int oscode = 0);

// An error the operation cannot retry: the block is told and the operation
// gives up.
void fail(int gencode, int subcode, std::string_view operation, std::string filename = "",
          int oscode = 0);

// Open and corruption errors of a file being opened: true when the error
// block asks for another try. The same error object serves every try, so
// that its TRIES counts them; a file of another format is raised once.
bool retry_open(ErrorRef& e, const db::Failure& f, std::string_view operation);

// A failure of the table, memo or index code as the run-time error of what
// failed, on the file it failed on: the operation gives up.
void raise_failure(const db::Failure& f, std::string_view operation);

void load_phantom(Area& a);

// Runs an index operation; a damaged or unreadable index leaves the area on
// its phantom record and raises the error. Returns true when the body ran to
// its end.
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

// ---- names -----------------------------------------------------------------

// The name with `ext` added when its last component has no extension.
std::string with_extension(std::string_view name, std::string_view ext);

// The memo file's name: the table's name with the extension ".DBT".
std::string memo_name(const std::string& table_name);

// The last component of a name, without its extension.
std::string base_name(std::string_view name);

// The host path of a DOS name. Throws `subcode` (the open's or the
// create's) with the DOS error when the name cannot be mapped.
std::string host_of(std::string_view dos_name, int subcode);

// ---- records ---------------------------------------------------------------

// Today's date, from the run time's clock.
void today(int* y, int* m, int* d);

std::string key_of(const Area& a, const db::Order& o, const char* rec);

// Makes record n current (the phantom record when out of range). A record
// that cannot be read throws its Failure to the operation's guard, which
// puts the area on the phantom record and raises the error. A shared table
// reads its count again when a movement reaches past the count it knows.
void load(Area& a, std::uint32_t n);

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
void flush(Area& a);

// Copies the current record into the area's buffer, unless it is there
// already, so that it no longer depends on the table's record blocks.
void hold_record(Area& a);

// Makes the current record editable: copies it into the buffer and keeps its
// keys for the index updates. False when a key could not be computed.
bool begin_edit(Area& a);

// Writes the edited record, then the header's date when the table changed
// (each new record's count is written with it).
void commit(Area& a, std::string_view operation);

// ---- locks -----------------------------------------------------------------

// True when no other process can change the table under this area: opened
// exclusively, or read-only (where nothing is written).
bool exclusive(const Area& a);

// Takes the host lock of record n unless the area holds it; false when
// another process holds it.
bool lock_record(Area& a, std::uint32_t n);

// After a lock of a shared table is granted: the current record as another
// process may have committed it since it was read, fields and memo pointers
// (the count read anew first), so that an edit and its old keys start from
// it.
void read_again(Area& a, std::string_view operation);

void unlock_all(Area& a);

// True when the current record may be changed; otherwise raises "Lock
// required".
bool locked_or_fail(const Area& a, std::string_view operation);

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

// Commits the area and leaves it unused, with no relation into it.
void close(Area& a);

// ---- movement engine -------------------------------------------------------

void relate(Area& a);
// The top and the bottom read a shared table's count again, as a seek does.
void go_top(Area& a);
void go_bottom(Area& a);
void skip(Area& a, int n);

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
        step(a);
    });
    a.found = false;
    relate(a);
}

// Seeks `key` in the controlling order; `soft` stays on the next key when
// there is none equal. Returns FOUND().
bool seek(Area& a, const Value& key, bool soft);

// ---- relations -------------------------------------------------------------

// Positions the child of a relation on the parent's record, and the child's
// own children after it.
void follow(Area& a, const Relation& r);

// True when `target` is `from` or one of its relations' children, at any
// depth.
bool reaches(int from, int target, int depth = 0);

// ---- the selected area -----------------------------------------------------

Area* used_or_fail(std::string_view operation);

// The selected area when its table is open for writing; otherwise the error
// is raised and null returned.
Area* writable_or_fail(std::string_view operation);

// DBDELETE and DBRECALL: the current record's deletion flag set to `flag`.
void mark_deleted(const char* op, char flag);

// The area whose alias is `alias` (any case), 0 when none.
int area_of(std::string_view alias);

int lowest_free();

// True when `driver` is NIL or DBFNTX; otherwise raises the argument error.
bool driver_ok(const Value& driver, std::string_view operation);

}  // namespace gesterr::db::area
