#include "platform/db/internal/ntx.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "platform/db/internal/fileio.h"
#include "platform/dos/dos.h"

// The state of an open index:
// - layout_, max_items_, half_ are those of the header and never change;
//   root_ and free_ are the header's as this object last wrote or read them,
//   both 0 or a page offset below file_size_ (root_ never 0).
// - file_size_ is the file's size, grown by every page appended.
// - path_ is empty at eof; otherwise it runs from the root page down, each
//   frame's page a child of the one above at that frame's slot, and its
//   last frame stands on an entry (index below that page's count).
// - walked_ counts the pages a walk in direction_ (1 forward, -1 back, 0 a
//   descent) has met since it began; walk_key_ is the key a step left.
// - The cache holds pages as last written or read: a page on the path may
//   be older than the cache's, so an update reads its pages anew.
// - Under a hold, header_ is the header on disk; between holds another
//   process may have changed the file, and the next hold reads it anew.
// - marked_: this open wrote signature 0 on disk, its update (or, when
//   batching_, its batch of updates up to commit) is under way; in_step_:
//   between begin_update and finish_update. A dirty page of the cache
//   exists only while marked_. broken_: the index must be rebuilt: an update of this open failed
//   half-way (the disk keeps its mark), or the disk carried the mark of an
//   update that another open never finished. Every further use is refused
//   as a corruption that a rebuild mends, until a hold finds the index
//   whole again (another process rebuilt it).

namespace gesterr::db {

namespace {

constexpr std::uint32_t page_size = 1024;
constexpr std::uint16_t signature = 6;
constexpr int expression_room = 256;

// Header fields (byte offsets in page 0).
enum : std::size_t {
    h_signature = 0, h_version = 2, h_root = 4, h_free = 8, h_item_size = 12, h_key_size = 14,
    h_decimals = 16, h_max = 18, h_half = 20, h_expression = 22, h_unique = 278,
};

void read_page_bytes(const File& file, std::uint8_t* buffer, std::size_t size, std::uint64_t offset) {
    if (file.read(buffer, size, offset) < size) file.corrupt("file ends inside page " + std::to_string(offset));
}

// Where item slot i lies in a page written by us: after the count and the
// table of max+1 offsets, slots in physical order.
std::size_t slot_offset(int max_items, int item_size, int i) {
    return 2 + 2 * static_cast<std::size_t>(max_items + 1) + static_cast<std::size_t>(i * item_size);
}

}  // namespace

int ntx_max_items(int key_size) { return 1022 / (key_size + 10) - 1; }

// A page as read, checked on arrival: its count is within the page maximum,
// every table entry in use points to a whole slot inside the page, and
// every child pointer is 0 or a page of the file.
struct Ntx::Page {
    std::uint32_t offset = 0;
    int key_size = 0;
    std::array<std::uint8_t, page_size> raw{};

    int count() const { return get16(raw.data()); }
    std::size_t slot(int i) const { return get16(raw.data() + 2 + 2 * i); }
    std::uint32_t child(int i) const { return get32(raw.data() + slot(i)); }
    std::uint32_t recno(int i) const { return get32(raw.data() + slot(i) + 4); }
    std::string_view key(int i) const {
        return {reinterpret_cast<const char*>(raw.data() + slot(i) + 8), static_cast<std::size_t>(key_size)};
    }
    bool leaf() const { return child(0) == 0; }

    // Makes `p` this leaf with one more item at `at` (below count() <
    // max_items), laid out as write_node lays out a page: slots in key order.
    void inserted(Page* p, int at, std::uint32_t recno, std::string_view k, int max_items) const {
        p->offset = offset;
        p->key_size = key_size;
        const int n = count() + 1;
        const std::size_t item = static_cast<std::size_t>(key_size) + 8;
        put16(p->raw.data(), static_cast<unsigned>(n));
        for (int i = 0; i <= max_items; ++i) {
            std::size_t s = slot_offset(max_items, key_size + 8, i);
            put16(p->raw.data() + 2 + 2 * i, static_cast<unsigned>(s));
            std::uint8_t* to = p->raw.data() + s;
            if (i == at) {
                put32(to + 4, recno);
                std::memcpy(to + 8, k.data(), item - 8);
            } else if (i < n) {
                std::memcpy(to, raw.data() + slot(i < at ? i : i - 1), item);
            } else if (i == n) {
                put32(to, child(n - 1));
            }
        }
    }
};

// A page taken apart for an update: its items in key order and the child
// pointer of the keys above the last one.
struct Ntx::Node {
    struct Item {
        std::uint32_t child;
        std::uint32_t recno;
        std::string key;
    };
    std::vector<Item> items;
    std::uint32_t right = 0;

    static Node of(const Page& p) {
        Node n;
        for (int i = 0; i < p.count(); ++i) n.items.push_back({p.child(i), p.recno(i), std::string(p.key(i))});
        n.right = p.child(p.count());
        return n;
    }
    std::uint32_t child(std::size_t i) const { return i < items.size() ? items[i].child : right; }
    void set_child(std::size_t i, std::uint32_t c) { (i < items.size() ? items[i].child : right) = c; }
};

// Pages read or written, at most `limit`. A page's weight is set each time
// it is used, higher for a page with children than for a leaf; room is made
// by a clock hand that lowers the weights it passes and takes the first page
// it finds at zero, so that the pages that every descent goes through stay
// and leaves used once leave first. A dirty page (a batched update not yet
// on disk) is written before it leaves. The path holds its own pages, so
// forgetting one is safe. Pages are found by their number in the file
// (offset / page_size), through a table as long as the file's pages.
struct Ntx::Cache {
    static constexpr std::size_t limit = 32768;  // 32 MiB of pages
    static constexpr int leaf_weight = 1, upper_weight = 4;
    struct Slot {
        std::shared_ptr<const Page> page;
        int weight;
        int use_weight;  // weight_of(*page), the weight each use gives back
        bool dirty;
    };
    std::vector<Slot> slots;
    // where[offset / page_size]: 1 + the slot of the page at that offset, 0
    // when it is not cached.
    std::vector<std::uint32_t> where;
    std::size_t hand = 0;
    // A page that left the cache and that nothing else holds, for the next
    // page made (pages are too large for the allocator's fast path).
    std::shared_ptr<Page> spare;

