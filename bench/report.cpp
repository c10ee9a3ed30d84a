// Report benchmarks, plain timers, in interleaved rounds.
// 1. The report of the demonstration's string overflow, written by the report
//    procedure (closing notice included, with the demonstration's 40
//    handles), beside a plain writer that puts the same lines into a new file
//    with one write call each, in interleaved rounds; the two files must be
//    the same bytes.
// 2. The database section over many open work areas of many fields: its cost
//    against the number of areas and of fields, and against the size of the
//    tables (sparse files whose headers say 1,000 or 1,000,000 records).
//
//   bench_report [FOLDER]   (default: a new folder under /tmp)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench/process.h"
#include "handler/demo.h"
#include "handler/tables.h"
#include "platform/db/workarea.h"
#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "platform/dos/environment.h"
#include "platform/dos/files.h"
#include "platform/pc/machine.h"
#include "platform/rt/error.h"
#include "platform/rt/settings.h"
#include "platform/rt/text.h"
#include "platform/screen/frontend.h"
#include "platform/screen/screen.h"
#include "report/report.h"
#include "report/sections.h"
#include "tests/support/slurp.h"

namespace {

using namespace gesterr;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using gesterr::bench::median;

using gesterr::bench::seconds_since;

// Acknowledges every dialog at once.
class Acknowledge : public screen::FrontEnd {
public:
    void present() override {}
    std::optional<screen::KeyEvent> wait_key(std::optional<double> seconds) override {
        if (seconds) return std::nullopt;
        return screen::KeyEvent{13, false};
    }
    void tone(double, double) override {}
};

// Runs the driver up to its string overflow, which an error block of our
// own stops: the tables stay open as the report finds them. Returns the error.
ErrorRef demo_state(const fs::path& folder) {
    for (const char* f : {"EXEMPLE.DBF", "EXEMPLE.DBT", "NOM.NTX", "VILLE.NTX", "INFO.DBF"})
        fs::copy_file(fs::path(GESTERR_BINARY_DIR) / "demo" / f, folder / f, fs::copy_options::overwrite_existing);
    ErrorRef error;
    ERRORBLOCK(Value::block([&error](std::span<Value> a) -> Value {
        error = as_error(a[0]);
        BREAK();
    }));
    try {
        DEMO();
    } catch (const BreakSignal&) {
    }
    ERRORBLOCK(Value());
    return error;
}

// The spread of a benchmark's figures: the first and the last quartile.
struct Spread {
    double low, high;
};
Spread quartiles(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 4], v[v.size() * 3 / 4]};
}

// The report procedure once, into a new ERREUR.LOG; its seconds.
double one_report(const fs::path& report, const ErrorRef& error, const TextTable& dos_texts,
                  const TextTable& generic_texts) {
    fs::remove(report);
    const auto t = Clock::now();
    try {
        RAPPORT_ERREUR(error, dos_texts, generic_texts, EntryState{});
    } catch (const QuitSignal&) {
    }
    return seconds_since(t);
}

