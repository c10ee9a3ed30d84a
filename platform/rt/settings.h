// The run time's 37 settings, read and changed with SET(n) and SET(n, value).
// Each setting keeps the kind of its default; a new value of another kind is
// refused and the setting stays as it was. A number outside its setting's
// range is brought to the nearest bound (DECIMALS 0-15, EPOCH 100-9999,
// TYPEAHEAD 0-4096, CURSOR 0-4, MARGIN and MESSAGE 0-255). SET of a number
// outside 1 to 37 gives NIL and changes nothing.
//
// Start-up defaults: EXACT .F., FIXED .F., DECIMALS 2, DATEFORMAT
// "mm/dd/yy", EPOCH 1900, PATH "", DEFAULT "", EXCLUSIVE .T., SOFTSEEK .F.,
// UNIQUE .F., DELETED .F., CANCEL .T., DEBUG .F., TYPEAHEAD 50, COLOR
// "W/N,N/W,N,N,N/W", CURSOR 1, CONSOLE .T., ALTERNATE .F., ALTFILE "",
// DEVICE "SCREEN", EXTRA .F., EXTRAFILE "", PRINTER .F., PRINTFILE "",
// MARGIN 0, BELL .F., CONFIRM .F., ESCAPE .T., INSERT .F., EXIT .F.,
// INTENSITY .T., SCOREBOARD .T., DELIMITERS .F., DELIMCHARS "::", WRAP .F.,
// MESSAGE 0, MCENTER .F.
#pragma once
#include <string>

#include "value.h"

namespace gesterr {

enum SetNumber {
    _SET_EXACT = 1, _SET_FIXED, _SET_DECIMALS, _SET_DATEFORMAT, _SET_EPOCH, _SET_PATH,
    _SET_DEFAULT, _SET_EXCLUSIVE, _SET_SOFTSEEK, _SET_UNIQUE, _SET_DELETED, _SET_CANCEL,
    _SET_DEBUG, _SET_TYPEAHEAD, _SET_COLOR, _SET_CURSOR, _SET_CONSOLE, _SET_ALTERNATE,
    _SET_ALTFILE, _SET_DEVICE, _SET_EXTRA, _SET_EXTRAFILE, _SET_PRINTER, _SET_PRINTFILE,
    _SET_MARGIN, _SET_BELL, _SET_CONFIRM, _SET_ESCAPE, _SET_INSERT, _SET_EXIT, _SET_INTENSITY,
    _SET_SCOREBOARD, _SET_DELIMITERS, _SET_DELIMCHARS, _SET_WRAP, _SET_MESSAGE, _SET_MCENTER,
    _SET_COUNT = _SET_MCENTER,
};

// The current value of setting n; NIL outside 1 to 37.
Value SET(int n);
// Sets it and returns the value it replaces.
Value SET(int n, Value value);
// SET(n) without the copy, for the checks made at every record: valid
// until the setting next changes.
const Value& setting(int n);

// The setting's name ("EXACT", "DATEFORMAT"...), "" outside 1 to 37.
std::string set_name(int n);

// The cancel key setting (SET 12): returns the previous one.
bool SETCANCEL();
bool SETCANCEL(bool on);

// The century setting: true when the date format holds "yyyy" in any case.
// Turning it on widens "yy" to "yyyy" in the format; off narrows it back.
bool __SETCENTU();
bool __SETCENTU(bool on);

// Every setting back to its start-up default (start-up and tests).
void reset_settings();

}  // namespace gesterr
