#include "platform/db/ntx.h"

namespace gesterr::db {

struct Ntx::Page {};
struct Ntx::Node {};
struct Ntx::Cache {};

void NtxKeys::add(std::string_view key, std::uint32_t recno) {
    std::string k(key.substr(0, static_cast<std::size_t>(key_size_)));
    k.resize(static_cast<std::size_t>(key_size_), ' ');
    bytes_ += k;
    recnos_.push_back(recno);
}
void NtxKeys::reserve(std::size_t n) {
    bytes_.reserve(n * static_cast<std::size_t>(key_size_));
    recnos_.reserve(n);
}

int ntx_max_items(int key_size) { return 1022 / (key_size + 10) - 1; }

std::unique_ptr<Ntx> Ntx::open(const std::string&, bool) { return nullptr; }
std::unique_ptr<Ntx> Ntx::create(const std::string&, const NtxLayout&, NtxKeys) { return nullptr; }
Ntx::~Ntx() = default;
bool Ntx::seek(std::string_view) { return false; }
bool Ntx::find(std::string_view, std::uint32_t) { return false; }
bool Ntx::first() { return false; }
bool Ntx::last() { return false; }
bool Ntx::next() { return false; }
bool Ntx::prev() { return false; }
std::uint32_t Ntx::recno() const { return 0; }
std::string Ntx::key() const { return {}; }
bool Ntx::insert(std::string_view, std::uint32_t) { return false; }
bool Ntx::remove(std::string_view, std::uint32_t) { return false; }

}  // namespace gesterr::db
