// Input fields: the run time's GET object, the @ ... SAY ... GET command that
// puts one into GETLIST, and READ, which lets the user edit them on the text
// screen. While READ runs, READVAR() and GETACTIVE() (platform/rt/memvars.h)
// answer the field being edited, so that an error raised in its WHEN or
// VALID block reaches the error system with the field in progress.
//
// The GET object (class "GET") shows these instance values, in this order:
//   1 BLOCK      the variable's access block: {|x| x == NIL ? var : var := x}
//   2 NAME       the variable's name, in upper case
//   3 ROW        screen row of the field
//   4 COL        screen column of its first character
//   5 PICTURE    the PICTURE given, NIL without one
//   6 COLORSPEC  "unselected,enhanced": the fifth and second colours of SETCOLOR when made
//   7 BUFFER     the text being edited (the value as shown when not being edited)
//   8 POS        cursor position in BUFFER, from 1; 0 when not being edited
//   9 ORIGINAL   the variable's value when the field was entered
//  10 CHANGED    true once the user has typed into the field since entering it
//  11 PREBLOCK   the WHEN block, NIL without one
//  12 POSTBLOCK  the VALID block, NIL without one
//  13 EXITSTATE  how the user last left it: one of GetExit below
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "picture.h"
#include "../rt/value.h"

namespace gesterr {

enum GetExit {
    GE_NOEXIT = 0, GE_UP = 1, GE_DOWN = 2, GE_TOP = 3, GE_BOTTOM = 4, GE_ENTER = 5,
    GE_WRITE = 6, GE_ESCAPE = 7, GE_WHEN = 8,
};

// Subcodes of the errors that building a field raises (subsystem "BASE",
// operation "GET", arguments: the name, the picture, the row and column).
enum GetError {
    GET_BAD_PICTURE = 1101,  // EG_ARG: the picture is not a text, or does not suit the value
    GET_NO_VARIABLE = 1102,  // EG_NOVAR: no variable visible by that name
    GET_OFF_SCREEN = 1103,   // EG_BOUND: a part of the field lies outside the screen
};

class Get : public Object {
public:
    Value BLOCK;
    std::string NAME;
    int ROW = 0, COL = 0;
    Value PICTURE;
    std::string COLORSPEC;
    std::string BUFFER;
    int POS = 0;
    Value ORIGINAL;
    bool CHANGED = false;
    Value PREBLOCK, POSTBLOCK;
    int EXITSTATE = GE_NOEXIT;

    get::Template shape;  // what each position of BUFFER takes

    std::string class_name() const override { return "GET"; }
    Array instance_values() const override;
};
using GetRef = std::shared_ptr<Get>;

// The GET object inside a value, or null.
GetRef as_get(const Value& v);

// A new field over `block` (the variable's access block), named `name`, at
// row, col, showing the variable's value. A picture that does not suit the
// value, or a field that does not fit on the screen, raises its error
// (default action allowed); the answer is ignored and NIL is returned.
Value GETNEW(int row, int col, Value block, std::string_view name, Value picture = {},
             Value when = {}, Value valid = {});

// @ row, col SAY text: shows the value (TRANSFORM with `picture`) from row,
// col in the standard colour, on the device of SET 20.
void AT_SAY(int row, int col, const Value& text, const Value& picture = {});

// @ row, col [SAY say] GET var [PICTURE p] [WHEN w] [VALID v]: shows `say`
// when it is not NIL, then makes a field over the memory variable `var` one
// column after it (at row, col without one), shows it in the unselected
// colour and adds it to the GETLIST variable visible. A name that no
// variable has raises "Variable does not exist" (EG_NOVAR, default action
// allowed) and adds nothing.
void AT_SAY_GET(int row, int col, const Value& say, std::string_view var, Value picture = {},
                Value when = {}, Value valid = {});

// READ: READMODAL over the visible GETLIST, which is then emptied.
bool READ();

// Edits the fields of `getlist` (an array of GET objects) from the first,
// until the user leaves. On entering a field its WHEN block, when there is
// one, is evaluated with the field: false skips the field, in the direction
// the user was going. In the field:
//  - characters go into the buffer where the template takes them, over the
//    one at the cursor, or pushing the rest right after Insert, which flips
//    SET(_SET_INSERT) (the keyboard has flipped the Insert bit 80h of the
//    BIOS shift state already, as the BIOS does); a
//    number's first character blanks the buffer and "." puts what was typed
//    before the decimal point; typing into the last position leaves the field
//    as Enter does unless SET(_SET_CONFIRM) is on;
//  - Left, Right, Home, End move among the positions that take characters;
//    Backspace deletes before the cursor, Del at it;
//  - Enter, Down or Tab go to the next field, Up or Shift-Tab to the previous
//    one (staying on the first), PgDn or Ctrl-W end the read; Enter, Down or
//    Tab on the last field end it too;
//  - Esc (while SET(_SET_ESCAPE) is on) ends the read without assigning the
//    field being edited;
//  - a key bound with SETKEY runs its block with the routine's name, line
//    and READVAR().
// Leaving a field other than by Esc assigns the buffer's value when the user
// changed it (a buffer that holds no value, such as a date that does not
// exist, keeps the user in the field), then evaluates the VALID block with
// the field: false keeps the user there. The field being edited is drawn in
// the enhanced colour with the cursor at the edit position, the others in
// the unselected one. Returns true when a field was assigned.
bool READMODAL(const Value& getlist);

}  // namespace gesterr
