// Work areas of the run time: 250 numbered slots, each holding at most one
// open DBF table with its memo file, its NTX indexes (the first opened is the
// controlling order), a filter and relations into other areas. The routines
// below act on the selected work area, as the run time's do; in_area runs a
// query in another area and restores the selection, as "alias->(expr)" does.
// A missing, locked or damaged file is raised through the error system and
// never crashes: an open error may be retried, and its default answer leaves
// the area unused. Reading routines on an unused area answer 0, "", false or
// NIL; moving or writing there raises "Workarea not in use".
//
// Movement: a record is visible when it passes the filter and, under
// SET(_SET_DELETED), is not deleted. Past the last visible record the area
// stands on the "phantom" record LASTREC() + 1 with DBEOF() true and blank
// fields; skipping back past the first stops on it with BOF() true. Every
// movement but a seek clears FOUND() and repositions the children of the
// area's relations. Edits are kept in a record buffer and written, with the
// keys of every open index, when the area moves, commits or closes.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "../rt/value.h"

namespace gesterr {

// Opens a table (DOS name, ".DBF" added when the name has no extension, memo
// ".DBT" beside it) in the lowest free area when `new_area`, otherwise in the
// selected one (closing what it holds), and selects it. `driver` NIL or
// "DBFNTX"; `alias` NIL for the file's base name in upper case; `shared` NIL
// for the opposite of SET(_SET_EXCLUSIVE). The file is locked against other
// opens (shared: a shared host lock; exclusive: an exclusive one; either
// meets a POSIX lock of another program on the whole file). Clears
// NETERR() first; a file locked by another open sets it and raises the open
// error with DOS error 32. Positions on the top of the table. Returns true
// when the table is open; false when an error's default answer gave up.
bool __DBUSE(bool new_area, const Value& driver, std::string_view file, const Value& alias,
             const Value& shared, bool read_only);
void DBCLOSEAREA();  // closes the selected area's table (nothing when unused)
void DBCLOSEALL();   // closes every area and selects area 1

// The selected area's number; SELECT(alias): the area of that alias, 0 when
// no open table has it (letter case ignored).
int SELECT();
int SELECT(std::string_view alias);
// Selects area n (1 to 250; 0 for the lowest free one) or the area of an
// alias (raising "Alias does not exist" when none has it).
void DBSELECTAREA(int n);
void DBSELECTAREA(std::string_view alias);

// Queries of the selected area (on an unused area: "", 0, false, NIL).
std::string ALIAS(int area = 0);  // area 0: the selected one
Date LUPDATE();                   // last update stored in the header
int RECNO();                      // LASTREC() + 1 on the phantom record
int LASTREC();
int RECSIZE();
int FCOUNT();
std::string FIELDNAME(int n);        // "" out of range
int FIELDPOS(std::string_view name); // 0 when absent
Value DBSTRUCT();  // array of {name, type letter, length, decimals}
bool DBEOF();  // the run time's EOF(), named apart from <cstdio>'s EOF macro
bool BOF();
bool DELETED();
bool FOUND();
// The network-error flag: set when an open meets a lock or an append on a
// shared table cannot get its locks, cleared by every __DBUSE and DBAPPEND;
// NETERR(flag) sets it and returns the previous value.
bool NETERR();
bool NETERR(bool flag);

// Movement in the controlling order, honouring the filter.
void DBGOTOP();
void DBGOBOTTOM();
void DBGOTO(int recno);  // any record, visible or not; out of range: phantom
void DBSKIP(int n = 1);

// Field n (1 to FCOUNT()) of the current record: text, number, date,
// logical or memo; NIL out of range. FIELDPUT raises a data type or width
// error, storing nothing, when the value does not suit the field (a memo
// holding the byte 1Ah, which ends a memo in its file, included); on the
// phantom record it stores nothing. FIELDPUT, DBAPPEND, DBDELETE and
// DBRECALL raise a read-only error (EG_READONLY) on a table opened read-only.
Value FIELDGET(int n);
void FIELDPUT(int n, const Value& v);
// A blank record at the end, made current (see the locks below for a
// shared table).
void DBAPPEND();
void DBDELETE();
void DBRECALL();
// Writes the record buffer and the header's date (today).
void DBCOMMIT();

// Locks of a table opened shared, host byte-range locks that every process
// opening it honours. A change to a record (FIELDPUT, DBDELETE, DBRECALL)
// needs the record's lock or the file's, else it raises "Lock required"
// (EG_UNLOCKED) and stores nothing. A lock that another open holds is
// refused: the call answers false and NETERR() is left alone; one granted
// by RLOCK, FLOCK or DBRLOCK of the current record first reads that record
// again, as another process may have committed it. On a table
// opened exclusively, or read-only, every lock is granted at once. A shared
// area reads the record count anew at each movement and seek, so that the
// records other processes wrote show. DBAPPEND on a shared table gives back
// the area's locks, takes the append lock, adds the record after the last
// one any process added and keeps its lock; when a lock cannot be had it
// sets NETERR() and adds nothing. The indexes of a shared area are read
// under their host lock and updated under its exclusive form, so another
// process never reads one half-updated: an index lock that stays refused for
// about a second raises the read or write error on the index with DOS error
// 33 (a lock violation). docs/sharing.md is the whole protocol.
bool RLOCK();                 // the current record, the area's other locks given back
bool DBRLOCK(int recno = 0);  // one more record (0: the current one), the others kept
bool FLOCK();                 // the whole table, the record locks given back
void DBUNLOCK();              // writes the edit, then gives back every lock of the area

// Writes a new empty table (and its memo file when a field is a memo) from
// an array of {name, type, length, decimals}. Raises an argument error for a
// bad structure and a create error (with the DOS error) when the file cannot
// be written. `driver` NIL or "DBFNTX".
void DBCREATE(std::string_view file, const Value& structure, const Value& driver = {});

// Indexes of the selected area. __DBSETIND opens one more (".NTX" added);
// the first one opened becomes the controlling order and the area goes to
// its top. Open errors are raised and retried as for tables.
void __DBSETIND(std::string_view file);
void __DBCLEARI();                    // closes every index: natural order
int INDEXORD();                       // 0 in natural order
void DBSETORDER(int n);               // 0 for natural order; out of range ignored
std::string INDEXEXT();               // ".NTX"
std::string INDEXKEY(int k = 0);      // k-th key expression, 0 the controlling one
// Positions on the first visible record of the controlling order whose key
// begins with `key`; sets and returns FOUND(). Not found: the phantom record,
// or with `soft` (NIL: SET(_SET_SOFTSEEK)) the next greater key. Raises
// "No order" in natural order, and a data type error, leaving the area on
// the phantom record, when `key` is not of the kind of the index key.
bool DBSEEK(const Value& key, const Value& soft = {});
// INDEX ON key TO file: closes the area's indexes, writes an index of every
// record on the key expression (".NTX" added), then makes it the only,
// controlling, order and goes to its top.
void DBCREATEINDEX(std::string_view file, std::string_view key, bool unique = false);
// REINDEX: writes every open index of the area anew from its own key
// expression, in place (an index that an unfinished update left marked
// included), then goes to the top of the controlling order; an index that
// cannot be written is left closed. On a shared
// table both hold the table's file lock while they read the records, and
// each index's write lock while it is written: others wait, and get the
// lock error (DOS error 33) after about a second; the area's record locks
// are given back, as FLOCK does.
void DBREINDEX();

// Filter and relations of the selected area. __DBSETFIL keeps the block,
// which each movement evaluates with the area selected (a record is
// visible when it answers true), and its text for DBFILTER(); the record
// pointer stays where it is.
void __DBSETFIL(const Value& block, std::string_view text);
void DBCLEARFILTER();
std::string DBFILTER();  // "" when there is no filter
// A relation into the child area named by `child` (alias, or area number):
// whenever this area moves, the child seeks `key`'s value in its controlling
// order, or goes to that record number when it has no index; FOUND() of the
// child tells whether it found one. The child is positioned at once. Raises
// "Alias does not exist" for a child that is not open, and an argument error
// for a relation that would lead back to this area (the areas would follow
// each other for ever).
void __DBSETREL(const Value& child, const Value& key, std::string_view text);
void __DBCLEARR();
std::string DBRELATION(int n = 1);  // "" when there is no n-th relation
int DBRSELECT(int n = 1);           // its child area, 0 when none

namespace db {

// Selects an area for the life of the object and restores the selection
// after. By alias: when none has it, "Alias does not exist" is raised and the
// queries then see an unused area.
class AreaScope {
public:
    explicit AreaScope(int area);
    explicit AreaScope(std::string_view alias);
    ~AreaScope();
    AreaScope(const AreaScope&) = delete;
    AreaScope& operator=(const AreaScope&) = delete;

private:
    int saved_;
};

// Closes every area, clears NETERR and selects area 1 (test set-up).
void close_all();

// Closes every area as DBCLOSEALL does, for the program's end: pending edits
// are written, indexes updated, locks given back. Raises no run-time error
// (the error block is not called): each failure is one line of the result,
// in code page 437, naming the file and the DOS error.
std::vector<std::string> close_all_at_exit();

}  // namespace db

// alias->(expression): the result of `query` evaluated with the area
// selected, the selection restored afterwards.
template <typename F>
auto in_area(int area, F&& query) {
    db::AreaScope scope(area);
    return query();
}
template <typename F>
auto in_area(std::string_view alias, F&& query) {
    db::AreaScope scope(alias);
    return query();
}

}  // namespace gesterr