    bool full() const { return slots.size() == limit; }

    std::shared_ptr<Page> new_page() {
        if (!spare) return std::make_shared<Page>();
        auto p = std::move(spare);
        p->raw.fill(0);
        return p;
    }
    void recycle(std::shared_ptr<const Page> p) {
        if (p.use_count() == 1) spare = std::const_pointer_cast<Page>(std::move(p));
    }

    static int weight_of(const Page& p) { return p.leaf() ? leaf_weight : upper_weight; }

    Slot* slot_of(std::uint32_t offset) {
        std::size_t n = offset / page_size;
        return n < where.size() && where[n] != 0 ? &slots[where[n] - 1] : nullptr;
    }
    void place(std::uint32_t offset, std::size_t slot) {
        std::size_t n = offset / page_size;
        if (n >= where.size()) where.resize(n + 1, 0);
        where[n] = static_cast<std::uint32_t>(slot + 1);
    }
    // The cached page at `offset`, or null.
    const std::shared_ptr<const Page>* find(std::uint32_t offset) {
        Slot* s = slot_of(offset);
        if (!s) return nullptr;
        s->weight = s->use_weight;
        return &s->page;
    }
    // The slot that the next page takes: a new one, or the one the hand
    // finds at weight zero, handed to `leave` first.
    template <typename Leave>
    Slot& room(Leave&& leave) {
        if (!full()) return slots.emplace_back();
        for (;; hand = (hand + 1) % slots.size()) {
            Slot& s = slots[hand];
            if (s.weight > 0) {
                --s.weight;
                continue;
            }
            leave(s);
            where[s.page->offset / page_size] = 0;
            hand = (hand + 1) % slots.size();
            return s;
        }
    }
    void drop(std::uint32_t offset) {
        Slot* s = slot_of(offset);
        if (!s) return;
        std::size_t i = static_cast<std::size_t>(s - slots.data());
        where[offset / page_size] = 0;
        if (i + 1 != slots.size()) {
            slots[i] = std::move(slots.back());
            place(slots[i].page->offset, i);
        }
        slots.pop_back();
        if (hand >= slots.size()) hand = 0;
    }
    void clear() {
        slots.clear();
        where.clear();
        hand = 0;
    }
};

void NtxKeys::add(std::string_view key, std::uint32_t recno) {
    std::size_t size = static_cast<std::size_t>(key_size_);
    std::size_t used = std::min(key.size(), size);
    bytes_.append(key.data(), used);
    bytes_.append(size - used, ' ');
    recnos_.push_back(recno);
}

void NtxKeys::reserve(std::size_t n) {
    bytes_.reserve(n * static_cast<std::size_t>(key_size_));
    recnos_.reserve(n);
}

Ntx::Ntx(File file, bool writable)
    : file_(std::move(file)), writable_(writable), cache_(std::make_unique<Cache>()) {}

// Closing commits a batch of updates; one that cannot be written leaves
// the mark on disk, so the next open refuses the index until its rebuild.
Ntx::~Ntx() {
    try {
        commit();
    } catch (const Failure&) {
    }
}

void Ntx::keep(std::shared_ptr<const Page> p, bool dirty) {
    if (Cache::Slot* found = cache_->slot_of(p->offset)) {
        Cache::Slot& s = *found;
        s.dirty = s.dirty || dirty;
        s.weight = s.use_weight = Cache::weight_of(*p);
        cache_->recycle(std::exchange(s.page, std::move(p)));
        return;
    }
    Cache::Slot& s = cache_->room([&](const Cache::Slot& leaving) {
        if (leaving.dirty) write_page(*leaving.page);
    });
    s.weight = s.use_weight = Cache::weight_of(*p);
    s.dirty = dirty;
    cache_->place(p->offset, static_cast<std::size_t>(&s - cache_->slots.data()));
    s.page = std::move(p);
}

// A batched page reaches the disk: a failure loses it, so the index is to
// be rebuilt.
void Ntx::write_page(const Page& p) {
    try {
        file_.write(p.raw.data(), page_size, p.offset);
    } catch (const Failure&) {
        broken_ = true;
        throw;
    }
}

void Ntx::store(std::shared_ptr<const Page> p) {
    file_size_ = std::max<std::uint64_t>(file_size_, p->offset + page_size);
    if (!batching_) file_.write(p->raw.data(), page_size, p->offset);
    keep(std::move(p), batching_);
}

void Ntx::write_dirty() {
    std::vector<Cache::Slot*> dirty;
    for (auto& s : cache_->slots)
        if (s.dirty) dirty.push_back(&s);
    std::sort(dirty.begin(), dirty.end(), [](const Cache::Slot* a, const Cache::Slot* b) { return a->page->offset < b->page->offset; });
    for (Cache::Slot* s : dirty) {
        write_page(*s->page);
        s->dirty = false;
    }
}

bool Ntx::valid_page_offset(std::uint64_t offset) const {
    return offset >= page_size && offset % page_size == 0 && offset + page_size <= file_size_;
}

std::shared_ptr<const Ntx::Page> Ntx::fetch(std::uint32_t offset) {
    if (broken_) refuse();
    if (auto cached = cache_->find(offset)) return *cached;
    if (!valid_page_offset(offset)) file_.corrupt("page offset " + std::to_string(offset) + " is not a page of the file");
    auto p = cache_->new_page();
    p->offset = offset;
    p->key_size = layout_.key_size;
    read_page(p->raw.data(), offset);
    ++page_reads_;
    int n = p->count();
    if (n > max_items_) file_.corrupt("page " + std::to_string(offset) + " holds " + std::to_string(n) + " items, more than " + std::to_string(max_items_));
    std::size_t item_size = static_cast<std::size_t>(layout_.key_size) + 8;
    for (int i = 0; i <= n; ++i) {
        std::size_t s = p->slot(i);
        if (s < 2 || s + item_size > page_size) file_.corrupt("item offset " + std::to_string(s) + " outside page " + std::to_string(offset));
        std::uint32_t c = p->child(i);
        if (c != 0 && !valid_page_offset(c)) file_.corrupt("child offset " + std::to_string(c) + " in page " + std::to_string(offset));
    }
    keep(p, false);
    return p;
}

// Once the cache is full, pages leave it and are read again: they are then
// copied from a map of the file, which spares a system call each and gives
// the bytes that a read would (under the same hold, for a shared index). The
// map reaches past the file's end, so that the file can grow a while before
// it is made again.
void Ntx::read_page(std::uint8_t* to, std::uint32_t offset) {
    const std::uint64_t end = std::uint64_t{offset} + page_size;
    if (cache_->full() && end > map_.size()) map_ = file_.map(std::bit_ceil(file_size_));
    if (end > map_.size()) return read_page_bytes(file_, to, page_size, offset);
    if (!map_.read(to, offset, page_size)) file_.corrupt("file ends inside page " + std::to_string(offset));
}

bool Ntx::read_header() {
    if (file_size_ < 2 * page_size) file_.corrupt("file too short for a header and a root page");
    header_.assign(page_size, 0);
    read_page_bytes(file_, header_.data(), page_size, 0);
    const std::uint8_t* h = header_.data();
    std::uint16_t sig = get16(h + h_signature);
    if (sig != 6 && sig != 3 && sig != 0) file_.corrupt("signature " + std::to_string(sig));
    int key_size = get16(h + h_key_size);
    if (key_size == 0 || key_size > 256) file_.corrupt("key size " + std::to_string(key_size));
    if (get16(h + h_item_size) != key_size + 8) file_.corrupt("item size " + std::to_string(get16(h + h_item_size)) + " for key size " + std::to_string(key_size));
    int max = get16(h + h_max);
    if (max < 2 || slot_offset(max, key_size + 8, max + 1) > page_size)
        file_.corrupt("maximum of " + std::to_string(max) + " items does not fit a page");
    auto text = reinterpret_cast<const char*>(h + h_expression);
    std::size_t length = strnlen(text, expression_room);
    if (length == expression_room) file_.corrupt("key expression without its NUL");
    layout_.expression.assign(text, length);
    layout_.key_size = key_size;
    layout_.decimals = get16(h + h_decimals);
    layout_.unique = h[h_unique] != 0;
    max_items_ = max;
    half_ = max / 2;
    root_ = get32(h + h_root);
    free_ = get32(h + h_free);
    if (!valid_page_offset(root_)) file_.corrupt("root offset " + std::to_string(root_));
    if (free_ != 0 && !valid_page_offset(free_)) file_.corrupt("free page offset " + std::to_string(free_));
    return sig != 0;
}

void Ntx::refuse() const {
    file_.must_rebuild("the index does not match its table and must be rebuilt (DBREINDEX)");
}

void Ntx::write_header() {
    std::uint8_t* h = header_.data();
    put16(h + h_version, get16(h + h_version) + 1u);
    put32(h + h_root, root_);
    put32(h + h_free, free_);
    file_.write(h, page_size, 0);
}

std::unique_ptr<Ntx> Ntx::open(const std::string& host_path, bool writable, bool shared) {
    // The index of a table opened exclusively is as much its own.
    File file = File::open(host_path, writable ? HostFiles::read_write : HostFiles::read_only, !shared);
    std::unique_ptr<Ntx> ntx(new Ntx(std::move(file), writable));
    ntx->batching_ = !shared;
    if (shared) ntx->file_.lock_range_waiting(0, kRangeLocks, HostFiles::read_hold, EDB_OPEN);
    try {
        // The size is read under the hold: another process's update may have
        // grown the file since it was opened.
        // A shared index is measured under its hold; an exclusive table's
        // index has no other writer since the table was opened.
        ntx->file_size_ = shared ? ntx->file_.size_now() : ntx->file_.size_at_open();
        // An index that an update left marked opens, so that it can be
        // rebuilt; every other use refuses it.
        ntx->broken_ = !ntx->read_header();
        if (!ntx->broken_) ntx->fetch(ntx->root_);
    } catch (const Failure&) {
        if (shared) ntx->let_go();
        throw;
    }
    if (shared) ntx->let_go();
    return ntx;
}

namespace {

// Bottom-up writer of a new index: every page is written once, after its
// children, so the file grows front to back and the root comes last.
class Builder {
public:
    Builder(const File& file, int key_size, int max_items, const std::string& keys,
            const std::vector<std::uint32_t>& recnos)
        : file_(file), key_size_(key_size), max_(max_items), keys_(keys), recnos_(recnos) {
        // capacity_[h]: keys in a full tree of height h.
        capacity_.push_back(0);
        while (capacity_.back() < recnos.size())
            capacity_.push_back(static_cast<std::uint64_t>(max_) + (max_ + 1ull) * capacity_.back());
    }

