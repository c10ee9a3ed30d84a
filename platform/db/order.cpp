/*
 * Ties an NTX index file to the compiled key expression that gives its keys. Opening compiles the
 * expression text held in the index, while creating computes a key for each record and hands the
 * set over to be written. Either way the caller gets an Order that owns both, and the lookups then
 * use the expression's kind, width and decimals to turn a value into comparable key bytes.
 */
#include "platform/db/internal/order.h"

#include "platform/dos/dos.h"
#include "platform/rt/error.h"

namespace gesterr::db {

std::unique_ptr<Order> Order::open(const std::string& host_path, bool writable, bool shared,
                                   const FieldLookup& lookup) {
    auto index = Ntx::open(host_path, writable, shared);
    std::string why;
    try {
        KeyExpr key = KeyExpr::compile(index->expression(), lookup);
        if (key.width() == index->key_size()) return std::unique_ptr<Order>(new Order(std::move(index), std::move(key)));
        why = "key size does not match the key expression";
    } catch (const ExprError& e) {
        why = "key expression: " + e.reason;
    }
    // Both ways of failing end here: an expression that does not compile, and one whose width
    // differs from the file's key size.
    throw Failure{EDB_CORRUPTION, 0, dos::dos_path(host_path), why};
}

std::unique_ptr<Order> Order::create(const std::string& host_path, std::string_view text,
                                     bool unique, const FieldLookup& lookup,
                                     const FieldReader& read, std::uint32_t count,
                                     const std::function<void(std::uint32_t)>& load, bool shared) {
    KeyExpr key = KeyExpr::compile(text, lookup);
    NtxKeys keys(key.width());
    keys.reserve(count);
    for (std::uint32_t n = 1; n <= count; ++n) {
        // The record must be loaded before its key is computed, because the reader takes the
        // fields from whatever record was loaded last.
        load(n);
        keys.add(key.key(read), n);
    }
    NtxLayout layout{std::string(text), key.width(), key.decimals(), unique};
    auto index = Ntx::create(host_path, layout, std::move(keys), shared);
    return std::unique_ptr<Order>(new Order(std::move(index), std::move(key)));
}

std::string Order::search_key(const Value& v) const {
    char kind = v.is_memo() ? 'C' : v.type();
    if (kind != key_.kind())
        throw ExprError{EG_DATATYPE, std::string("a value of kind ") + kind + " sought in keys of kind " + key_.kind()};
    return key_bytes(v, key_.kind(), key_.width(), key_.decimals(), false);
}

bool Order::matches(std::string_view search) const {
    if (index_->eof()) return false;
    std::string k = index_->key();
    // A search longer than the key is cut to the key's size, so "SMITHSON" matches a five-byte key
    // "SMITH"; a shorter one matches as a prefix.
    search = search.substr(0, k.size());
    return k.compare(0, search.size(), search) == 0;
}

}  // namespace gesterr::db
