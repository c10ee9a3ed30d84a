/*
 * Builds shared values and reads them by kind. Typed reads go through deref(), so a reference
 * answers for what its cell holds, and a value of another kind gives an empty result. Element
 * access, block evaluation, equality, EMPTY and LEN rest on these reads.
 */
#include "platform/rt/value.h"

#include "platform/rt/frames.h"

namespace gesterr {

Value Value::array(Array elements) { return Value(std::make_shared<Array>(std::move(elements))); }

Value Value::array_of(std::size_t n) { return array(Array(n)); }

Value Value::block(std::function<Value(std::span<Value>)> body, std::string owner) {
    return Value(std::make_shared<const Block>(Block{std::move(body), std::move(owner)}));
}

Value Value::reference(Value initial) {
    // Flattening a reference here keeps cells one level deep, which type() and the single-step
    // deref() depend on.
    return Value(std::make_shared<Value>(initial.is_reference() ? initial.deref() : std::move(initial)));
}

const std::string& Value::text() const& {
    // Static because the caller receives a reference that must outlive this call.
    static const std::string none;
    const auto& v = deref().v_;
    if (auto p = std::get_if<std::string>(&v)) return *p;
    if (auto m = std::get_if<Memo>(&v)) return m->text;
    return none;
}

Date Value::date() const {
    auto p = std::get_if<Date>(&deref().v_);
    return p ? *p : Date{};
}

bool Value::logical() const {
    auto p = std::get_if<bool>(&deref().v_);
    return p && *p;
}

ArrayRef Value::array_ref() const {
    auto p = std::get_if<ArrayRef>(&deref().v_);
    return p ? *p : nullptr;
}

BlockRef Value::block_ref() const {
    auto p = std::get_if<BlockRef>(&deref().v_);
    return p ? *p : nullptr;
}

ObjectRef Value::object() const {
    auto p = std::get_if<ObjectRef>(&deref().v_);
    return p ? *p : nullptr;
}

Ref Value::cell() const {
    auto p = std::get_if<Ref>(&v_);
    return p ? *p : nullptr;
}

Value Value::at(std::size_t i) const {
    auto a = array_ref();
    if (!a || i < 1 || i > a->size()) return {};
    return (*a)[i - 1];
}

bool Value::store(std::size_t i, Value v) const {
    // Unwrapped first, so that neither a cell nor an array element comes to hold a reference.
    if (v.is_reference()) v = Value(v.deref());
    // A cell holding an array is not overwritten: control falls through, and array_ref() looks
    // through the reference to reach element i.
    if (auto r = cell(); r && !r->is_array()) {
        *r = std::move(v);
        return true;
    }
    auto a = array_ref();
    if (!a || i < 1 || i > a->size()) return false;
    (*a)[i - 1] = std::move(v);
    return true;
}

Value Value::eval(std::span<Value> args) const {
    // This shared pointer keeps the block alive even if its body overwrites the variable that held
    // it.
    auto b = block_ref();
    if (!b) return {};
    // A named local, so that the frame lasts while the body runs.
    Frame frame("(b)" + b->owner);
    return b->body(args);
}

bool Value::exactly_equals(const Value& other) const {
    const auto& a = deref();
    const auto& b = other.deref();
    // A memo and a character value with the same text differ here; past this test both sides can
    // use the same typed read.
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case 'U': return true;
        case 'N': return a.num() == b.num();
        case 'C':
        case 'M': return a.text() == b.text();
        case 'D': return a.date() == b.date();
        case 'L': return a.logical() == b.logical();
        case 'A': return a.array_ref() == b.array_ref();
        case 'B': return a.block_ref() == b.block_ref();
        case 'O': return a.object() == b.object();
    }
    return false;
}

char VALTYPE(const Value& v) { return v.type(); }

bool EMPTY(const Value& v) {
    switch (v.type()) {
        case 'U': return true;
        case 'N': return v.num() == 0;
        case 'L': return !v.logical();
        case 'D': return v.date().empty();
        // The dereference relies on the constructor turning a null array into NIL, which is type
        // 'U'.
        case 'A': return v.array_ref()->empty();
        case 'C':
        case 'M':
            for (char c : v.text())
                if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
            return true;
        default: return false;
    }
}

std::size_t LEN(const Value& v) {
    switch (v.type()) {
        case 'C':
        case 'M': return v.text().size();
        case 'A': return v.array_ref()->size();
        default: return 0;
    }
}

}  // namespace gesterr