    std::uint32_t build() {
        std::uint32_t root = page(static_cast<int>(capacity_.size()) - 1, recnos_.size());
        flush();
        return root;
    }
    std::uint64_t end() const { return next_; }

private:
    // Writes a subtree of height h holding the next n keys. A page gets the
    // fewest keys that let its children hold the rest, and the rest is
    // shared evenly, so every page but the root is at least half full.
    std::uint32_t page(int h, std::uint64_t n) {
        std::array<std::uint8_t, page_size> raw{};
        int k = 0;
        auto add = [&](std::uint32_t child, bool with_key) {
            std::size_t s = slot_offset(max_, key_size_ + 8, k);
            put32(raw.data() + s, child);
            if (with_key) {
                std::size_t i = taken_++;
                put32(raw.data() + s + 4, recnos_[i]);
                std::memcpy(raw.data() + s + 8, keys_.data() + i * static_cast<std::size_t>(key_size_), static_cast<std::size_t>(key_size_));
                ++k;
            }
        };
        if (h <= 1) {
            for (std::uint64_t i = 0; i < n; ++i) add(0, true);
        } else {
            std::uint64_t below = capacity_[static_cast<std::size_t>(h - 1)];
            // The fewest k with (k+1) full subtrees and k keys holding n.
            std::uint64_t keys = n / (below + 1);
            keys = std::clamp<std::uint64_t>(keys, 1, static_cast<std::uint64_t>(max_));
            std::uint64_t rest = n - keys, share = rest / (keys + 1), extra = rest % (keys + 1);
            for (std::uint64_t i = 0; i <= keys; ++i) add(page(h - 1, share + (i < extra)), i < keys);
        }
        put16(raw.data(), static_cast<unsigned>(k));
        for (int i = 0; i <= max_; ++i) put16(raw.data() + 2 + 2 * i, static_cast<unsigned>(slot_offset(max_, key_size_ + 8, i)));
        return append(raw);
    }

