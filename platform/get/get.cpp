#include "platform/get/get.h"

#include <optional>

#include "platform/rt/error.h"
#include "platform/rt/frames.h"
#include "platform/rt/memvars.h"
#include "platform/rt/settings.h"
#include "platform/rt/text.h"
#include "platform/screen/colour.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"

namespace gesterr {
namespace {

// Raises an error of building a field; its answer is not used.
void refuse(GenCode gencode, GetError subcode, std::string_view name, const Value& picture, int row,
            int col) {
    auto e = base_error(gencode, subcode, "GET", {Value(name), picture, row, col});
    e->CANDEFAULT = true;
    raise(e);
}

// The unselected and enhanced colours of the colour setting in force.
std::string colour_pair() {
    auto colours = screen::split_colours(SETCOLOR());
    auto slot = [&](std::size_t i) { return i < colours.size() ? colours[i] : colours.front(); };
    return slot(4) + "," + slot(1);
}

void draw(const Get& g, bool editing) {
    auto pair = screen::split_colours(g.COLORSPEC);
    std::uint8_t attr = screen::parse_colour(editing && pair.size() > 1 ? pair[1] : pair[0]);
    for (std::size_t i = 0; i < g.BUFFER.size(); ++i)
        screen::put(g.ROW, g.COL + static_cast<int>(i), static_cast<std::uint8_t>(g.BUFFER[i]), attr);
}

// The field's template for the value its variable holds now; raises the
// bad-picture error when there is none.
std::optional<get::Template> shape_for(const Get& g, const Value& value) {
    auto t = get::make_template(g.PICTURE, value);
    if (!t) refuse(EG_ARG, GET_BAD_PICTURE, g.NAME, g.PICTURE, g.ROW, g.COL);
    return t;
}

// The user's Insert key: the read loop's mode. The BIOS toggle that programs
// reading the keyboard state see was flipped by the keyboard when the key
// was typed.
void toggle_insert() { SET(_SET_INSERT, !SET(_SET_INSERT).logical()); }

// READVAR and GETACTIVE answer `g` for the life of the object, then what
// they answered before (the field of an enclosing READ, or none).
class ActiveField {
public:
    ActiveField() : name_(READVAR()), get_(GETACTIVE()) {}
    ~ActiveField() { set_active_input(name_, get_); }
    void set(const Value& g) { set_active_input(as_get(g)->NAME, g); }
    ActiveField(const ActiveField&) = delete;
    ActiveField& operator=(const ActiveField&) = delete;

private:
    std::string name_;
    Value get_;
};

// Editing of one field's buffer. Positions are counted from 0 here; the
// object's POS counts from 1.
class Editor {
public:
    explicit Editor(Get& g) : g_(g), t_(g.shape) {}

    std::size_t pos() const { return static_cast<std::size_t>(g_.POS - 1); }
    void go(std::size_t i) { g_.POS = static_cast<int>(i) + 1; }

    std::optional<std::size_t> next(std::size_t i) const {
        for (std::size_t j = i + 1; j < t_.mask.size(); ++j)
            if (get::editable(t_, j)) return j;
        return std::nullopt;
    }
    std::optional<std::size_t> previous(std::size_t i) const {
        for (std::size_t j = i; j-- > 0;)
            if (get::editable(t_, j)) return j;
        return std::nullopt;
    }
    std::size_t first() const { return get::editable(t_, 0) ? 0 : *next(0); }
    std::size_t last() const { return *previous(t_.mask.size()); }

    // The keys that move the cursor or delete; false for any other key.
    bool move(int key) {
        switch (key) {
            case K_LEFT: go(previous(pos()).value_or(pos())); return true;
            case K_RIGHT: go(next(pos()).value_or(pos())); return true;
            case K_HOME: home(); return true;
            case K_END: end(); return true;
            case K_BS: backspace(); return true;
            case K_DEL: del(); return true;
            default: return false;
        }
    }
    void home() { go(first()); }
    // After the last character that is not blank, or on the last position.
    void end() {
        std::size_t at = first();
        for (std::size_t i = first(); i < t_.mask.size(); ++i)
            if (get::editable(t_, i) && g_.BUFFER[i] != ' ') at = next(i).value_or(i);
        go(at);
    }

