// NTX index files: a B-tree of fixed-length keys and record numbers in
// 1024-byte pages, read and written in the NTX driver's layout (signature 6,
// byte-offset page pointers, offset table in key order, header tail zero).
// Opening reads only the header and the root page; a seek reads at most one
// page per level of the tree. Every offset and count read from the file is
// checked before use: a damaged file throws a Failure (EDB_CORRUPTION), never
// crashes, loops or reads out of bounds; so is a walk whose keys go against
// its direction or that meets more pages than the file holds (pages shared
// by two parents). Every other failure throws a Failure too: EDB_OPEN,
// EDB_CREATE, EDB_READ, EDB_WRITE.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/internal/fileio.h"

namespace gesterr::db {

// What a new index holds: its key expression and key layout.
struct NtxLayout {
    std::string expression;  // at most 255 bytes, written NUL-terminated
    int key_size = 0;        // 1..256
    int decimals = 0;        // decimals of a numeric key, 0 otherwise
    bool unique = false;     // keep only the first record of each key
};

// Keys gathered for INDEX ON, kept in one flat buffer: key_size bytes per
// key (shorter keys are padded with blanks, longer ones cut).
class NtxKeys {
public:
    explicit NtxKeys(int key_size) : key_size_(key_size) {}
    void add(std::string_view key, std::uint32_t recno);
    void reserve(std::size_t n);
    std::size_t size() const { return recnos_.size(); }
    int key_size() const { return key_size_; }

private:
    friend class Ntx;
    int key_size_;
    std::string bytes_;
    std::vector<std::uint32_t> recnos_;
};

class Ntx {
public:
    // Opens an existing index (host path), denying every other open unless
    // `shared`. Reads the header and the root page only; an index that an
    // update left marked opens too, refusing every use but its rebuild (see
    // begin_update). `writable` opens it for updates as well; `shared` reads
    // them under a read hold (see hold), for an index that other processes
    // update. An index not shared batches its updates (see commit).
    static std::unique_ptr<Ntx> open(const std::string& host_path, bool writable = true, bool shared = false);

    // INDEX ON: writes a new index file (replacing any file of that name,
    // under a write hold taken as hold does; EDB_CREATE with DOS error 33
    // when it never could)
    // holding `keys` in key order, equal keys in ascending record order (a
    // unique index keeps the lowest record of each key). The tree is built
    // bottom-up in one pass with pages filled as far as the count allows.
    // Returns the open index positioned nowhere (eof), `shared` as open
    // takes it.
    static std::unique_ptr<Ntx> create(const std::string& host_path, const NtxLayout& layout,
                                       NtxKeys keys, bool shared);

    // Closing commits (see commit); a commit that fails leaves the mark.
    ~Ntx();
    Ntx(const Ntx&) = delete;
    Ntx& operator=(const Ntx&) = delete;

    const std::string& expression() const { return layout_.expression; }
    int key_size() const { return layout_.key_size; }
    int decimals() const { return layout_.decimals; }
    bool unique() const { return layout_.unique; }

    // Ordered positioning; each returns true when positioned on an entry.
    // seek: first entry whose key is >= `key` comparing only key's length
    // (a longer key is cut to the key size); returns FOUND, true when that
    // entry begins with `key`. Not found: positioned on the next greater
    // entry, or at eof when there is none.
    bool seek(std::string_view key);
    // Positions on the entry (key, recno) exactly; false (eof) when absent.
    bool find(std::string_view key, std::uint32_t recno);
    bool first();  // false: the index is empty
    bool last();   // false: the index is empty
    bool next();   // false: moved past the last entry, now eof
    bool prev();   // false: already on the first entry (position kept);
                   // at eof, positions on the last entry
    // True when not positioned on an entry.
    bool eof() const { return path_.empty(); }
    // Record number and key of the current entry; 0 and "" at eof.
    std::uint32_t recno() const;
    std::string key() const;
    // The record number of the entry that next() would reach, when it is in
    // the current page (it is on most steps); 0 otherwise. For reading it
    // ahead.
    std::uint32_t recno_after() const;

    // Updates for appended and replaced records (the key is padded or cut
    // to the key size). insert: returns false when a unique index already
    // holds the key (nothing inserted). remove: returns false when the
    // entry (key, recno) is not in the index. Both leave the position at
    // eof. On an index opened read-only, EDB_WRITE with DOS error 5.
    // Each is one update unless it lies inside begin_update/finish_update.
    bool insert(std::string_view key, std::uint32_t recno);
    bool remove(std::string_view key, std::uint32_t recno);

