// The table that many processes share at once in the stress test and its
// benchmark, the mix of work each process does on it, and the checks made
// afterwards. STRESS.DBF: NOM C(20), VILLE C(20), COMPTE N(10), NOTE M, with
// the indexes STRNOM (NOM) and STRVILLE (VILLE+NOM). Every name is unique
// ("R<n>" for the first records, "W<worker>-<n>" for the appended ones), and
// every memo spells out its record's name, so that a record, an index entry
// or a memo that went to the wrong place shows. Nothing here uses the test
// framework: a failure is a line of text.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/workarea.h"
#include "platform/dos/dos.h"
#include "platform/rt/error.h"
#include "platform/rt/text.h"
#include "tests/db/child_process.h"
#include "tests/support/run_python.h"

namespace gesterr::test::stress {

enum FieldNumber { kNom = 1, kVille = 2, kCompte = 3, kNote = 4 };
constexpr int kNameWidth = 20;

inline std::string town_of(const std::string& name) {
    static const char* const towns[] = {"Reims", "Nancy", "Brest", "Lille", "Dijon", "Metz", "Caen"};
    std::size_t h = std::hash<std::string>{}(name);
    return towns[h % (sizeof towns / sizeof towns[0])];
}

// The memo of record `name` at its `version`-th writing: the name, the
// version, then the name again up to a length of 50 to about 1,250
// characters, so that memos take one to three blocks.
inline std::string memo_text(const std::string& name, int version) {
    std::string text = name + "|" + std::to_string(version) + "|";
    std::size_t length = 50 + (std::hash<std::string>{}(name) + static_cast<std::size_t>(version) * 379) % 1200;
    while (text.size() < length) text += name + ";";
    return text;
}
// True when `text` is a memo that memo_text wrote for `name`.
inline bool memo_of(const std::string& name, const std::string& text) {
    std::size_t bar = text.find('|', name.size() + 1);
    if (text.compare(0, name.size() + 1, name + "|") != 0 || bar == std::string::npos) return false;
    int version = std::atoi(text.c_str() + name.size() + 1);
    return text == memo_text(name, version);
}

// An error block for the life of the object: it keeps every error and
// answers false (the default action).
class ErrorLog {
public:
    ErrorLog()
        : previous_(ERRORBLOCK(Value::block([this](std::span<Value> args) -> Value {
              errors.push_back(as_error(args[0]));
              return false;
          }))) {}
    ~ErrorLog() { ERRORBLOCK(previous_); }
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;

    // A lock that another process held for about a second: an error with
    // DOS error 33 (a lock violation; on an index, a read, write or open
    // error), worth trying again.
    static bool lock_wait(const ErrorObject& e) { return e.OSCODE == 33; }
    static std::string describe(const ErrorObject& e) {
        return e.OPERATION + ": " + e.DESCRIPTIO + " (gencode " + std::to_string(static_cast<int>(e.GENCODE)) +
               ", DOS error " + std::to_string(static_cast<int>(e.OSCODE)) + ", " + e.FILENAME + ")";
    }

    std::vector<ErrorRef> errors;

private:
    Value previous_;
};

// The files of the table in a host folder.
class StressTable {
public:
    explicit StressTable(std::string folder) : folder_(std::move(folder)) {}

    std::string host(const std::string& name) const { return folder_ + "/" + name; }
    std::string dos(const std::string& name) const { return dos::dos_path(host(name)); }
    const std::string& folder() const { return folder_; }

    // Writes the table with `records` records "R1".. (COMPTE 0, each with
    // its memo) and both indexes, and closes every area.
    void create(int records) const {
        db::close_all();
        DBCREATE(dos("STRESS"), Value::array({Value::array({"NOM", "C", kNameWidth, 0}),
                                              Value::array({"VILLE", "C", 20, 0}),
                                              Value::array({"COMPTE", "N", 10, 0}), Value::array({"NOTE", "M", 10, 0})}));
        __DBUSE(true, {}, dos("STRESS"), {}, false, false);
        for (int n = 1; n <= records; ++n) {
            DBAPPEND();
            fill("R" + std::to_string(n));
        }
        DBCOMMIT();
        DBCREATEINDEX(dos("STRNOM"), "NOM");
        DBCREATEINDEX(dos("STRVILLE"), "VILLE+NOM");
        db::close_all();
    }
    // Opens the table in a new area, shared or not, with both indexes (NOM
    // the controlling order). False when the table did not open.
    bool open(bool shared, const char* alias = nullptr) const {
        if (!__DBUSE(true, {}, dos("STRESS"), alias ? Value(alias) : Value(), shared, false)) return false;
        __DBSETIND(dos("STRNOM"));
        __DBSETIND(dos("STRVILLE"));
        return true;
    }
    // The fields of a new record named `name` (its lock held).
    static void fill(const std::string& name) {
        FIELDPUT(kNom, name);
        FIELDPUT(kVille, town_of(name));
        FIELDPUT(kCompte, 0.0);
        FIELDPUT(kNote, memo_text(name, 0));
    }

private:
    std::string folder_;
};

// What the processes did, summed over them.
struct Tally {
    long appends = 0;
    long increments = 0;  // each committed without an error
    long uncertain = 0;   // increments whose commit met a lock wait: they may or may not count
    long memos = 0;
    long rebuilds = 0;
    long opens = 0;
    long retries = 0;     // operations tried again after a refused lock or a lock wait
    std::vector<std::string> problems;