    // Deletes the character at the cursor: the rest of the positions move left.
    void del() {
        std::size_t i = pos();
        for (auto j = next(i); j; i = *j, j = next(i)) g_.BUFFER[i] = g_.BUFFER[*j];
        g_.BUFFER[i] = ' ';
        g_.CHANGED = true;
    }
    void backspace() {
        if (auto p = previous(pos())) {
            go(*p);
            del();
        }
    }

    // Types a character; true when it went into the last position, so that
    // the user is carried out of the field.
    bool type(unsigned char c) {
        if (t_.kind == 'N' && c == '.' && t_.decimal_point != std::string::npos) {
            clear_once();
            point();
            return false;
        }
        char shown = get::accept(t_, pos(), c);
        if (!shown) return false;
        clear_once();
        if (SET(_SET_INSERT).logical()) {
            std::size_t i = last();
            for (auto p = previous(i); i > pos() && p; i = *p, p = previous(i)) g_.BUFFER[i] = g_.BUFFER[*p];
        }
        g_.BUFFER[pos()] = shown;
        g_.CHANGED = true;
        if (auto n = next(pos())) {
            go(*n);
            return false;
        }
        return true;
    }

    // A number's first character replaces what was shown.
    bool clear_pending = false;

private:
    void clear_once() {
        if (!clear_pending) return;
        clear_pending = false;
        for (std::size_t i = 0; i < t_.mask.size(); ++i)
            if (get::editable(t_, i)) g_.BUFFER[i] = ' ';
        go(first());
    }
    // "." in a number: what stands before the point is put against it.
    void point() {
        std::string integer;
        for (std::size_t i = 0; i < t_.decimal_point; ++i)
            if (get::editable(t_, i) && g_.BUFFER[i] != ' ') integer += g_.BUFFER[i];
        for (std::size_t i = t_.decimal_point; i-- > 0;) {
            if (!get::editable(t_, i)) continue;
            g_.BUFFER[i] = integer.empty() ? ' ' : integer.back();
            if (!integer.empty()) integer.pop_back();
        }
        g_.CHANGED = true;
        if (auto n = next(t_.decimal_point)) go(*n);
    }