    std::uint32_t append(const std::array<std::uint8_t, page_size>& raw) {
        std::uint32_t at = static_cast<std::uint32_t>(next_);
        buffer_.insert(buffer_.end(), raw.begin(), raw.end());
        next_ += page_size;
        if (buffer_.size() >= 256 * page_size) flush();
        return at;
    }

    void flush() {
        file_.write(buffer_.data(), buffer_.size(), buffer_start_);
        buffer_start_ += buffer_.size();
        buffer_.clear();
    }

    const File& file_;
    int key_size_, max_;
    const std::string& keys_;
    const std::vector<std::uint32_t>& recnos_;
    std::vector<std::uint64_t> capacity_;
    std::size_t taken_ = 0;
    std::uint64_t next_ = page_size;
    std::uint64_t buffer_start_ = page_size;
    std::vector<std::uint8_t> buffer_;
};

// Sorts keys (size bytes each) with their record numbers by key bytes,
// then by record number, then as given. Each key is sorted as one item that
// holds it whole with its record number and position, packed as big-endian
// 64-bit words, so that comparing items compares whole words and never
// reaches back into the key store: repeated keys and keys sharing a long
// prefix cost what distinct ones do. The sorted keys are then laid back in
// order, for the tree to be written from front to back.
template <std::size_t Words>
struct SortItem {
    std::array<std::uint64_t, Words> w;
};

std::uint64_t big_endian(std::uint64_t word) {
    return std::endian::native == std::endian::little ? __builtin_bswap64(word) : word;
}

// Sorts items that are equal in their words before k: a three-way
// quicksort on word k, the items equal in it sorted on word k + 1, so that
// repeated keys and long shared prefixes take one pass per word instead of
// a comparison of every word each time. Past `depth` partitions (a run of
// bad pivots), the rest is left to std::sort.
template <std::size_t Words>
void multikey_sort(SortItem<Words>* lo, SortItem<Words>* hi, std::size_t k, int depth) {
    // Items compared from word k on: the words before it are equal.
    auto before = [k](const SortItem<Words>& x, const SortItem<Words>& y) {
        for (std::size_t j = k; j + 1 < Words; ++j)
            if (x.w[j] != y.w[j]) return x.w[j] < y.w[j];
        return x.w[Words - 1] < y.w[Words - 1];
    };
    while (hi - lo > 16) {
        if (k + 1 == Words || depth-- == 0) {
            std::sort(lo, hi, before);
            return;
        }
        std::uint64_t a = lo->w[k], b = lo[(hi - lo) / 2].w[k], c = hi[-1].w[k];
        std::uint64_t pivot = std::max(std::min(a, b), std::min(std::max(a, b), c));
        SortItem<Words>*lt = lo, *i = lo, *gt = hi;
        while (i < gt) {
            if (i->w[k] < pivot) std::swap(*lt++, *i++);
            else if (i->w[k] > pivot) std::swap(*i, *--gt);
            else ++i;
        }
        multikey_sort(lt, gt, k + 1, depth);
        // The smaller side by recursion, the larger by the loop.
        if (lt - lo < hi - gt) {
            multikey_sort(lo, lt, k, depth);
            lo = gt;
        } else {
            multikey_sort(gt, hi, k, depth);
            hi = lt;
        }
    }
    std::sort(lo, hi, before);
}

template <std::size_t Words>
void sort_items(std::string& keys, std::vector<std::uint32_t>& recnos, std::size_t size) {
    std::vector<SortItem<Words>> items(recnos.size());
    // The key padded with zeros, then the record number and the position as
    // the last word.
    std::array<unsigned char, Words * 8> bytes{};
    for (std::uint32_t i = 0; i < items.size(); ++i) {
        std::memcpy(bytes.data(), keys.data() + i * size, size);
        for (std::size_t k = 0; k + 1 < Words; ++k) {
            std::memcpy(&items[i].w[k], bytes.data() + k * 8, 8);
            items[i].w[k] = big_endian(items[i].w[k]);
        }
        items[i].w[Words - 1] = static_cast<std::uint64_t>(recnos[i]) << 32 | i;
    }
    multikey_sort(items.data(), items.data() + items.size(), 0, 2 * std::bit_width(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        for (std::size_t k = 0; k + 1 < Words; ++k) {
            std::uint64_t word = big_endian(items[i].w[k]);
            std::memcpy(bytes.data() + k * 8, &word, 8);
        }
        std::memcpy(keys.data() + i * size, bytes.data(), size);
        recnos[i] = static_cast<std::uint32_t>(items[i].w[Words - 1] >> 32);
    }
}

// The sort of each item width: the key rounded up to words, and one more.
template <std::size_t... Extra>
void sort_keys(std::string& keys, std::vector<std::uint32_t>& recnos, std::size_t size,
               std::index_sequence<Extra...>) {
    using Sort = void (*)(std::string&, std::vector<std::uint32_t>&, std::size_t);
    static constexpr Sort sorts[] = {&sort_items<Extra + 2>...};
    sorts[(size + 7) / 8 - 1](keys, recnos, size);
}

// Key sizes 1 to 256: 2 to 33 words.
void sort_keys(std::string& keys, std::vector<std::uint32_t>& recnos, int key_size) {
    sort_keys(keys, recnos, static_cast<std::size_t>(key_size), std::make_index_sequence<32>());
}

// Keeps the first of each run of equal keys (sorted).
void keep_first_of_each(std::string& keys, std::vector<std::uint32_t>& recnos, std::size_t size) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < recnos.size(); ++i) {
        if (kept > 0 && std::memcmp(keys.data() + (kept - 1) * size, keys.data() + i * size, size) == 0) continue;
        std::memmove(keys.data() + kept * size, keys.data() + i * size, size);
        recnos[kept++] = recnos[i];
    }
    keys.resize(kept * size);
    recnos.resize(kept);
}

}  // namespace