    // An update in several steps. begin_update marks the file on disk as
    // being updated (signature 0, which no reader takes for a whole index)
    // before any page changes; finish_update writes the header back whole,
    // except on an index not shared, where the steps up to the next commit
    // are one batch: the mark is written at the first, changed pages stay
    // in memory (written when the cache needs their room) and commit writes
    // them and then the header.
    // A failure in between, or abandon_update (a write that goes with the
    // update failed elsewhere), leaves the mark: this open, and every open
    // that finds the mark (open and hold read it), refuses every further use
    // as a corruption whose Failure says that a rebuild (a new index made by
    // create over it) mends it. begin_update on an index already marked by
    // this open does nothing.
    void begin_update();
    void finish_update();
    void abandon_update();
    // Ends a batch of updates (see begin_update): writes the pages it
    // changed, then the header, whole. Nothing to do outside a batch or on
    // an index to rebuild. Throws EDB_WRITE, after which the index stays
    // marked and is refused.
    void commit();
    // Throws the corruption of an index to rebuild (see begin_update): for
    // an update that found the index not matching its table, after
    // abandon_update.
    [[noreturn]] void refuse() const;
    const std::string& host_path() const { return file_.host_path(); }

    // An index that other processes update too is used under its lock:
    // hold takes it, a read hold to read or a write hold to update (on the
    // bytes below kRangeLocks, which a writer in another process holds from
    // its first changed page to its header made whole), trying for about a
    // second while another process holds one that conflicts: EDB_READ or
    // EDB_WRITE with DOS error 33 when it never could. It then reads the
    // header anew and, when another process changed the index, forgets the
    // pages read and the position (eof); a mark that an unfinished update
    // left is refused (see begin_update), and an index found whole again
    // after one (another process rebuilt it) is used again. let_go gives the
    // lock back.
    void hold(bool writing);
    void let_go();

    // Pages read from the file since it was opened (header excluded); for
    // measurements.
    std::uint64_t page_reads() const { return page_reads_; }

private:
    struct Page;  // a page as read and checked
    struct Node;  // a page taken apart for an update
    // One step of the path from the root: a page and the entry of it that
    // the path goes through (the current entry on the last frame; on the
    // others, the child slot descended into, so that the entry of that slot
    // is the next one after the subtree).
    struct Frame {
        std::shared_ptr<const Page> page;
        int index;
    };
    using Path = std::vector<Frame>;
    struct Cache;

    Ntx(File file, bool writable);
    std::shared_ptr<const Page> fetch(std::uint32_t offset);
    void read_page(std::uint8_t* to, std::uint32_t offset);
    void keep(std::shared_ptr<const Page> p, bool dirty);  // into the cache
    void store(std::shared_ptr<const Page> p);  // a changed page: written, or kept dirty in a batch
    void write_page(const Page& p);
    void write_dirty();
    bool read_header();  // false: the header carries an update's mark
    void write_header();
    void clear_mark();
    void write_node(std::uint32_t offset, const Node& node);
    std::uint32_t allocate_page();
    void free_page(std::uint32_t offset);
    bool valid_page_offset(std::uint64_t offset) const;
    void push(Path& path, std::uint32_t page, int index);
    void start_walk(int direction);
    void descend_leftmost(Path& path, std::uint32_t page);
    void descend_rightmost(Path& path, std::uint32_t page);
    void descend(Path& path, std::string_view key, std::uint32_t recno, bool by_record);
    static bool settle_right(Path& path);
    static bool settle_left(Path& path);
    void fix_underflow(Path path, std::uint32_t offset, Node node);
    bool updating(const std::function<bool()>& step);
    bool insert_entry(std::string_view key, std::uint32_t recno);
    bool remove_entry(std::string_view key, std::uint32_t recno);
    void require_writable() const;
    std::string padded(std::string_view key) const;

    File file_;
    bool writable_;
    NtxLayout layout_;
    int max_items_ = 0;
    int half_ = 0;
    std::uint32_t root_ = 0;
    std::uint32_t free_ = 0;
    std::uint64_t file_size_ = 0;
    std::uint64_t page_reads_ = 0;
    std::vector<std::uint8_t> header_;  // the header page as read, tail kept
    Path path_;                         // from the root down to the current entry
    std::unique_ptr<Cache> cache_;
    FileMap map_;  // of the file, once the cache is full (see read_page)
    bool batching_ = false;  // not shared: updates wait for commit
    bool marked_ = false;
    bool in_step_ = false;
    bool broken_ = false;
    int direction_ = 0;
    std::uint64_t walked_ = 0;
    std::string walk_key_;
};

// Items per page for a key size: the most m such that the count, m+1 table
// entries and m+1 item slots fit in a page (key size 10 gives 50).
int ntx_max_items(int key_size);

}  // namespace gesterr::db