    Get& g_;
    const get::Template& t_;
};

int exit_for(int key) {
    switch (key) {
        case K_ENTER: return GE_ENTER;
        case K_DOWN:
        case K_TAB: return GE_DOWN;
        case K_UP:
        case K_SH_TAB: return GE_UP;
        case K_PGDN:
        case K_CTRL_END: return GE_WRITE;
        case K_ESC: return SET(_SET_ESCAPE).logical() ? GE_ESCAPE : GE_NOEXIT;
        default: return GE_NOEXIT;
    }
}

bool answers_false(const Value& block, const Value& g) {
    if (!block.is_block()) return false;
    Value answer = block(g);
    return answer.is_logical() && !answer.logical();
}

// Edits the field until the user leaves it; returns how, and sets `assigned`
// when its variable was given a new value.
int edit(const Value& field, bool& assigned) {
    Get& g = *as_get(field);
    Value value = g.BLOCK();
    auto shape = shape_for(g, value);
    if (!shape) return GE_DOWN;
    g.shape = *shape;
    g.ORIGINAL = value;
    g.BUFFER = get::format(g.shape, value);
    g.CHANGED = false;
    g.EXITSTATE = GE_NOEXIT;
    Editor ed(g);
    ed.home();
    ed.clear_pending = g.shape.kind == 'N';
    for (;;) {
        draw(g, true);
        SETPOS(g.ROW, g.COL + g.POS - 1);
        int key = INKEY(0);
        if (Value bound = SETKEY(key); bound.is_block()) {
            bound(PROCNAME(0), PROCLINE(0), READVAR());
            continue;
        }
        int exit = exit_for(key);
        if (key >= ' ' && key <= 255) {
            if (ed.type(static_cast<unsigned char>(key)) && !SET(_SET_CONFIRM).logical()) exit = GE_ENTER;
        } else if (key == K_INS) {
            toggle_insert();
        } else if (ed.move(key)) {
            ed.clear_pending = false;
        }
        if (exit == GE_NOEXIT) continue;
        if (exit == GE_ESCAPE) {
            g.BUFFER = get::format(g.shape, g.ORIGINAL);
            g.EXITSTATE = GE_ESCAPE;
            break;
        }
        auto typed = get::unformat(g.shape, g.BUFFER, g.ORIGINAL);
        if (!typed) continue;
        if (g.CHANGED) {
            g.BLOCK(*typed);
            assigned = true;
        }
        g.BUFFER = get::format(g.shape, g.BLOCK());
        g.EXITSTATE = exit;
        if (answers_false(g.POSTBLOCK, field)) {
            g.EXITSTATE = GE_NOEXIT;
            continue;
        }
        break;
    }
    g.POS = 0;
    draw(g, false);
    return g.EXITSTATE;
}

}  // namespace

Array Get::instance_values() const {
    return {BLOCK,    Value(NAME), ROW,     COL,     PICTURE,   Value(COLORSPEC), Value(BUFFER),
            POS,      ORIGINAL,    CHANGED, PREBLOCK, POSTBLOCK, EXITSTATE};
}

GetRef as_get(const Value& v) { return std::dynamic_pointer_cast<Get>(v.object()); }

Value GETNEW(int row, int col, Value block, std::string_view name, Value picture, Value when,
             Value valid) {
    auto g = std::make_shared<Get>();
    g->BLOCK = std::move(block);
    g->NAME = UPPER(name);
    g->ROW = row;
    g->COL = col;
    g->PICTURE = std::move(picture);
    g->COLORSPEC = colour_pair();
    g->PREBLOCK = std::move(when);
    g->POSTBLOCK = std::move(valid);
    auto shape = shape_for(*g, g->BLOCK());
    if (!shape) return {};
    g->shape = *shape;
    int width = static_cast<int>(shape->mask.size());
    if (row < 0 || row > MAXROW() || col < 0 || col + width - 1 > MAXCOL()) {
        refuse(EG_BOUND, GET_OFF_SCREEN, g->NAME, g->PICTURE, row, col);
        return {};
    }
    g->BUFFER = get::format(g->shape, g->BLOCK());
    return Value(ObjectRef(g));
}

void AT_SAY(int row, int col, const Value& text, const Value& picture) {
    DEVPOS(row, col);
    DEVOUT(picture.is_text() ? Value(TRANSFORM(text, picture.text())) : text);
}

void AT_SAY_GET(int row, int col, const Value& say, std::string_view var, Value picture, Value when,
                Value valid) {
    if (!say.is_nil()) {
        AT_SAY(row, col, say);
        row = ROW();
        col = COL() + 1;
    }
    if (!memvar_exists(std::string(var))) {
        refuse(EG_NOVAR, GET_NO_VARIABLE, UPPER(var), picture, row, col);
        return;
    }
    std::string name = UPPER(var);
    Value block = Value::block(
        [name](std::span<Value> args) {
            if (args.empty() || args[0].is_nil()) return memvar_get(name);
            memvar_put(name, args[0]);
            return args[0];
        },
        PROCNAME(0));
    Value field = GETNEW(row, col, block, name, std::move(picture), std::move(when), std::move(valid));
    if (field.is_nil()) return;
    draw(*as_get(field), false);
    Value list = memvar_get("GETLIST");
    Array gets = list.is_array() ? *list.array_ref() : Array{};
    gets.push_back(field);
    memvar_put("GETLIST", Value::array(std::move(gets)));
}

bool READ() {
    bool updated = READMODAL(memvar_get("GETLIST"));
    memvar_put("GETLIST", Value::array());
    return updated;
}

bool READMODAL(const Value& getlist) {
    Frame frame("READMODAL");
    ActiveField active;
    ArrayRef gets = getlist.array_ref();
    bool assigned = false;
    std::size_t i = 0;
    bool upward = false;
    while (gets && i < gets->size()) {
        const Value field = (*gets)[i];
        GetRef g = as_get(field);
        int exit = GE_DOWN;
        if (g) {
            active.set(field);
            frame.here();
            if (answers_false(g->PREBLOCK, field)) {
                g->EXITSTATE = GE_WHEN;
                exit = upward && i > 0 ? GE_UP : GE_DOWN;
            } else {
                frame.here();
                exit = edit(field, assigned);
            }
        }
        if (exit == GE_ESCAPE || exit == GE_WRITE) break;
        upward = exit == GE_UP;
        if (!upward) ++i;
        else if (i > 0) --i;
    }
    return assigned;
}

}  // namespace gesterr
