// The run time's dynamic value: NIL, number, character, date, logical, array,
// code block, object, memo, and the reference cell of pass-by-reference.
// Arrays, blocks, objects and references share on copy, as xBase values do;
// numbers, texts, dates and logicals copy. Texts are code page 437 bytes.
#pragma once
#include <compare>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace gesterr {

class Value;
using Array = std::vector<Value>;
using ArrayRef = std::shared_ptr<Array>;

// A calendar date as a Julian day number; 0 is the empty date.
struct Date {
    std::int32_t julian = 0;
    bool empty() const { return julian == 0; }
    auto operator<=>(const Date&) const = default;
};

// A memo field's text: VALTYPE "M", otherwise a character value.
struct Memo {
    std::string text;
};

// A code block: a callable with the name of the routine that made it, so that
// its evaluation shows on the call stack as "(b)" followed by that name.
struct Block {
    std::function<Value(std::span<Value>)> body;
    std::string owner;
};
using BlockRef = std::shared_ptr<const Block>;

// An object: a class name and its instance values in declaration order.
class Object {
public:
    virtual ~Object() = default;
    virtual std::string class_name() const = 0;
    virtual Array instance_values() const = 0;
};
using ObjectRef = std::shared_ptr<Object>;

// The cell that a variable passed by reference (@var) stands for.
using Ref = std::shared_ptr<Value>;

class Value {
public:
    Value() = default;
    Value(double n) : v_(n) {}
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    Value(T n) : v_(static_cast<double>(n)) {}
    Value(bool b) : v_(b) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(Date d) : v_(d) {}
    Value(Memo m) : v_(std::move(m)) {}
    // A null array, block, object or reference cell makes NIL.
    Value(ArrayRef a) { if (a) v_ = std::move(a); }
    Value(BlockRef b) { if (b) v_ = std::move(b); }
    Value(ObjectRef o) { if (o) v_ = std::move(o); }
    Value(Ref r) { if (r) v_ = std::move(r); }

    // A new array of these elements, or of n NIL elements.
    static Value array(Array elements = {});
    static Value array_of(std::size_t n);
    // A new code block.
    static Value block(std::function<Value(std::span<Value>)> body, std::string owner = "");
    // A new reference cell holding `initial`: the @var of a call. A cell
    // never holds a reference: given one, it holds the value that one holds.
    static Value reference(Value initial = {});

    // VALTYPE's letter: "U" NIL, "N", "C", "D", "L", "A", "B", "O", "M".
    // A reference answers for the value it holds.
    char type() const {
        static constexpr char letters[] = "UNCDLABOM";
        std::size_t i = v_.index();
        // A reference cell never holds a reference.
        return letters[i < sizeof letters - 1 ? i : std::get<Ref>(v_)->v_.index()];
    }

    bool is_nil() const { return type() == 'U'; }
    bool is_number() const { return type() == 'N'; }
    bool is_text() const { return type() == 'C'; }
    bool is_date() const { return type() == 'D'; }
    bool is_logical() const { return type() == 'L'; }
    bool is_array() const { return type() == 'A'; }
    bool is_block() const { return type() == 'B'; }
    bool is_object() const { return type() == 'O'; }
    bool is_memo() const { return type() == 'M'; }
    bool is_reference() const { return std::holds_alternative<Ref>(v_); }

    // Typed reads; each gives its kind's empty value when the value is of
    // another kind (0, "", the empty date, false, an empty array, null).
    double num() const {
        auto p = std::get_if<double>(&deref().v_);
        return p ? *p : 0.0;
    }
    // Character and memo values. On a temporary (SET(4).text()) the text is
    // returned as a copy, so that no reference outlives the value.
    const std::string& text() const&;
    std::string text() const&& { return text(); }
    Date date() const;
    bool logical() const;
    ArrayRef array_ref() const;
    BlockRef block_ref() const;
    ObjectRef object() const;

    // Array element i counted from 1; NIL when out of range or not an array.
    Value at(std::size_t i) const;
    // Stores into element i (from 1) of an array, never growing it, or into
    // the cell of a reference (i ignored) unless that cell holds an array,
    // whose element i is then stored. A reference `v` is stored as the value
    // it holds. Returns false when nothing is stored.
    bool store(std::size_t i, Value v) const;
    // The reference's cell, for storing a by-reference result.
    Ref cell() const;
    // The value itself, or what a reference holds; a copy on a temporary.
    const Value& deref() const& {
        if (auto r = std::get_if<Ref>(&v_)) return **r;
        return *this;
    }
    Value deref() const&& { return deref(); }

    // Evaluates a code block with these arguments; NIL when not a block.
    Value eval(std::span<Value> args = {}) const;
    template <typename... A>
    Value operator()(A&&... args) const {
        Value list[] = {Value(std::forward<A>(args))..., Value()};
        return eval(std::span<Value>(list, sizeof...(A)));
    }

    // Exact equality, as the "==" operator: same kind and same content; texts
    // compared in full; arrays, blocks and objects by identity.
    bool exactly_equals(const Value& other) const;

private:
    std::variant<std::monostate, double, std::string, Date, bool, ArrayRef, BlockRef, ObjectRef,
                 Memo, Ref>
        v_;
};

// A plain object of named slots, for classes the run time defines as data.
class DataObject : public Object {
public:
    DataObject(std::string class_name, Array values)
        : class_name_(std::move(class_name)), values_(std::move(values)) {}
    std::string class_name() const override { return class_name_; }
    Array instance_values() const override { return values_; }

private:
    std::string class_name_;
    Array values_;
};

char VALTYPE(const Value& v);
// Empty: 0, false, NIL, an empty array, a text of only blanks, tabs, CR and LF.
bool EMPTY(const Value& v);
// Length of a text or memo, element count of an array, 0 otherwise.
std::size_t LEN(const Value& v);

}  // namespace gesterr