std::unique_ptr<Ntx> Ntx::create(const std::string& host_path, const NtxLayout& layout, NtxKeys keys, bool shared) {
    if (layout.key_size < 1 || layout.key_size > 256 || layout.expression.size() >= expression_room ||
        keys.key_size() != layout.key_size) {
        throw Failure{EDB_CREATE, 1, dos::dos_path(host_path), "key layout out of range"};  // invalid function
    }
    File file = File::open(host_path, HostFiles::create);
    // Other processes read and update the index under their holds: it is
    // emptied and written under a write hold, and its header's version
    // follows the old one, so that their next hold sees a new header and
    // forgets the pages they read.
    file.lock_range_waiting(0, kRangeLocks, HostFiles::write_hold, EDB_CREATE);
    std::uint8_t old[4] = {};
    const unsigned version = file.read(old, sizeof old, 0) == sizeof old ? get16(old + h_version) : 0;
    file.empty();
    std::unique_ptr<Ntx> ntx(new Ntx(std::move(file), true));
    ntx->batching_ = !shared;
    ntx->layout_ = layout;
    ntx->max_items_ = ntx_max_items(layout.key_size);
    ntx->half_ = ntx->max_items_ / 2;

    sort_keys(keys.bytes_, keys.recnos_, layout.key_size);
    if (layout.unique) keep_first_of_each(keys.bytes_, keys.recnos_, static_cast<std::size_t>(layout.key_size));
    {
        Builder builder(ntx->file_, layout.key_size, ntx->max_items_, keys.bytes_, keys.recnos_);
        ntx->root_ = builder.build();
        ntx->file_size_ = builder.end();
        ntx->header_.assign(page_size, 0);
        std::uint8_t* h = ntx->header_.data();
        put16(h + h_signature, signature);
        put16(h + h_item_size, static_cast<unsigned>(layout.key_size + 8));
        put16(h + h_key_size, static_cast<unsigned>(layout.key_size));
        put16(h + h_decimals, static_cast<unsigned>(layout.decimals));
        put16(h + h_max, static_cast<unsigned>(ntx->max_items_));
        put16(h + h_half, static_cast<unsigned>(ntx->half_));
        std::memcpy(h + h_expression, layout.expression.data(), layout.expression.size());
        h[h_unique] = layout.unique ? 1 : 0;
        put16(h + h_version, version);
        ntx->write_header();
    }
    ntx->let_go();
    return ntx;
}

// --- Walking -------------------------------------------------------------