    long operations() const { return appends + increments + memos + rebuilds + opens; }
    void add(const Tally& t) {
        appends += t.appends, increments += t.increments, uncertain += t.uncertain, memos += t.memos;
        rebuilds += t.rebuilds, opens += t.opens, retries += t.retries;
        problems.insert(problems.end(), t.problems.begin(), t.problems.end());
    }
};

// The work of the processes: `workers` processes at once; each does
// `steps` steps, or steps until `seconds` have gone by when `steps` is 0.
// A step appends a record with its memo and adds one to COMPTE of one of
// the first `hot` records under its record lock; every third step writes
// the memo of one of the process's own records again; worker 0 rebuilds
// the NOM index (INDEX ON) at the middle step, or once a second; the last
// worker opens the table in a second area and closes it every fifth step.
// `pause_us` microseconds pass between a read and the lock and write that
// follow it, and between a write and its commit, so that the processes'
// steps interleave at those points.
struct Mix {
    int workers = 1;
    int steps = 0;
    double seconds = 0;
    int hot = 4;
    int pause_us = 0;
};

namespace detail {

class Worker {
public:
    Worker(const StressTable& t, const Mix& m, int id) : t_(t), m_(m), id_(id) {}

    Tally run() {
        if (!t_.open(true)) problem("the table did not open");
        area_ = SELECT();
        const auto start = std::chrono::steady_clock::now();
        double next_rebuild = 1;
        for (int step = 0; tally_.problems.empty(); ++step) {
            double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (m_.steps ? step >= m_.steps : elapsed >= m_.seconds) break;
            append(step);
            increment(step % m_.hot + 1);
            if (step % 3 == 2 && !own_.empty()) rewrite_memo(own_[static_cast<std::size_t>(step) % own_.size()]);
            if (id_ == 0 && (m_.steps ? step == m_.steps / 2 : elapsed >= next_rebuild)) {
                rebuild();
                next_rebuild += 1;
            }
            if (id_ == m_.workers - 1 && step % 5 == 4) open_and_close();
        }
        DBCLOSEALL();
        settle("closing");
        return std::move(tally_);
    }

private:
    struct Own {
        int recno;
        std::string name;
        int version;
    };
    static constexpr int kAttempts = 5000;  // of one operation, 100 µs or a lock wait apart

    void pause() const {
        if (m_.pause_us > 0) ::usleep(static_cast<useconds_t>(m_.pause_us));
    }
    void problem(const std::string& what) {
        tally_.problems.push_back("worker " + std::to_string(id_) + ": " + what);
    }
    // Looks at the errors raised since the last look: true when there were
    // none; lock waits are counted in *waits when given, any other error is
    // a problem.
    bool settle(const char* during, bool* waited = nullptr) {
        bool clean = log_.errors.empty();
        for (const auto& e : log_.errors) {
            if (waited && ErrorLog::lock_wait(*e))
                *waited = true;
            else
                problem(std::string(during) + ": " + ErrorLog::describe(*e));
        }
        log_.errors.clear();
        return clean;
    }
    // Counts one more attempt of an operation: false once it has had its
    // share.
    bool retry(int& attempts) {
        ++tally_.retries;
        ::usleep(100);
        return ++attempts < kAttempts;
    }