// The plain writer once: the same lines into a new file, one write each;
// its seconds, or -1 when a write fails.
double one_plain_writer(const fs::path& peer, const std::vector<std::string>& lines) {
    fs::remove(peer);
    const auto t = Clock::now();
    const int fd = ::open(peer.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    for (const std::string& line : lines)
        if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return -1;
    ::close(fd);
    return seconds_since(t);
}

// The two sides in interleaved rounds, their order swapped every round, so
// that a busy spell of the shared machine weighs on both alike; the figures
// are the medians, the quartiles and the median of the rounds' ratios.
bool demo_report(const fs::path& folder, int rounds) {
    const ErrorRef error = demo_state(folder);
    if (!error) {
        std::cerr << "the driver raised no error\n";
        return false;
    }
    dos::set_program((folder / "DEMO").string());
    screen::install(std::make_unique<Acknowledge>());
    const TextTable dos_texts = dos_error_table(), generic_texts = generic_error_table();
    const fs::path report = folder / "ERREUR.LOG", peer = folder / "PEER.LOG";

    one_report(report, error, dos_texts, generic_texts);
    const std::string written = test::slurp(report);
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = written.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(written.substr(at, end + 2 - at));

    std::vector<double> ours, theirs, ratios;
    for (int i = 0; i < rounds; ++i) {
        double a, b;
        if (i % 2 == 0) {
            a = one_report(report, error, dos_texts, generic_texts);
            b = one_plain_writer(peer, lines);
        } else {
            b = one_plain_writer(peer, lines);
            a = one_report(report, error, dos_texts, generic_texts);
        }
        if (b < 0) return false;
        ours.push_back(a);
        theirs.push_back(b);
        ratios.push_back(a / b);
    }
    if (test::slurp(peer) != written || test::slurp(report) != written || lines.empty()) {
        std::cerr << "the plain writer's file differs from the report\n";
        return false;
    }
    const Spread a = quartiles(ours), b = quartiles(theirs), r = quartiles(ratios);
    std::printf("report of the demonstration (%zu lines, %zu bytes), %d interleaved rounds, median [quartiles]:\n",
                lines.size(), written.size(), rounds);
    std::printf("  report procedure  %8.1f us [%.1f, %.1f]\n", median(ours) * 1e6, a.low * 1e6, a.high * 1e6);
    std::printf("  plain writer      %8.1f us [%.1f, %.1f]\n", median(theirs) * 1e6, b.low * 1e6, b.high * 1e6);
    std::printf("  ratio             %8.2f [%.2f, %.2f]\n", median(ratios), r.low, r.high);
    return true;
}

// `areas` tables of `fields` one-character fields, each a sparse file whose
// header says `records` records, named after `set`.
void make_tables(const fs::path& folder, int set, int areas, int fields, unsigned records) {
    Array structure;
    for (int f = 1; f <= fields; ++f) structure.push_back(Value::array({"F" + std::to_string(f), "C", 1, 0}));
    DBCREATE("T:\\MODELE", Value::array(structure));
    const std::string model = test::slurp(folder / "MODELE.DBF");
    const unsigned header = static_cast<unsigned char>(model[8]) | static_cast<unsigned char>(model[9]) << 8;
    for (int a = 1; a <= areas; ++a) {
        const fs::path file = folder / ("S" + std::to_string(set) + "T" + std::to_string(a) + ".DBF");
        std::string bytes = model.substr(0, header);
        for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>(records >> (8 * i) & 0xFF);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        fs::resize_file(file, header + static_cast<unsigned long long>(fields + 1) * records + 1);
    }
}

// Seconds of one LIT_BASES over the tables of `set`, opened in areas 1 up;
// -1 when the section has not the lines it should.
double database_section(const fs::path& folder, int set, int areas, int fields) {
    db::close_all();
    for (int a = 1; a <= areas; ++a)
        __DBUSE(true, Value(), "T:\\S" + std::to_string(set) + "T" + std::to_string(a), Value(), Value(), false);
    ReportFile report;
    report.handle = FCREATE("T:\\BASES.TXT");
    const auto t = Clock::now();
    LIT_BASES(report);
    const double took = seconds_since(t);
    FCLOSE(report.handle);
    const std::string written = test::slurp(folder / "BASES.TXT");
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = written.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    const std::size_t expected = static_cast<std::size_t>(areas) * (fields + 12) + 16;
    if (lines != expected) {
        std::cerr << areas << " areas of " << fields << " fields: " << lines << " lines, expected " << expected << "\n";
        return -1;
    }
    db::close_all();
    return took;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : "";
    if (folder.empty()) {
        char name[] = "/tmp/gesterr-bench-report-XXXXXX";
        if (!mkdtemp(name)) return 1;
        folder = name;
    }
    // The demonstration's 40 handles first (the handle probe opens every
    // free one), then 255 for 200 open tables.
    for (const int files : {40, 255}) {
        pc::boot_from_text("[dos]\nfiles = " + std::to_string(files) + "\n[runtime]\nclock = \"1991-03-21 14:05:09\"\n",
                           "bench");
        dos::boot("bench_report");
        if (!dos::map_drive('T', folder) || !dos::set_current_drive('T')) return 1;
        if (files == 255) break;
        screen::reset();
        if (!demo_report(folder, 201)) return 1;
        db::close_all();
    }
    bool ok = true;

    struct Size {
        int areas, fields;
        unsigned records;
    };
    const Size sizes[] = {{50, 50, 1000}, {100, 50, 1000}, {200, 50, 1000}, {200, 25, 1000}, {200, 50, 1000000}};
    constexpr int kSizes = sizeof sizes / sizeof sizes[0], kRounds = 21;
    for (int i = 0; i < kSizes; ++i) make_tables(folder, i, sizes[i].areas, sizes[i].fields, sizes[i].records);
    // Interleaved rounds: each round runs every size once.
    std::vector<double> times[kSizes];
    for (int round = 0; round < kRounds && ok; ++round)
        for (int i = 0; i < kSizes && ok; ++i) {
            const double t = database_section(folder, i, sizes[i].areas, sizes[i].fields);
            ok = t >= 0;
            times[i].push_back(t);
        }
    if (ok) {
        std::printf("database section, %d interleaved rounds, median [quartiles]:\n", kRounds);
        const double base = median(times[0]) / (sizes[0].areas * sizes[0].fields);
        for (int i = 0; i < kSizes; ++i) {
            const Size& s = sizes[i];
            const Spread q = quartiles(times[i]);
            const double per = median(times[i]) / (s.areas * s.fields);
            std::printf("  %3d areas x %2d fields, %7u records each: %8.2f ms [%.2f, %.2f], %6.3f us per area and "
                        "field (x%.2f)\n",
                        s.areas, s.fields, s.records, median(times[i]) * 1e3, q.low * 1e3, q.high * 1e3, per * 1e6,
                        per / base);
        }
    }
    if (argc <= 1) fs::remove_all(folder);
    return ok ? 0 : 1;
}