// Adds a frame; `index` -1 stands for the page's right-most slot. A path
// longer than the file has pages, or one that meets a page twice, is a
// cycle in the file.
void Ntx::push(Path& path, std::uint32_t offset, int index) {
    if (path.size() >= file_size_ / page_size) file_.corrupt("descent deeper than the file's pages");
    for (const auto& f : path)
        if (f.page->offset == offset) file_.corrupt("page " + std::to_string(offset) + " is its own descendant");
    // A walk in one direction meets each page once: more pages than the
    // file holds means that pages share a subtree.
    if (++walked_ > file_size_ / page_size) file_.corrupt("a walk meets more pages than the file holds");
    Frame& f = path.emplace_back(Frame{fetch(offset), index});
    if (index < 0) f.index = f.page->count();
}

void Ntx::start_walk(int direction) {
    direction_ = direction;
    walked_ = 0;
}

void Ntx::descend_leftmost(Path& path, std::uint32_t offset) {
    while (offset != 0) {
        push(path, offset, 0);
        offset = path.back().page->child(0);
    }
}

void Ntx::descend_rightmost(Path& path, std::uint32_t offset) {
    while (offset != 0) {
        push(path, offset, -1);
        offset = path.back().page->child(path.back().index);
    }
}

// Climbs to the next entry at or after the path's end; false at eof.
bool Ntx::settle_right(Path& path) {
    while (!path.empty() && path.back().index >= path.back().page->count()) path.pop_back();
    return !path.empty();
}

// Climbs to the entry just before the path's end; false before the first.
bool Ntx::settle_left(Path& path) {
    while (!path.empty()) {
        if (path.back().index > 0) {
            --path.back().index;
            return true;
        }
        path.pop_back();
    }
    return false;
}

// The path from the root to a leaf position of the first entry >= key
// (compared over key's length; by (key, recno) when by_record).
void Ntx::descend(Path& path, std::string_view key, std::uint32_t recno, bool by_record) {
    start_walk(0);
    path.clear();
    std::uint32_t offset = root_;
    while (offset != 0) {
        push(path, offset, 0);
        const Page& p = *path.back().page;
        int low = 0, high = p.count();
        while (low < high) {
            int mid = (low + high) / 2;
            int c = std::memcmp(p.key(mid).data(), key.data(), key.size());
            bool below = c < 0 || (c == 0 && by_record && p.recno(mid) < recno);
            if (below) low = mid + 1;
            else high = mid;
        }
        path.back().index = low;
        offset = p.child(low);
    }
}

std::string Ntx::padded(std::string_view key) const {
    std::string k(key.substr(0, static_cast<std::size_t>(layout_.key_size)));
    k.resize(static_cast<std::size_t>(layout_.key_size), ' ');
    return k;
}

bool Ntx::seek(std::string_view key) {
    key = key.substr(0, static_cast<std::size_t>(layout_.key_size));
    descend(path_, key, 0, false);
    if (!settle_right(path_)) return false;
    return path_.back().page->key(path_.back().index).substr(0, key.size()) == key;
}

bool Ntx::find(std::string_view key, std::uint32_t recno) {
    std::string k = padded(key);
    descend(path_, k, recno, true);
    if (settle_right(path_) && this->recno() == recno && this->key() == k) return true;
    path_.clear();
    return false;
}

bool Ntx::first() {
    start_walk(1);
    path_.clear();
    descend_leftmost(path_, root_);
    return settle_right(path_);
}

bool Ntx::last() {
    start_walk(-1);
    path_.clear();
    descend_rightmost(path_, root_);
    return settle_left(path_);
}

// Keys met by a walk never go against its direction: pages reached twice
// through different parents would bring smaller keys back.
bool Ntx::next() {
    if (path_.empty()) return false;
    if (direction_ != 1) start_walk(1);
    walk_key_.assign(path_.back().page->key(path_.back().index));
    Frame& f = path_.back();
    ++f.index;
    descend_leftmost(path_, f.page->child(f.index));
    if (!settle_right(path_)) return false;
    if (path_.back().page->key(path_.back().index) < walk_key_) file_.corrupt("keys out of order");
    return true;
}

bool Ntx::prev() {
    if (path_.empty()) return last();
    if (direction_ != -1) start_walk(-1);
    walk_key_.assign(path_.back().page->key(path_.back().index));
    Path saved = path_;
    const Frame& f = path_.back();
    descend_rightmost(path_, f.page->child(f.index));
    if (settle_left(path_)) {
        if (path_.back().page->key(path_.back().index) > walk_key_) file_.corrupt("keys out of order");
        return true;
    }
    path_ = std::move(saved);
    return false;
}

std::uint32_t Ntx::recno() const { return path_.empty() ? 0 : path_.back().page->recno(path_.back().index); }

std::uint32_t Ntx::recno_after() const {
    if (path_.empty()) return 0;
    const Frame& f = path_.back();
    bool leaf = f.page->child(f.index + 1) == 0;
    return leaf && f.index + 1 < f.page->count() ? f.page->recno(f.index + 1) : 0;
}

std::string Ntx::key() const {
    return path_.empty() ? std::string() : std::string(path_.back().page->key(path_.back().index));
}

// --- Updates -------------------------------------------------------------

void Ntx::require_writable() const {
    if (!writable_) file_.fail(EDB_WRITE, dos::kAccessDenied);
}

