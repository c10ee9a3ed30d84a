// One open index of a work area: an NTX file and its compiled key
// expression, the only place where the work areas meet the index and key
// expression modules. Index operations throw what those modules throw (a
// Failure, an ExprError); the work area turns them into errors.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/db/internal/keyexpr.h"
#include "platform/db/internal/ntx.h"
#include "platform/rt/value.h"

namespace gesterr::db {

class Order {
public:
    // Opens an index (host path) whose key is compiled against `lookup`, as
    // Ntx::open does. Throws a Failure as Ntx::open does, EDB_CORRUPTION also
    // when its key does not compile or does not have the index's key size.
    static std::unique_ptr<Order> open(const std::string& host_path, bool writable, bool shared,
                                       const FieldLookup& lookup);

    // Writes a new index of `count` records on the key `text`: `load(n)`
    // makes record n the one that `read` reads; `shared` as Ntx::create. Throws ExprError for a key
    // that does not compile, a Failure as Ntx::create does, and what `load`
    // throws.
    static std::unique_ptr<Order> create(const std::string& host_path, std::string_view text,
                                         bool unique, const FieldLookup& lookup,
                                         const FieldReader& read, std::uint32_t count,
                                         const std::function<void(std::uint32_t)>& load, bool shared);

    const std::string& text() const { return index_->expression(); }
    // The key of the record that `read` reads.
    std::string key_of(const FieldReader& read) const { return key_.key(read); }
    // The search key of a value: cut, not padded, so a short text finds the
    // first key that begins with it. Throws ExprError (EG_DATATYPE) for a
    // value of another kind than the key's: a number has no place in an
    // index of texts.
    std::string search_key(const Value& v) const;
    // True when the current entry's key begins with `search`.
    bool matches(std::string_view search) const;

    Ntx& index() { return *index_; }

private:
    Order(std::unique_ptr<Ntx> index, KeyExpr key) : index_(std::move(index)), key_(std::move(key)) {}
    std::unique_ptr<Ntx> index_;
    KeyExpr key_;
};

}  // namespace gesterr::db