    void append(int step) {
        std::string name = "W" + std::to_string(id_) + "-" + std::to_string(step);
        int attempts = 0;
        for (;;) {
            bool waited = false;
            DBAPPEND();
            if (!settle("append", &waited) || NETERR()) {
                if (!waited && !NETERR()) return;
                if (!retry(attempts)) return problem("append never got its locks");
                continue;
            }
            pause();
            StressTable::fill(name);
            pause();
            DBUNLOCK();
            if (!settle("append's write")) return;
            ++tally_.appends;
            own_.push_back({RECNO(), name, 0});
            return;
        }
    }
    void increment(int recno) {
        int attempts = 0;
        for (;;) {
            bool waited = false;
            DBGOTO(recno);
            pause();
            if (!settle("increment's read", &waited) || !RLOCK()) {
                if (!tally_.problems.empty()) return;
                if (!retry(attempts)) return problem("increment never got its lock");
                continue;
            }
            FIELDPUT(kCompte, FIELDGET(kCompte).num() + 1);
            pause();
            DBUNLOCK();
            if (settle("increment's write", &waited))
                ++tally_.increments;
            else if (waited)
                ++tally_.uncertain;
            return;
        }
    }
    void rewrite_memo(Own& own) {
        int attempts = 0;
        for (;;) {
            bool waited = false;
            DBGOTO(own.recno);
            if (!settle("memo's read", &waited) || !RLOCK()) {
                if (!tally_.problems.empty()) return;
                if (!retry(attempts)) return problem("memo never got its lock");
                continue;
            }
            if (RTRIM(FIELDGET(kNom).text()) != own.name)
                return problem("record " + std::to_string(own.recno) + " no longer holds " + own.name);
            FIELDPUT(kNote, memo_text(own.name, ++own.version));
            pause();
            DBUNLOCK();
            if (settle("memo's write")) ++tally_.memos;
            return;
        }
    }
    void rebuild() {
        int attempts = 0;
        for (;;) {
            bool waited = false;
            DBCREATEINDEX(t_.dos("STRNOM"), "NOM");
            bool built = settle("rebuild", &waited);
            __DBCLEARI();
            __DBSETIND(t_.dos("STRNOM"));
            __DBSETIND(t_.dos("STRVILLE"));
            if (!settle("reopening the indexes", &waited) && !waited) return;
            if (built && !waited) {
                ++tally_.rebuilds;
                return;
            }
            if (!retry(attempts)) return problem("rebuild never got its locks");
        }
    }
    void open_and_close() {
        int attempts = 0;
        for (;;) {
            bool waited = false;
            bool opened = t_.open(true, "AUTRE");
            for (int i = 0; opened && i < 3 && !DBEOF(); ++i) DBSKIP();
            if (opened) DBCLOSEAREA();
            DBSELECTAREA(area_);
            if (settle("open", &waited) && opened) {
                ++tally_.opens;
                return;
            }
            if (!waited) return;
            if (!retry(attempts)) return problem("open never got its locks");
        }
    }