void Ntx::write_node(std::uint32_t offset, const Node& node) {
    auto p = cache_->new_page();
    p->offset = offset;
    p->key_size = layout_.key_size;
    std::size_t size = static_cast<std::size_t>(layout_.key_size);
    int n = static_cast<int>(node.items.size());
    put16(p->raw.data(), static_cast<unsigned>(n));
    for (int i = 0; i <= max_items_; ++i) {
        std::size_t s = slot_offset(max_items_, layout_.key_size + 8, i);
        put16(p->raw.data() + 2 + 2 * i, static_cast<unsigned>(s));
        if (i < n) {
            const auto& item = node.items[static_cast<std::size_t>(i)];
            put32(p->raw.data() + s, item.child);
            put32(p->raw.data() + s + 4, item.recno);
            std::memcpy(p->raw.data() + s + 8, item.key.data(), size);
        } else if (i == n) {
            put32(p->raw.data() + s, node.right);
        }
    }
    store(std::move(p));
}

std::uint32_t Ntx::allocate_page() {
    if (free_ == 0) {
        std::uint32_t at = static_cast<std::uint32_t>((file_size_ + page_size - 1) / page_size * page_size);
        file_size_ = at + page_size;
        return at;
    }
    std::uint32_t at = free_;
    if (!valid_page_offset(at)) file_.corrupt("free page offset " + std::to_string(at));
    std::uint8_t next[4];
    read_page_bytes(file_, next, 4, at);
    free_ = get32(next);
    if (free_ != 0 && (!valid_page_offset(free_) || free_ == at)) file_.corrupt("free page chain at " + std::to_string(at));
    cache_->drop(at);
    return at;
}

void Ntx::free_page(std::uint32_t offset) {
    std::array<std::uint8_t, page_size> raw{};
    put32(raw.data(), free_);
    file_.write(raw.data(), page_size, offset);
    cache_->drop(offset);
    free_ = offset;
}

void Ntx::begin_update() {
    require_writable();
    if (broken_) refuse();
    in_step_ = true;
    if (marked_) return;
    // Signature 0: no reader takes the file for an index until it is whole.
    const std::uint8_t unfinished[2] = {0, 0};
    marked_ = true;
    try {
        file_.write(unfinished, sizeof unfinished, h_signature);
    } catch (const Failure&) {
        broken_ = true;
        throw;
    }
}

void Ntx::finish_update() {
    if (!std::exchange(in_step_, false) || broken_ || batching_) return;
    clear_mark();
}

void Ntx::commit() {
    if (!marked_ || in_step_ || broken_) return;
    write_dirty();
    clear_mark();
}

// The header written back whole, its signature over the mark.
void Ntx::clear_mark() {
    try {
        write_header();
    } catch (const Failure&) {
        broken_ = true;
        throw;
    }
    marked_ = false;
}

void Ntx::hold(bool writing) {
    file_.lock_range_waiting(0, kRangeLocks, writing ? HostFiles::write_hold : HostFiles::read_hold,
                             writing ? EDB_WRITE : EDB_READ);
    if (marked_ && !broken_) return;  // this open's own update: the header on disk is not whole
    std::vector<std::uint8_t> was = header_;
    try {
        file_size_ = file_.size_now();
        // Under the hold no other open is updating: a mark on disk is one
        // that an update left when it failed or its process was killed.
        bool whole = read_header();
        if (!whole) {
            broken_ = true;
            refuse();
        }
    } catch (const Failure&) {
        let_go();
        throw;
    }
    // Whole again: another process rebuilt the index.
    broken_ = marked_ = in_step_ = false;
    if (header_ == was) return;
    cache_->clear();
    path_.clear();
}

void Ntx::let_go() { file_.lock_range(0, kRangeLocks, HostFiles::release); }

void Ntx::abandon_update() { broken_ = broken_ || in_step_; }

bool Ntx::updating(const std::function<bool()>& step) {
    bool own = !in_step_;
    begin_update();
    bool done = false;
    try {
        done = step();
    } catch (const Failure&) {
        broken_ = true;
        throw;
    }
    if (own) finish_update();
    return done;
}

bool Ntx::insert(std::string_view key, std::uint32_t recno) {
    return updating([&] { return insert_entry(key, recno); });
}

bool Ntx::remove(std::string_view key, std::uint32_t recno) {
    return updating([&] { return remove_entry(key, recno); });
}

bool Ntx::insert_entry(std::string_view key, std::uint32_t recno) {
    std::string k = padded(key);
    if (layout_.unique) {
        if (seek(k)) {
            path_.clear();
            return false;
        }
    }
    Path path;
    descend(path, k, recno, true);
    path_.clear();
    const Page& leaf = *path.back().page;
    if (leaf.count() < max_items_) {
        auto p = cache_->new_page();
        leaf.inserted(p.get(), path.back().index, recno, k, max_items_);
        path.clear();
        store(std::move(p));
        return true;
    }
    Node node = Node::of(leaf);
    std::uint32_t offset = path.back().page->offset;
    node.items.insert(node.items.begin() + path.back().index, Node::Item{0, recno, k});
    path.pop_back();
    while (node.items.size() > static_cast<std::size_t>(max_items_)) {
        // Split: the middle item goes up between the two halves.
        std::size_t mid = node.items.size() / 2;
        Node right;
        right.items.assign(node.items.begin() + static_cast<std::ptrdiff_t>(mid) + 1, node.items.end());
        right.right = node.right;
        Node::Item up = node.items[mid];
        node.right = up.child;
        node.items.resize(mid);
        std::uint32_t right_offset = allocate_page();
        write_node(right_offset, right);
        write_node(offset, node);
        up.child = offset;
        if (path.empty()) {
            Node root;
            root.items.push_back(up);
            root.right = right_offset;
            offset = allocate_page();
            root_ = offset;
            node = std::move(root);
            break;
        }
        std::size_t j = static_cast<std::size_t>(path.back().index);
        node = Node::of(*fetch(path.back().page->offset));
        offset = path.back().page->offset;
        path.pop_back();
        node.items.insert(node.items.begin() + static_cast<std::ptrdiff_t>(j), up);
        node.set_child(j + 1, right_offset);
    }
    write_node(offset, node);
    return true;
}

