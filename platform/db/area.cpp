/*
 * Keeps the work areas in one global array and carries records between their tables, their indexes
 * and the caller. A loaded record is read in place in the table; the first edit copies it to the
 * area's buffer and notes its index keys, flush writes the buffer and updates the indexes whose
 * key changed, and commit then writes the indexes and the table header out. Movement takes raw
 * steps, by index or by record number, and passes over hidden records. It does not flush, so
 * pending edits must be flushed before the area moves. Failures end as error objects raised to the
 * handler.
 */
#include "platform/db/internal/area.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/db/internal/field.h"
#include "platform/db/workarea.h"
#include "platform/dos/dos.h"
#include "platform/rt/settings.h"
#include "platform/rt/text.h"

namespace gesterr::db::area {

namespace {

constexpr const char* kDriver = "DBFNTX";

}  // namespace

// One element more than there are areas, so that area numbers, which start at 1, index the array
// directly; the searches below skip element 0.
std::array<Area, kAreas + 1> g_areas;
int g_selected = 1;
bool g_neterr = false;
// The total of the relations held by all areas. It lets close skip its scan when there are none,
// so it must change with every relation added or removed.
std::size_t g_relations = 0;

// Raises only the letters a to z; accented characters keep their bytes.
std::string upper(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// ---- errors ----------------------------------------------------------------

ErrorRef make_error(int gencode, int subcode, std::string_view operation, std::string filename,
                    int oscode) {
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

// The error offers the default action but no retry. raise can return when the handler takes the
// default, so callers go on to return false or null themselves.
void fail(int gencode, int subcode, std::string_view operation, std::string filename,
          int oscode) {
    auto e = make_error(gencode, subcode, operation, std::move(filename), oscode);
    e->CANDEFAULT = true;
    raise(e);
}

bool retry_open(ErrorRef& e, const db::Failure& f, std::string_view operation) {
    if (f.unsupported) {
        // Another format: no retry or default can make it readable.
        auto other = make_error(EG_OPEN, EDB_OPEN, operation, f.file);
        other->DESCRIPTIO += ": " + f.detail;
        raise(other);
        return false;
    }
    ErrorRef now = f.subcode == EDB_CORRUPTION
                       ? make_error(EG_CORRUPTION, EDB_CORRUPTION, operation, f.file)
                       : make_error(EG_OPEN, EDB_OPEN, operation, f.file, f.dos_error);
    now->CANRETRY = true;
    now->CANDEFAULT = true;
    // The count of attempts moves to the new error, and the caller's object is overwritten rather
    // than replaced. DEF_ERROR locks its retry button once TRIES reaches 4, which a count
    // restarted at each failure would not reach.
    if (e) now->TRIES = e->TRIES;
    if (!e) e = now;
    else *e = *now;
    return raise_retry(e);
}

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

// ---- names -----------------------------------------------------------------

std::string with_extension(std::string_view name, std::string_view ext) {
    // Only the part after the last separator is searched for a dot: with ".DBF", "..\DATA\INFO"
    // becomes "..\DATA\INFO.DBF", while "INFO.OLD" stays as it is.
    auto slash = name.find_last_of("\\/:");
    auto base = slash == std::string_view::npos ? name : name.substr(slash + 1);
    std::string out(name);
    if (base.find('.') == std::string_view::npos) out += ext;
    return out;
}

std::string memo_name(const std::string& table_name) {
    auto dot = table_name.rfind('.');
    auto slash = table_name.find_last_of("\\/:");
    // A dot that belongs to a folder does not count: "A.B\INFO" gives "A.B\INFO.DBT", and
    // "INFO.DBF" gives "INFO.DBT".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return table_name + ".DBT";
    return table_name.substr(0, dot) + ".DBT";
}

std::string base_name(std::string_view name) {
    auto slash = name.find_last_of("\\/:");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    return std::string(name.substr(0, name.find('.')));
}

std::string host_of(std::string_view dos_name, int subcode) {
    int err = 0;
    std::string host = dos::host_path(dos_name, &err);
    // An empty path without an error code is reported as path not found, so that the failure
    // always carries a DOS code.
    if (host.empty() || err != 0) throw db::Failure{subcode, err ? err : dos::kPathNotFound, std::string(dos_name), ""};
    return host;
}

// ---- records ---------------------------------------------------------------

void today(int* y, int* m, int* d) { split_date(DATE(), *y, *m, *d); }

std::string key_of(const Area& a, const db::Order& o, const char* rec) {
    // The reader is given the address of the parameter, so it must not be kept beyond this call.
    return o.key_of(db::reader_of(*a.table, &rec));
}

// The phantom is a blank record one past the end: in a table of 10 records its number is 11. Its
// spaces include the first byte, so it does not count as deleted.
void load_phantom(Area& a) {
    a.recno = a.table->record_count() + 1;
    a.buffer.assign(static_cast<std::size_t>(a.table->record_length()), ' ');
    a.rec = a.buffer.data();
    a.eof = true;
}

// Any number outside the table, 0 included, gives the phantom record. Flush first: this changes
// recno but leaves dirty set, so a later flush would write the old buffer under the new number.
void load(Area& a, std::uint32_t n) {
    // Another program may have appended to a shared table, so the record count is read again
    // before the number is judged to be past the end.
    if (n > a.table->record_count() && a.table->shared()) a.table->refresh();
    if (n < 1 || n > a.table->record_count()) {
        load_phantom(a);
        return;
    }
    a.rec = a.table->record(n);
    a.recno = n;
    a.eof = false;
}

void flush(Area& a) {
    if (!a.dirty) return;
    // Cleared before the writing starts, so that a flush called meanwhile returns at once.
    a.dirty = false;
    a.changed = true;
    bool appended = std::exchange(a.appended, false);
    guarded("DBCOMMIT", a, [&] {
        IndexHolds holds(a, true);
        std::vector<std::size_t> changed;
        std::vector<std::string> keys;
        for (std::size_t i = 0; i < a.orders.size(); ++i) {
            keys.push_back(key_of(a, *a.orders[i], a.buffer.data()));
            // With indexes on NOM and VILLE, an edit of VILLE alone touches only the second. An
            // appended record goes into every index, and its old keys are not looked at.
            if (appended || keys[i] != a.old_keys[i]) changed.push_back(i);
        }
        marking_indexes(a, [&] {
            // Every changed index enters its update before the record is written and leaves it
            // after the last insertion, so the table and the keys disagree only while the updates
            // are open.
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

void hold_record(Area& a) {
    // The record is already in the buffer, either the phantom or one held earlier; copying it
    // again would read the buffer into itself.
    if (a.rec == a.buffer.data()) return;
    a.buffer.assign(a.rec, a.rec + a.table->record_length());
    a.rec = a.buffer.data();
}

bool begin_edit(Area& a) {
    // Later edits of the same record keep the first old_keys: those are the keys still in the
    // indexes, which flush has to remove.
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

void commit(Area& a, std::string_view operation) {
    flush(a);
    // changed outlives flush, so a record flushed earlier still gets its indexes and header
    // written here.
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

bool exclusive(const Area& a) { return !a.table->shared() || a.table->read_only(); }

namespace {

bool holds_lock(const Area& a, std::uint32_t n) {
    // An area that is not shared, or is read-only, counts as holding every lock, so no record
    // number is noted for it.
    return exclusive(a) || a.file_locked || std::find(a.locked.begin(), a.locked.end(), n) != a.locked.end();
}

}  // namespace

bool lock_record(Area& a, std::uint32_t n) {
    if (holds_lock(a, n)) return true;
    if (!a.table->lock_record(n)) return false;
    a.locked.push_back(n);
    return true;
}

void read_again(Area& a, std::string_view operation) {
    if (exclusive(a)) return;
    guarded(operation, a, [&] {
        // Noted before the refresh: the phantom of a 10-record table is number 11, and if another
        // program has since added record 11, loading by number would land on it.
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

bool locked_or_fail(const Area& a, std::string_view operation) {
    if (holds_lock(a, a.recno)) return true;
    fail(EG_UNLOCKED, EDB_UNLOCKED, operation, a.file);
    return false;
}


void close(Area& a) {
    if (!a.used()) return;
    commit(a, "DBCLOSEAREA");
    // The number comes from the element's address, so `a` must be an element of g_areas and not a
    // copy.
    int number = static_cast<int>(&a - g_areas.data());
    if (g_relations > 0)
        for (auto& other : g_areas)
            g_relations -= std::erase_if(other.relations, [number](const Relation& r) { return r.child == number; });
    // The scan has already taken off the relations that led here, including one from the area to
    // itself, so only those that remain are subtracted.
    g_relations -= a.relations.size();
    a = Area{};
}

// ---- movement engine -------------------------------------------------------

namespace {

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
    // When the index already stands on the current record nothing is searched. Otherwise the exact
    // pair of key and record number is looked for, and failing that the place where the key would
    // be, so that the next step still starts nearby.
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

}  // namespace

void go_top(Area& a) {
    if (a.table->shared()) a.table->refresh();
    raw_first(a);
    skip_forward_to_visible(a);
    // Both flags are set when the table is empty or no record is visible.
    a.bof = a.eof;
}

void go_bottom(Area& a) {
    if (a.table->shared()) a.table->refresh();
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
        // With no visible record before it, the area returns to the first visible one and sets
        // bof. If records 1 and 2 are hidden, skipping back from 3 passes both and ends on 3
        // again.
        if (!moved || !visible(a)) {
            go_top(a);
            a.bof = true;
            return;
        }
    }
}

// Needs a controlling order, since order 0 would index before the first element. A miss leaves the
// area on the next visible record when soft, and on the phantom otherwise.
bool seek(Area& a, const Value& key, bool soft) {
    a.found = false;
    auto& o = *a.orders[a.order - 1];
    std::string search = o.search_key(key);
    o.index().seek(search);
    load(a, o.index().eof() ? 0 : o.index().recno());
    skip_forward_to_visible(a);
    a.bof = false;
    // Passing over hidden records may have left the sought key behind, so the match is tested
    // again at the final position: if the only DUPONT is hidden and DURAND follows, found is
    // false.
    a.found = !a.phantom() && o.index().recno() == a.recno && o.matches(search);
    if (!a.found && !soft) load_phantom(a);
    return a.found;
}


// ---- relations -------------------------------------------------------------

void follow(Area& a, const Relation& r) {
    // The key is computed before the child is selected, because its block reads the parent's
    // fields.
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
        // Goes on to the child's own relations while it is still selected, so a chain is followed
        // to its end. The relations must therefore form no loop.
        relate(c);
    });
}

void relate(Area& a) {
    for (const auto& r : a.relations) follow(a, r);
}

// Searches the relations depth first, and an area reaches itself even without any. The depth limit
// ends the search if the relations already form a loop.
bool reaches(int from, int target, int depth) {
    if (from == target) return true;
    if (depth > kAreas) return false;
    for (const auto& r : g_areas[static_cast<std::size_t>(from)].relations)
        if (reaches(r.child, target, depth + 1)) return true;
    return false;
}

// ---- the selected area -----------------------------------------------------

Area* used_or_fail(std::string_view operation) {
    ending::poll();
    Area& a = current();
    if (a.used()) return &a;
    fail(EG_NOTABLE, EDB_OPEN, operation);
    return nullptr;
}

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
    // The order matters: the lock is checked before the edit begins, and the buffer is written
    // only once begin_edit has copied the record there. The flag reaches the table at the next
    // flush.
    if (a && !a->phantom() && locked_or_fail(*a, op) && begin_edit(*a)) a->buffer[0] = flag;
}

// Compares with the stored alias as it is, so aliases must be stored in capitals; 0 means that no
// open area has the name.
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

}  // namespace gesterr::db::area