    const StressTable& t_;
    const Mix& m_;
    int id_;
    int area_ = 1;
    ErrorLog log_;
    Tally tally_;
    std::vector<Own> own_;
};

// A tally through a pipe: counts as one line, then the problems one a line.
inline std::string encode(const Tally& t) {
    std::string s = std::to_string(t.appends) + " " + std::to_string(t.increments) + " " +
                    std::to_string(t.uncertain) + " " + std::to_string(t.memos) + " " + std::to_string(t.rebuilds) +
                    " " + std::to_string(t.opens) + " " + std::to_string(t.retries) + "\n";
    for (const auto& p : t.problems) s += p + "\n";
    return s;
}
inline Tally decode(const std::string& s) {
    Tally t;
    std::size_t end = s.find('\n');
    if (end == std::string::npos ||
        std::sscanf(s.c_str(), "%ld %ld %ld %ld %ld %ld %ld", &t.appends, &t.increments, &t.uncertain, &t.memos,
                    &t.rebuilds, &t.opens, &t.retries) != 7) {
        t.problems.push_back("a worker reported nothing");
        return t;
    }
    for (std::size_t at = end + 1; at < s.size(); at = end + 1) {
        end = s.find('\n', at);
        t.problems.push_back(s.substr(at, end - at));
    }
    return t;
}

}  // namespace detail

// Runs the mix in `m.workers` processes started at once and sums what they
// did. A worker that does not end within `limit_s` seconds is a problem.
inline Tally run_mix(const StressTable& t, const Mix& m, int limit_s = 60) {
    db::close_all();
    Signal start;
    std::vector<std::unique_ptr<Child>> children;
    std::vector<std::string> reports(static_cast<std::size_t>(m.workers));
    std::vector<int> pipes;
    for (int id = 0; id < m.workers; ++id) {
        int fd[2];
        if (::pipe(fd) != 0) break;
        children.push_back(std::make_unique<Child>([&, id, fd] {
            ::close(fd[0]);
            if (!start.wait(limit_s * 1000)) return 1;
            std::string said = detail::encode(detail::Worker(t, m, id).run());
            return ::write(fd[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0 : 1;
        }));
        ::close(fd[1]);
        pipes.push_back(fd[0]);
    }
    for (int id = 0; id < m.workers; ++id) start.send();
    Tally total;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit_s);
    for (std::size_t i = 0; i < pipes.size(); ++i) {
        std::string said;
        char buf[4096];
        for (;;) {
            int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
            pollfd p{pipes[i], POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, left) != 1) {
                said += "\nworker " + std::to_string(i) + " did not end in time";
                break;
            }
            ssize_t n = ::read(pipes[i], buf, sizeof buf);
            if (n <= 0) break;
            said.append(buf, static_cast<std::size_t>(n));
        }
        ::close(pipes[i]);
        total.add(detail::decode(said));
    }
    return total;  // the children that did not end are killed here
}

// The orders of the selected area, opened by StressTable::open: each walks
// the records in the order of a sort by its key, as a fresh build holds
// them (names are unique, so no two keys are equal). The failures, one line
// each.
inline std::vector<std::string> order_failures() {
    std::vector<std::string> failures;
    std::vector<std::pair<std::string, std::string>> rows(static_cast<std::size_t>(LASTREC()) + 1);
    for (int n = 1; n <= LASTREC(); ++n) {
        DBGOTO(n);
        rows[static_cast<std::size_t>(n)] = {FIELDGET(kNom).text(), FIELDGET(kVille).text()};
    }
    const char* names_of[] = {"", "STRNOM (NOM)", "STRVILLE (VILLE+NOM)"};
    for (int k = 1; k <= 2; ++k) {
        auto key = [&](int n) {
            const auto& r = rows[static_cast<std::size_t>(n)];
            return k == 1 ? r.first : r.second + r.first;
        };
        std::vector<int> want, walked;
        for (int n = 1; n <= LASTREC(); ++n) want.push_back(n);
        std::stable_sort(want.begin(), want.end(), [&](int a, int b) { return key(a) < key(b); });
        DBSETORDER(k);
        DBGOTOP();
        for (std::size_t i = 0; !DBEOF() && i <= want.size(); ++i, DBSKIP()) walked.push_back(RECNO());
        if (walked != want) {
            std::size_t at = 0;
            while (at < walked.size() && at < want.size() && walked[at] == want[at]) ++at;
            failures.push_back(std::string("the index ") + names_of[k] + " walks " + std::to_string(walked.size()) +
                               " records where a fresh build holds " + std::to_string(want.size()) +
                               "; first difference at entry " + std::to_string(at + 1));
        }
    }
    DBSETORDER(1);
    return failures;
}

// The checks made after a run, on the table opened exclusively: the record
// count is `records`; each index walks the records in the order of a sort
// by its key (a fresh build's order); the sum of COMPTE lies between the
// increments that surely counted and those that may have; every record
// holds a name of its own and its own memo; python3-dbfread and python3-dbf
// read every record. Returns the failures, one line each, at most 20 and a
// count of the others.
inline std::vector<std::string> check(const StressTable& t, long records, long increments, long uncertain) {
    std::vector<std::string> failures;
    db::close_all();
    ErrorLog log;
    if (!t.open(false)) failures.push_back("the table did not open exclusively");
    if (LASTREC() != records)
        failures.push_back("the table counts " + std::to_string(LASTREC()) + " records where " +
                           std::to_string(records) + " were appended");
    std::set<std::string> names;
    long sum = 0;
    for (int n = 1; n <= LASTREC(); ++n) {
        DBGOTO(n);
        std::string name = RTRIM(FIELDGET(kNom).text()), town = RTRIM(FIELDGET(kVille).text());
        sum += static_cast<long>(FIELDGET(kCompte).num());
        std::string note = FIELDGET(kNote).text();
        if (name.empty() || !names.insert(name).second || town != town_of(name))
            failures.push_back("record " + std::to_string(n) + " holds \"" + name + "\", \"" + town +
                               "\": blank, twice or crossed");
        else if (!memo_of(name, note))
            failures.push_back("the memo of record " + std::to_string(n) + " (" + name + ") is not one written for it: " +
                               std::to_string(note.size()) + " characters, \"" + note.substr(0, 40) + "\"...");
        if (DELETED()) failures.push_back("record " + std::to_string(n) + " is marked deleted");
    }
    if (sum < increments || sum > increments + uncertain)
        failures.push_back("COMPTE sums to " + std::to_string(sum) + " after " + std::to_string(increments) +
                           " increments (and " + std::to_string(uncertain) + " uncertain)");
    std::vector<std::string> walks = order_failures();
    failures.insert(failures.end(), walks.begin(), walks.end());
    for (const auto& e : log.errors) failures.push_back("checking: " + ErrorLog::describe(*e));
    db::close_all();
    int status = 0;
    std::string out = run_python("read", t.host("STRESS.DBF"), &status);
    long lines = static_cast<long>(std::count(out.begin(), out.end(), '\n')) - 1;
    if (status != 0 || lines != records)
        failures.push_back("python3-dbfread and python3-dbf read " + std::to_string(lines) + " records where " +
                           std::to_string(records) + " were written (exit status " + std::to_string(status) +
                           "): " + out.substr(out.size() > 300 ? out.size() - 300 : 0));
    if (failures.size() > 20) {
        std::size_t more = failures.size() - 20;
        failures.resize(20);
        failures.push_back("and " + std::to_string(more) + " more");
    }
    return failures;
}

}  // namespace gesterr::test::stress