bool Ntx::remove_entry(std::string_view key, std::uint32_t recno) {
    std::string k = padded(key);
    Path path;
    descend(path, k, recno, true);
    path_.clear();
    if (!settle_right(path) || path.back().page->recno(path.back().index) != recno ||
        path.back().page->key(path.back().index) != k)
        return false;
    Frame at = path.back();
    std::uint32_t offset = at.page->offset;
    Node node = Node::of(*at.page);
    std::size_t i = static_cast<std::size_t>(at.index);
    if (node.items[i].child == 0) {
        node.items.erase(node.items.begin() + static_cast<std::ptrdiff_t>(i));
        path.pop_back();
        fix_underflow(std::move(path), offset, std::move(node));
    } else {
        // An inner entry takes the place of its predecessor, the last entry
        // of the leaf at the right end of its left subtree.
        descend_rightmost(path, node.items[i].child);
        Frame leaf_frame = path.back();
        path.pop_back();
        Node leaf = Node::of(*leaf_frame.page);
        if (leaf.items.empty()) file_.corrupt("empty page " + std::to_string(leaf_frame.page->offset) + " below an entry");
        node.items[i].recno = leaf.items.back().recno;
        node.items[i].key = leaf.items.back().key;
        leaf.right = leaf.items.back().child;
        leaf.items.pop_back();
        write_node(offset, node);
        fix_underflow(std::move(path), leaf_frame.page->offset, std::move(leaf));
    }
    return true;
}

// Writes a page that lost an item, then restores the half-page minimum up
// the path: borrow through the parent from a sibling that can spare an
// item, or merge with a sibling and repeat on the parent. A root left with
// no key hands over to its only child.
void Ntx::fix_underflow(Path path, std::uint32_t offset, Node node) {
    while (true) {
        if (path.empty()) {
            if (node.items.empty() && node.right != 0) {
                root_ = node.right;
                free_page(offset);
            } else {
                write_node(offset, node);
            }
            return;
        }
        if (node.items.size() >= static_cast<std::size_t>(half_)) {
            write_node(offset, node);
            return;
        }
        std::uint32_t parent_offset = path.back().page->offset;
        std::size_t j = static_cast<std::size_t>(path.back().index);
        // The path's copy of the parent may predate this update: read it anew.
        Node parent = Node::of(*fetch(parent_offset));
        path.pop_back();
        Node left, right;
        std::uint32_t left_offset = j > 0 ? parent.child(j - 1) : 0;
        std::uint32_t right_offset = j < parent.items.size() ? parent.child(j + 1) : 0;
        if (left_offset == offset || right_offset == offset) file_.corrupt("page " + std::to_string(offset) + " is its own sibling");
        if (left_offset != 0) left = Node::of(*fetch(left_offset));
        if (right_offset != 0) right = Node::of(*fetch(right_offset));
        if (left_offset != 0 && left.items.size() > static_cast<std::size_t>(half_)) {
            Node::Item& sep = parent.items[j - 1];
            node.items.insert(node.items.begin(), Node::Item{left.right, sep.recno, sep.key});
            sep.recno = left.items.back().recno;
            sep.key = left.items.back().key;
            left.right = left.items.back().child;
            left.items.pop_back();
            write_node(left_offset, left);
            write_node(offset, node);
            write_node(parent_offset, parent);
            return;
        }
        if (right_offset != 0 && right.items.size() > static_cast<std::size_t>(half_)) {
            Node::Item& sep = parent.items[j];
            node.items.push_back(Node::Item{node.right, sep.recno, sep.key});
            sep.recno = right.items.front().recno;
            sep.key = right.items.front().key;
            node.right = right.items.front().child;
            right.items.erase(right.items.begin());
            write_node(right_offset, right);
            write_node(offset, node);
            write_node(parent_offset, parent);
            return;
        }
        // Merge into the left one of the pair; the separator comes down.
        std::size_t sep_index = left_offset != 0 ? j - 1 : j;
        Node& keep = left_offset != 0 ? left : node;
        Node& gone = left_offset != 0 ? node : right;
        std::uint32_t keep_offset = left_offset != 0 ? left_offset : offset;
        std::uint32_t gone_offset = left_offset != 0 ? offset : right_offset;
        if (gone_offset == 0) file_.corrupt("page " + std::to_string(offset) + " without a sibling");
        const Node::Item& sep = parent.items[sep_index];
        keep.items.push_back(Node::Item{keep.right, sep.recno, sep.key});
        keep.items.insert(keep.items.end(), gone.items.begin(), gone.items.end());
        keep.right = gone.right;
        if (keep.items.size() > static_cast<std::size_t>(max_items_)) file_.corrupt("pages too full to merge");
        parent.items.erase(parent.items.begin() + static_cast<std::ptrdiff_t>(sep_index));
        parent.set_child(sep_index, keep_offset);
        write_node(keep_offset, keep);
        free_page(gone_offset);
        offset = parent_offset;
        node = std::move(parent);
    }
}

}  // namespace gesterr::db
