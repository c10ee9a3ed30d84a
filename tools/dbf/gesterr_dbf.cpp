// gesterr-dbf, the table tool: looks into DBF tables and NTX indexes, dumps
// and loads their records in UTF-8, rebuilds indexes, checks and packs
// tables, through the platform's own readers and writers of the formats.
//
//   gesterr-dbf info TABLE [--index FILE...]
//   gesterr-dbf dump TABLE [--index FILE] [--format csv|json] [--deleted]
//   gesterr-dbf load TABLE --from FILE.csv [--fields "NOM C 20, SOLDE N 10 2"]
//   gesterr-dbf reindex TABLE INDEX...
//   gesterr-dbf check TABLE [INDEX...]
//   gesterr-dbf pack TABLE [INDEX...]
//
// Exit codes: 0 done, 1 a problem found (or a file that could not be read or
// written: standard error tells which), 2 bad usage.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/db/internal/dbf.h"
#include "platform/db/internal/field.h"
#include "platform/db/internal/memo.h"
#include "platform/db/internal/order.h"
#include "platform/db/verify.h"
#include "platform/db/workarea.h"
#include "platform/dos/dos.h"
#include "platform/rt/cp437.h"
#include "platform/rt/error.h"
#include "platform/rt/text.h"
#include "tools/dbf/codepage.h"
#include "tools/json.h"

namespace {

using namespace gesterr;
using namespace gesterr::db;
using gesterr::tools::CodePage;
using gesterr::tools::json_string;
namespace fs = std::filesystem;

// Printed on standard output with exit code 0 for --help or -h, and on standard error after the
// reason, with exit code 2, for a Usage. The command and option names here are repeated by hand in
// main, so a new option has to be added in both places.
const char* const kUsage =
    "usage: gesterr-dbf COMMAND TABLE [OPTIONS]\n"
    "\n"
    "  info TABLE [--index FILE...]       the header, the fields and each index's key\n"
    "  dump TABLE [--index FILE] [--format csv|json] [--deleted]\n"
    "                                     the records in UTF-8, in natural or index order\n"
    "  load TABLE --from FILE.csv [--fields \"NOM C 20, SOLDE N 10 2, ...\"]\n"
    "                                     appends the CSV's records (creating the table\n"
    "                                     with --fields when it does not exist)\n"
    "  reindex TABLE INDEX...             rebuilds each index from its own key expression\n"
    "  check TABLE [INDEX...]             reads everything and tells what is wrong\n"
    "  pack TABLE [INDEX...]              removes deleted records, compacts the memo file\n"
    "                                     and rebuilds the indexes\n"
    "\n"
    "Exit code 0 when done, 1 when a problem was found, 2 for bad usage.\n";

// Bad usage: exit code 2.
struct Usage {
    // Printed by main after the program's name and followed by the whole usage text, so it needs
    // no newline of its own.
    std::string what;
};
// A problem with a file: exit code 1.
struct Trouble {
    // Empty when the command has already printed its findings: main then prints nothing more and
    // still ends with exit code 1. load with refused lines and check with problems end this way.
    std::string what;
};

// The command line after the command: positional arguments and options,
// each option taking the values that follow it up to the next option.
struct Args {
    // The table comes first, then the indexes for the commands that take them. The command itself
    // is not kept here.
    std::vector<std::string> positional;
    // Kept in the order given, repeats included, so that values() can tell an option given twice
    // from one given once.
    std::vector<std::pair<std::string, std::vector<std::string>>> options;

    // Starts at 2 because argv[0] is the program and argv[1] the command. `known` is the list main
    // passes for that command, so an option of another command is refused here, before a file is
    // opened.
    Args(int argc, char** argv, const std::vector<std::string>& known) {
        for (int i = 2; i < argc; ++i) {
            std::string a = argv[i];
            if (a.rfind("--", 0) == 0) {
                if (std::find(known.begin(), known.end(), a) == known.end()) throw Usage{"unknown option " + a};
                // Starts with no values. The words that follow are added to this last entry until
                // another option comes.
                options.push_back({a, {}});
            } else if (!options.empty() && takes_values(options.back().first)) {
                // An option that takes values takes every plain word after it, however many it
                // needs, so the table has to come before it. In `dump --index A.NTX T.DBF` both
                // names become values of --index and table() then reports that no table is named.
                options.back().second.push_back(a);
            } else {
                positional.push_back(a);
            }
        }
    }
    // --deleted is a bare switch, so a plain word after it is positional again: `dump --deleted
    // T.DBF` still finds its table.
    static bool takes_values(const std::string& option) { return option != "--deleted"; }
    bool has(const std::string& option) const {
        for (const auto& [name, values] : options)
            if (name == option) return true;
        return false;
    }
    // The values of an option given once; `count` -1 for any number but none.
    std::vector<std::string> values(const std::string& option, int count) const {
        // Stays empty when the option is absent, which is how callers see that it was not given.
        // An option given without a value does not come back empty: it throws below.
        std::vector<std::string> out;
        int seen = 0;
        for (const auto& [name, v] : options)
            if (name == option) {
                ++seen;
                out = v;
            }
        if (seen > 1) throw Usage{option + " given twice"};
        // Judged only when the option was given. With `count` 1, two values are refused as well as
        // none; with -1, one value or more will do.
        if (seen == 1 && (count < 0 ? out.empty() : static_cast<int>(out.size()) != count))
            throw Usage{option + (count == 1 ? " takes one value" : " takes at least one value")};
        return out;
    }
    // For the options of exactly one value: none means the option was absent, since a bad number
    // of values has already thrown in values().
    std::optional<std::string> value(const std::string& option) const {
        auto v = values(option, 1);
        if (v.empty()) return std::nullopt;
        return v[0];
    }
    // The returned reference points into `positional`, so it lives as long as the Args.
    // `extra_min` is how many indexes the command requires and `extra_allowed` whether it accepts
    // any; reindex asks for (1, true), check and pack for (0, true), the others for (0, false).
    const std::string& table(std::size_t extra_min, bool extra_allowed) const {
        if (positional.empty()) throw Usage{"no table named"};
        // Relies on the empty check above: size() is unsigned, and 0 - 1 would wrap to a huge
        // number and pass.
        if (positional.size() - 1 < extra_min) throw Usage{"no index named"};
        if (!extra_allowed && positional.size() > 1) throw Usage{"unexpected argument " + positional[1]};
        return positional[0];
    }
};

// "1 record", "2 records".
std::string count_of(std::uint64_t n, const char* what) {
    // The "s" goes on the end of the whole phrase, so "deleted record" works as well: 0 gives "0
    // deleted records", 1 gives "1 deleted record".
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}


// Runs a step of the platform's readers and writers: a failure of theirs
// becomes a Trouble naming the file.
template <typename F>
auto on_file(const std::string& path, F&& step) {
    // Only the platform's two failure types are caught. A Trouble thrown inside the step passes
    // through unchanged, so nested calls keep the name given by the innermost one: a memo that
    // fails during a dump is reported under the memo file, not under the table.
    try {
        return step();
    } catch (const Failure& f) {
        throw Trouble{path + ": " + what_failed(f)};
    } catch (const ExprError& e) {
        throw Trouble{path + ": key expression: " + e.reason};
    }
}

// The way info, dump and load look at a table. pack does not use it, since it needs the table to
// itself, and check does not either, since there a table that fails to open is a finding and not
// the end of the command.
std::unique_ptr<Table> open_table(const std::string& path) {
    return on_file(path, [&] { return Table::open(path, Access{true, true}); });
}

// The table's code page, with a warning when it names one that is not
// converted.
CodePage code_page_of(const Table& t, const std::string& path) {
    // The warning goes to standard error, so the records that dump writes on standard output are
    // not mixed with it.
    CodePage cp(t.codepage());
    if (!cp.converted())
        std::cerr << "gesterr-dbf: warning: " << path << " names " << CodePage::named(t.codepage())
                  << "; its text is read as code page 437\n";
    return cp;
}

// Null when the table has no memo file; Dumper then writes an empty text for a memo field.
// Failures name the memo file instead of the table.
std::unique_ptr<MemoFile> open_memo(const Table& t, const std::string& path) {
    if (!t.has_memo()) return nullptr;
    std::string memo = memo_file_of(path);
    return on_file(memo, [&] { return MemoFile::open(memo, true, true); });
}

// A progress line on standard error for a table of more than a million
// records, when standard error is a terminal.
class Progress {
public:
    // `what` is kept as a pointer, so it must outlive the object; the callers pass string
    // literals.
    Progress(const char* what, std::uint32_t count) : what_(what), count_(count), on_(count > 1000000 && ::isatty(2)) {}
    ~Progress() {
        if (on_ && shown_) std::fprintf(stderr, "\r%s: %u of %u records\n", what_, count_, count_);
    }
    // Takes a count of records handled, which need not be a record number. One call in 65536
    // prints, about 15 lines for a million records, and the carriage return makes each overwrite
    // the one before.
    void at(std::uint32_t n) {
        if (on_ && n % 65536 == 0) {
            std::fprintf(stderr, "\r%s: %u of %u records", what_, n, count_);
            shown_ = true;
        }
    }

private:
    const char* what_;
    std::uint32_t count_;
    bool on_;
    // Set once a progress line has been written, so the destructor ends that line only when there
    // is one to end.
    bool shown_ = false;
};

// ---- info ------------------------------------------------------------------

void info(const Args& args) {
    const std::string& path = args.table(0, false);
    auto t = open_table(path);
    CodePage cp = code_page_of(*t, path);
    std::printf("Table       %s\n", path.c_str());
    std::printf("Version     %s: dBASE III table, %s\n", hex_byte(t->version()).c_str(),
                t->version() == 0x83 ? "with a memo file" : "no memo file");
    std::printf("Last update %04d-%02d-%02d\n", t->year(), t->month(), t->day());
    std::printf("Records     %u of %d bytes, from byte %d\n", t->record_count(), t->record_length(), t->header_length());
    std::printf("Code page   %s%s\n", CodePage::named(t->codepage()).c_str(),
                cp.converted() ? "" : ", read as code page 437");
    if (t->has_memo()) {
        std::string memo = memo_file_of(path);
        // The error_code form of file_size does not throw: a missing memo file is something info
        // reports in its listing, and the fields and indexes still follow.
        std::error_code ec;
        auto size = fs::file_size(memo, ec);
        if (ec) std::printf("Memo file   %s (missing)\n", memo.c_str());
        else std::printf("Memo file   %s, %ju bytes\n", memo.c_str(), static_cast<std::uintmax_t>(size));
    } else {
        std::printf("Memo file   none\n");
    }
    std::printf("Fields      %zu\n", t->fields().size());
    for (const auto& f : t->fields()) {
        // Decimals are shown for number fields alone; the other types get their length only.
        if (f.type == 'N') std::printf("  %-10s %c %5d %2d\n", f.name.c_str(), f.type, f.len, f.dec);
        else std::printf("  %-10s %c %5d\n", f.name.c_str(), f.type, f.len);
    }
    for (const auto& index : args.values("--index", -1)) {
        // The index is opened against this table's fields, with the alias taken from its path, and
        // a failure, in the key expression or otherwise, is reported under the index's name.
        auto order = on_file(index, [&] { return Order::open(index, false, true, fields_of(*t, table_alias(path))); });
        // The pages of keys: the file's 1024-byte pages but the header.
        std::uintmax_t pages = fs::file_size(index) / 1024;
        // For an index of 5120 bytes the count above is 5 and the line below prints 4. The test
        // for 0 there keeps a file shorter than one page from wrapping the unsigned count.
        const Ntx& ntx = order->index();
        std::string decimals = ntx.decimals() ? ", " + std::to_string(ntx.decimals()) + " decimals" : "";
        std::printf("Index       %s: key %s, key length %d%s, %s, %ju pages\n", index.c_str(), order->text().c_str(),
                    ntx.key_size(), decimals.c_str(), ntx.unique() ? "unique" : "not unique", pages > 0 ? pages - 1 : 0);
    }
}

// ---- dump ------------------------------------------------------------------

// Output gathered in a large buffer and written in blocks.
class Output {
public:
    ~Output() { flush(); }
    // Callers append to this string directly, then call maybe_flush() between records.
    std::string& text() { return text_; }
    void maybe_flush() {
        // The threshold is 1 MiB and is looked at only between records, so the buffer can exceed
        // it by the length of the last record.
        if (text_.size() >= (1u << 20)) flush();
    }
    void flush() {
        // A short write, on a full disk for example, becomes a Trouble and so exit code 1. An
        // empty buffer writes nothing, which makes a second flush harmless.
        if (!text_.empty() && std::fwrite(text_.data(), 1, text_.size(), stdout) != text_.size())
            throw Trouble{"standard output: write failed"};
        text_.clear();
    }

private:
    std::string text_;
};

// Strips spaces alone, not tabs or line ends, from both ends; a text of spaces gives an empty
// view. The result points into the caller's characters and must not outlive them.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

// A number field's text as JSON: null when blank or not a number.
void json_number(std::string_view text, std::string& out) {
    // The digits are checked and copied as text instead of going through a double, so every
    // decimal the table holds is kept as written.
    text = trimmed(text);
    bool neg = !text.empty() && text[0] == '-';
    std::string_view digits = neg ? text.substr(1) : text;
    // `ok` needs at least one character after the sign and then nothing but digits and one point.
    // A blank field, a lone "-" and a second point all end as null.
    bool ok = !digits.empty(), point = false;
    for (char c : digits) {
        if (c == '.' && !point) point = true;
        else if (c < '0' || c > '9') ok = false;
    }
    if (!ok || digits == ".") {
        out += "null";
        return;
    }
    if (neg) out += '-';
    // JSON wants a digit on both sides of a point: "-.50" becomes "-0.50" and "12." becomes "12".
    if (digits.front() == '.') out += '0';
    if (digits.back() == '.') digits.remove_suffix(1);
    out.append(digits);
}

void csv_value(std::string_view utf8, std::string& out) {
    // Quotes are added only when the text holds a comma, a quote or a line end, the characters
    // that CsvReader would otherwise take as structure.
    if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(utf8);
        return;
    }
    out += '"';
    for (char c : utf8) {
        // A quote inside a quoted value is doubled: the text 5" disk, long becomes "5"" disk,
        // long" in the file, which CsvReader turns back into the same text.
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// Writes records as CSV or JSON. The calls go start(), then record() once for each record, then
// finish(); without finish() the JSON array is not closed. The table, the memo file and the code
// page are borrowed and must outlive the dumper.
class Dumper {
public:
    Dumper(Table& t, MemoFile* memo, std::string memo_path, const CodePage& cp, bool json, bool deleted)
        : t_(t), memo_(memo), memo_path_(std::move(memo_path)), cp_(cp), json_(json), deleted_(deleted) {}

    void start() {
        std::string& o = out_.text();
        if (json_) {
            o += "[\n";
            return;
        }
        bool first = true;
        for (const auto& f : t_.fields()) {
            if (!first) o += ',';
            first = false;
            o += f.name;
        }
        // The extra column bears the name that load recognises, so a CSV made with --deleted can
        // be loaded again with its deletion marks.
        if (deleted_) o += ",_DELETED";
        o += '\n';
    }

    // `rec` is the raw record: a deletion mark in its first byte, '*' for deleted, then the fields
    // at their offsets. A deleted record is skipped unless --deleted was given.
    void record(const char* rec) {
        bool is_deleted = rec[0] == '*';
        if (is_deleted && !deleted_) return;
        std::string& o = out_.text();
        // The separator is written before each record but the first, since it is not known here
        // whether another follows. Two records give "[", "{...},", "{...}" and "]" on lines of
        // their own, and none gives "[" and "]".
        if (json_) o += records_ ? ",\n{" : "{";
        ++records_;
        bool first = true;
        for (const auto& f : t_.fields()) {
            if (json_) {
                if (!first) o += ", ";
                json_string(f.name, o);
                o += ": ";
            } else if (!first) {
                o += ',';
            }
            first = false;
            field(f, rec + f.offset);
        }
        // The mark is written last, in the place start() gave it in the CSV's first line.
        if (deleted_) o += json_ ? (is_deleted ? ", \"_DELETED\": true" : ", \"_DELETED\": false") : (is_deleted ? ",T" : ",F");
        o += json_ ? "}" : "\n";
        out_.maybe_flush();
    }

    void finish() {
        // After a record the last "}" has no line end yet, so one is added before the bracket;
        // with no record the "[" line has already ended.
        if (json_) out_.text() += records_ ? "\n]\n" : "]\n";
        out_.flush();
    }

private:
    void field(const Field& f, const char* p) {
        std::string& o = out_.text();
        // The field has no terminator in the record, so its length comes from the field's
        // description.
        std::string_view raw(p, static_cast<std::size_t>(f.len));
        switch (f.type) {
            case 'N':
                if (json_) json_number(raw, o);
                else o.append(trimmed(raw));
                return;
            case 'D': {
                bool blank = trimmed(raw).empty();
                // The eight stored characters are cut into year, month and day: 19930415 becomes
                // 1993-04-15. A blank date stays empty in CSV and becomes null in JSON. convert()
                // reads the dashed form back.
                std::string date = blank ? "" : std::string(raw.substr(0, 4)) + "-" + std::string(raw.substr(4, 2)) + "-" + std::string(raw.substr(6, 2));
                if (json_) {
                    if (blank) o += "null";
                    else json_string(date, o);
                } else {
                    o += date;
                }
                return;
            }
            case 'L': {
                char c = *p;
                bool yes = c == 'T' || c == 't' || c == 'Y' || c == 'y';
                bool no = c == 'F' || c == 'f' || c == 'N' || c == 'n';
                // A byte that is neither yes nor no, such as a space, means the logical was not
                // filled in: null in JSON, an empty value in CSV. load leaves such a field blank
                // again.
                if (json_) o += yes ? "true" : no ? "false" : "null";
                else o += yes ? "T" : no ? "F" : "";
                return;
            }
            case 'M': {
                // A memo field holds a block number and not the text. Block 0 means no memo, which
                // is written as an empty text, not as null.
                std::uint32_t block = memo_block(p, f.len);
                if (block == 0 || !memo_) {
                    o += json_ ? "\"\"" : "";
                    return;
                }
                std::string text = on_file(memo_path_, [&] { return memo_->read(block); });
                put_text(text);
                return;
            }
            default: {
                while (!raw.empty() && raw.back() == ' ') raw.remove_suffix(1);
                // Only the padding at the end has been removed. Leading spaces are part of the
                // text and are kept.
                put_text(raw);
            }
        }
    }
    void put_text(std::string_view bytes) {
        std::string& o = out_.text();
        // utf8_ is a member so that its storage is used again from field to field. Conversion
        // comes before quoting, so both csv_value and json_string work on UTF-8.
        utf8_.clear();
        cp_.to_utf8(bytes, utf8_);
        if (json_) json_string(utf8_, o);
        else csv_value(utf8_, o);
    }

    Table& t_;
    MemoFile* memo_;
    std::string memo_path_;
    const CodePage& cp_;
    bool json_, deleted_;
    std::string utf8_;
    std::uint64_t records_ = 0;
    Output out_;
};

void dump(const Args& args) {
    const std::string& path = args.table(0, false);
    std::string format = args.value("--format").value_or("csv");
    // Tested before the table is opened, so a wrong format is reported as bad usage whatever the
    // state of the file.
    if (format != "csv" && format != "json") throw Usage{"--format takes csv or json"};
    auto index = args.value("--index");
    auto t = open_table(path);
    CodePage cp = code_page_of(*t, path);
    auto memo = open_memo(*t, path);
    Dumper dumper(*t, memo.get(), memo_file_of(path), cp, format == "json", args.has("--deleted"));
    Progress progress("dump", t->record_count());
    dumper.start();
    if (!index) {
        // One on_file around the whole loop is enough here, because the table is the only file
        // whose failures are not already named further in.
        on_file(path, [&] {
            for (std::uint32_t n = 1; n <= t->record_count(); ++n) {
                dumper.record(t->record(n));
                progress.at(n);
            }
        });
    } else {
        auto order = on_file(*index, [&] { return Order::open(*index, false, true, fields_of(*t, table_alias(path))); });
        Ntx& ntx = order->index();
        // The index's read lock for the whole walk: no writer changes it under the dump.
        on_file(*index, [&] { ntx.hold(false); });
        // Counts the entries walked. In index order the record numbers jump about and would make
        // no sense as progress.
        std::uint32_t done = 0;
        // first() and next() return false at the end of the index. They are wrapped apart from the
        // table's read below, so a failure names the file it came from.
        for (bool on = on_file(*index, [&] { return ntx.first(); }); on; on = on_file(*index, [&] { return ntx.next(); })) {
            std::uint32_t n = ntx.recno();
            // Records are numbered from 1. An entry outside the table is a fault of the index, so
            // it is reported under the index's name before the table is asked for the record.
            if (n < 1 || n > t->record_count())
                throw Trouble{*index + ": entry for record " + std::to_string(n) + ", which the table does not hold"};
            dumper.record(on_file(path, [&] { return t->record(n); }));
            progress.at(++done);
        }
        ntx.let_go();
    }
    // Closes the JSON array and writes what is still in the buffer; a failed write is reported
    // from here as a Trouble.
    dumper.finish();
}

// ---- load ------------------------------------------------------------------

// "NOM C 20, SOLDE N 10 2": the fields of a new table.
std::vector<Field> parse_fields(const std::string& text) {
    std::vector<Field> fields;
    std::stringstream list(text);
    // The list is cut at commas and each item is read by blanks, so spacing does not matter:
    // "SOLDE N 10 2" gives name SOLDE, type N, length 10 and 2 decimals, and "NOM C 20" has 0
    // decimals.
    for (std::string item; std::getline(list, item, ',');) {
        std::istringstream in(item);
        Field f;
        std::string type, extra;
        if (!(in >> f.name >> type >> f.len)) throw Usage{"--fields: \"" + item + "\" is not NAME TYPE LENGTH [DECIMALS]"};
        if (!(in >> f.dec)) f.dec = 0;
        if (in >> extra || type.size() != 1) throw Usage{"--fields: \"" + item + "\" is not NAME TYPE LENGTH [DECIMALS]"};
        for (auto& c : f.name)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // Name and type are put in capitals, so that --fields can be compared with an existing
        // table and the CSV's column names, also put in capitals, can match.
        f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
        // An empty answer from check_field means the field is acceptable; otherwise the answer is
        // the reason, passed on as bad usage before any file is made.
        if (auto why = check_field(f); !why.empty()) throw Usage{"--fields: " + f.name + ": " + why};
        fields.push_back(f);
    }
    if (fields.empty()) throw Usage{"--fields names no field"};
    return fields;
}

// One record of a CSV file (RFC 4180: quoted values may hold commas,
// quotes doubled and line ends), with the line it starts on.
struct CsvRecord {
    // Where the record starts, not where it ends: a quoted value may run over several lines, and
    // messages point to its first.
    int line = 0;
    std::vector<std::string> values;
};

// Reads the text one character at a time in a single pass. Position and line number carry over
// between calls to next(), so records can be taken only in order.
class CsvReader {
public:
    explicit CsvReader(std::string text) : text_(std::move(text)) {
        // Skipped, or its three bytes would become part of the first column's name and match no
        // field.
        if (text_.rfind("\xEF\xBB\xBF", 0) == 0) at_ = 3;  // a byte-order mark
    }
    // The next record; false at the end. Throws Trouble for a quote left open.
    bool next(CsvRecord& r, const std::string& file) {
        // A line end that closes the file does not produce an extra empty record, since the record
        // before it has already consumed it.
        if (at_ >= text_.size()) return false;
        r.line = line_;
        // A record holds at least one value, so an empty line comes back as one empty string,
        // which load recognises and skips. The assignment also clears what the caller's record
        // held before.
        r.values.assign(1, "");
        bool quoted = false;
        while (at_ < text_.size()) {
            char c = text_[at_++];
            if (quoted) {
                // Looks one character ahead inside quotes: two quotes in a row stand for one and
                // both are consumed, while a single one ends the quoting. The text "a""b" in the
                // file gives a"b.
                if (c == '"' && at_ < text_.size() && text_[at_] == '"') r.values.back() += '"', ++at_;
                else if (c == '"') quoted = false;
                else {
                    // A line end inside quotes belongs to the value but still counts, so the
                    // records after it keep their right line numbers.
                    if (c == '\n') ++line_;
                    r.values.back() += c;
                }
            } else if (c == '"' && r.values.back().empty()) {
                // A quote opens quoting only at the start of a value. Later in an unquoted value
                // it is an ordinary character, so 3"x is read as it stands.
                quoted = true;
            } else if (c == ',') {
                r.values.emplace_back();
            } else if (c == '\n' || c == '\r') {
                // CR LF is taken as one line end, and a CR or an LF alone also ends the record.
                if (c == '\r' && at_ < text_.size() && text_[at_] == '\n') ++at_;
                ++line_;
                return true;
            } else {
                r.values.back() += c;
            }
        }
        if (quoted) throw Trouble{file + ":" + std::to_string(r.line) + ": a quoted value is not closed"};
        // Text that ends without a line end still gives its last record.
        return true;
    }

private:
    std::string text_;
    std::size_t at_ = 0;
    int line_ = 1;
};

// A value of the CSV turned into the field's value, or why not.
struct Converted {
    // A value here means `fault` is empty; none with an empty `fault` means the CSV had nothing to
    // put, which is no error.
    std::optional<Value> value;  // none: the field stays blank
    std::string fault;
};

// Does not touch the table, so load can test a whole line before appending. Text and memo fields
// use the value as given, spaces included; numbers, dates and logicals use it trimmed, and leave
// the field blank when nothing is left.
Converted convert(const Field& f, const std::string& utf8, const CodePage& cp) {
    auto bytes_of = [&](std::string& out) -> std::string {
        for (std::size_t i = 0; i < utf8.size();) {
            char32_t u = cp437::next_utf8(utf8, i);
            // U+FFFD is the mark for text that cannot be decoded, so it is refused without asking
            // the code page.
            int b = u == 0xFFFD ? -1 : cp.from_unicode(u);
            if (b < 0) {
                char what[96];
                std::snprintf(what, sizeof what, "character U+%04X (\"%s\") is not in code page %d", static_cast<unsigned>(u),
                              cp437::utf8(u).c_str(), cp.number());
                return what;
            }
            out += static_cast<char>(b);
        }
        return "";
    };
    std::string text = std::string(trimmed(utf8));
    switch (f.type) {
        case 'C': {
            std::string bytes;
            // The length is tested after conversion: a letter such as é takes two bytes in UTF-8
            // but one in the table, so twenty of them fit a field of 20.
            if (auto why = bytes_of(bytes); !why.empty()) return {{}, why};
            if (bytes.size() > static_cast<std::size_t>(f.len))
                return {{}, "text of " + std::to_string(bytes.size()) + " characters, longer than the field (" + std::to_string(f.len) + ")"};
            return {Value(bytes), ""};
        }
        case 'M': {
            std::string bytes;
            if (auto why = bytes_of(bytes); !why.empty()) return {{}, why};
            if (bytes.find('\x1A') != std::string::npos) return {{}, "memo holding the byte 1Ah, which ends a memo in its file"};
            if (bytes.size() > kMemoLimit) return {{}, "memo longer than " + std::to_string(kMemoLimit) + " characters"};
            return {Value(Memo{bytes}), ""};
        }
        case 'N': {
            if (text.empty()) return {};
            // A strict form is required: an optional minus, digits and at most one point. "-12.5"
            // and ".5" pass; "+5", "1e3" and "1,234" stop the scan early and are refused.
            std::size_t i = text[0] == '-' ? 1 : 0, digits = 0;
            bool point = false;
            for (; i < text.size(); ++i) {
                if (text[i] >= '0' && text[i] <= '9') ++digits;
                else if (text[i] == '.' && !point) point = true;
                else break;
            }
            if (i != text.size() || digits == 0) return {{}, "\"" + text + "\" is not a number"};
            Value v(std::stod(text));
            // The number is encoded into a scratch field of the same width as a trial, so a value
            // too large for the field is refused here and never reaches the table.
            std::string scratch(static_cast<std::size_t>(f.len), ' ');
            if (encode(f, v, scratch.data()) != stored)
                return {{}, text + " does not fit the field (" + std::to_string(f.len) + " wide, " + std::to_string(f.dec) + " decimals)"};
            return {v, ""};
        }
        case 'D': {
            if (text.empty()) return {};
            // Accepts 1993-04-15, which dump writes, and also the bare 19930415. Any other length
            // gives an empty date and so a fault.
            std::string digits = text.size() == 10 && text[4] == '-' && text[7] == '-'
                                     ? text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2)
                                     : text;
            Date d = digits.size() == 8 ? STOD(digits) : Date{};
            if (d.empty()) return {{}, "\"" + text + "\" is not a date (YYYY-MM-DD)"};
            return {Value(d), ""};
        }
        case 'L': {
            if (text.empty()) return {};
            // Capital or small letters are accepted alike. The blank case has been dealt with
            // above, so anything else left over is a fault, not a blank.
            std::string u = text;
            for (auto& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (u == "T" || u == "TRUE" || u == "Y" || u == ".T.") return {Value(true), ""};
            if (u == "F" || u == "FALSE" || u == "N" || u == ".F.") return {Value(false), ""};
            return {{}, "\"" + text + "\" is not a logical (T or F)"};
        }
        default: return {{}, "field of an unknown type"};
    }
}

std::string read_whole(const std::string& path) {
    // Binary, so the bytes reach CsvReader as they are in the file and it handles the line ends
    // itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Trouble{path + ": cannot be read"};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void load(const Args& args) {
    const std::string& path = args.table(0, false);
    auto from = args.value("--from");
    if (!from) throw Usage{"load needs --from FILE.csv"};
    auto described = args.value("--fields");
    std::optional<std::vector<Field>> wanted;
    if (described) wanted = parse_fields(*described);
    std::string csv = read_whole(*from);

    std::vector<Field> fields;
    std::uint8_t codepage_byte = 0x01;
    bool exists = fs::exists(path);
    if (exists) {
        // The table is opened here just to copy its fields and code page byte. It is closed at the
        // end of this block, before __DBUSE opens it again for writing.
        auto t = open_table(path);
        fields = t->fields();
        codepage_byte = t->codepage();
        if (wanted) {
            bool same = wanted->size() == fields.size();
            // With an existing table --fields is only a check: number, order, names, types,
            // lengths and decimals must all agree, or nothing is loaded.
            for (std::size_t i = 0; same && i < fields.size(); ++i)
                same = (*wanted)[i].name == fields[i].name && (*wanted)[i].type == fields[i].type &&
                       (*wanted)[i].len == fields[i].len && (*wanted)[i].dec == fields[i].dec;
            if (!same) throw Usage{path + " exists with other fields than --fields names"};
        }
    } else if (!wanted) {
        throw Usage{path + " does not exist: --fields gives the fields of a new table"};
    } else {
        fields = *wanted;
    }
    // A new table starts from byte 01h, so its text is converted to code page 437. For an existing
    // table the header's own byte decides.
    CodePage cp(codepage_byte);
    if (!cp.converted())
        std::cerr << "gesterr-dbf: warning: " << path << " names " << CodePage::named(codepage_byte)
                  << "; its text is written as code page 437\n";

    CsvReader reader(csv);
    CsvRecord header;
    // The first record names the columns. It is read and matched in full before DBCREATE, so a CSV
    // with a bad first line leaves no new table behind.
    if (!reader.next(header, *from)) throw Trouble{*from + ": empty, no line of field names"};
    std::vector<int> column_field;  // field index of each column, -1 for _DELETED
    for (std::size_t c = 0; c < header.values.size(); ++c) {
        std::string name = std::string(trimmed(header.values[c]));
        for (auto& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // -2 stands for a name not found and -1 for the deletion mark. A field of the table that
        // is itself named _DELETED wins over the mark, because the loop below runs afterwards.
        int found = name == "_DELETED" ? -1 : -2;
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].name == name) found = static_cast<int>(i);
        if (found == -2)
            throw Trouble{*from + ":1:" + std::to_string(c + 1) + ": no field " + name + " in the table"};
        // The columns may come in any order and need not cover every field; a field without a
        // column is not put and keeps what DBAPPEND gave it.
        column_field.push_back(found);
    }

    std::string dos = dos::dos_path(fs::absolute(path).string());
    if (!exists) {
        Array structure;
        // One row for each field: name, type as a one-letter string, length and decimals.
        for (const auto& f : fields) structure.push_back(Value::array({f.name, std::string(1, f.type), f.len, f.dec}));
        DBCREATE(dos, Value::array(structure));
    }
    if (!__DBUSE(true, {}, dos, {}, false, false)) throw Trouble{path + ": not opened"};
    int added = 0, refused = 0;
    for (CsvRecord r; reader.next(r, *from);) {
        if (r.values.size() == 1 && r.values[0].empty()) continue;  // an empty line
        std::string where = *from + ":" + std::to_string(r.line) + ":";
        // A line with a missing or extra value is refused whole, since its values could no longer
        // be matched to the columns with certainty.
        if (r.values.size() != column_field.size()) {
            std::cerr << where << " " << r.values.size() << " values where the first line names " << column_field.size() << "\n";
            ++refused;
            continue;
        }
        // The values wait here until the whole line has been converted. A fault in the last column
        // therefore leaves no half-filled record in the table.
        std::vector<std::pair<int, Value>> puts;
        bool deleted = false, ok = true;
        for (std::size_t c = 0; c < r.values.size() && ok; ++c) {
            if (column_field[c] == -1) {
                // The mark has no field in the table, so a made-up logical field lends it the same
                // spellings: T, TRUE, Y or .T. delete the record, and an empty value does not.
                Converted d = convert(Field{"_DELETED", 'L', 1, 0, 0}, r.values[c], cp);
                deleted = d.value && d.value->logical();
                if (!d.fault.empty()) std::cerr << where << c + 1 << ": " << d.fault << "\n", ok = false;
                continue;
            }
            const Field& f = fields[static_cast<std::size_t>(column_field[c])];
            Converted v = convert(f, r.values[c], cp);
            if (!v.fault.empty()) {
                std::cerr << where << c + 1 << ": " << f.name << ": " << v.fault << "\n";
                ok = false;
            } else if (v.value) {
                // FIELDPUT counts fields from 1 and column_field from 0. Blank values are not
                // queued, so those fields are left as appended.
                puts.push_back({column_field[c] + 1, *v.value});
            }
        }
        if (!ok) {
            ++refused;
            continue;
        }
        // The order matters: FIELDPUT and DBDELETE act on the current record, which DBAPPEND has
        // just made.
        DBAPPEND();
        for (const auto& [n, v] : puts) FIELDPUT(n, v);
        if (deleted) DBDELETE();
        ++added;
    }
    DBCLOSEAREA();
    std::printf("%s added to %s, %s refused\n", count_of(added, "record").c_str(), path.c_str(),
                count_of(refused, "line").c_str());
    // The lines refused were each reported above, so the text is empty. The good lines stay in the
    // table even though the exit code is 1.
    if (refused > 0) throw Trouble{""};
}

// ---- reindex ---------------------------------------------------------------

void reindex(const Args& args) {
    const std::string& path = args.table(1, true);
    // table() has thrown if there was no positional argument, so begin() + 1 is valid. The same
    // holds in check and pack.
    std::vector<std::string> indexes(args.positional.begin() + 1, args.positional.end());
    // All the names are tested before the table is opened, so a mistyped one stops the command
    // before any index has been rebuilt.
    for (const auto& index : indexes)
        if (!fs::exists(index)) throw Trouble{index + ": open error: file not found"};
    if (!__DBUSE(true, {}, dos::dos_path(fs::absolute(path).string()), {}, false, false))
        throw Trouble{path + ": not opened"};
    // Every index is attached to the open table first, so that the one DBREINDEX below rebuilds
    // them together.
    for (const auto& index : indexes) __DBSETIND(dos::dos_path(fs::absolute(index).string()));
    DBREINDEX();
    DBCLOSEAREA();
    for (const auto& index : indexes) std::printf("%s rebuilt\n", index.c_str());
}

// ---- check -----------------------------------------------------------------

void check(const Args& args) {
    const std::string& path = args.table(0, true);
    std::vector<std::string> indexes(args.positional.begin() + 1, args.positional.end());
    // A table that does not open is read as code page 437: the problems say why.
    std::uint8_t codepage = 0x01;
    // Opened here for its code page alone, and closed before verify reads the files. A failure is
    // swallowed because verify gets the same path and reports the problem itself.
    try {
        auto t = Table::open(path, Access{true, true});
        if (code_page_of(*t, path).converted()) codepage = t->codepage();
    } catch (const Failure&) {
    }
    CodePage cp(codepage);
    // Static so that the lambda, which captures nothing, can still set it. It tells whether a
    // progress line needs ending before the findings are printed.
    static bool shown = false;
    auto problems = verify(path, indexes, [](std::uint32_t done, std::uint32_t total) {
        if (total <= 1000000 || !::isatty(2)) return;
        std::fprintf(stderr, "\rcheck: %u of %u records", done, total);
        shown = true;
    });
    if (shown) std::fprintf(stderr, "\n");
    for (const auto& p : problems) {
        std::string what;
        // A finding may quote bytes of the table, so it is turned into UTF-8 with the table's own
        // code page.
        cp.to_utf8(p.what, what);
        std::printf("%s: %s\n", p.file.c_str(), what.c_str());
    }
    // Problems go to standard output, being the result of the command, and the empty Trouble then
    // sets exit code 1 without a further message.
    if (!problems.empty()) {
        std::printf("%s found\n", count_of(problems.size(), "problem").c_str());
        throw Trouble{""};
    }
    std::printf("%s: no problem found\n", path.c_str());
}

// ---- pack ------------------------------------------------------------------

// The new files of a pack, removed unless kept.
struct NewFiles {
    // Filled by add() before the file is created, so one left half-written by a failure is removed
    // too.
    std::vector<std::pair<std::string, std::string>> files;  // new, final
    bool kept = false;
    ~NewFiles() {
        if (kept) return;
        // The error is ignored: a name that was recorded but whose file was not yet created is no
        // trouble, and a destructor must not throw.
        std::error_code ec;
        for (const auto& [made, final] : files) fs::remove(made, ec);
    }
    // The new file sits beside the old with ".pack" added, CLIENTS.DBF giving CLIENTS.DBF.pack, so
    // the rename at the end stays within one directory. Records the pair and returns the name to
    // create.
    std::string add(const std::string& final) {
        files.push_back({final + ".pack", final});
        return files.back().first;
    }
};

// Builds a complete new set of files next to the old ones and renames them into place at the end.
// Until the renames the old files are only read, so a failure before that point leaves them as
// they were and `made` removes the new ones.
void pack(const Args& args) {
    const std::string& path = args.table(0, true);
    std::vector<std::string> indexes(args.positional.begin() + 1, args.positional.end());
    // Exclusive: refused while another program has the table open, and no
    // program opens it until the new files are in place.
    std::unique_ptr<Table> old;
    try {
        // `old` stays open to the end of the function, so the hold on the table covers the renames
        // as well.
        old = Table::open(path, Access{false, false});
    } catch (const Failure& f) {
        // DOS error 32 is the sharing violation, given words of its own because the table is sound
        // and the user has only to close the other program.
        if (f.dos_error == 32) throw Trouble{path + ": refused: another program has the table open"};
        throw Trouble{path + ": " + what_failed(f)};
    }
    std::unique_ptr<MemoFile> old_memo;
    std::string memo_path = memo_file_of(path);
    if (old->has_memo()) old_memo = on_file(memo_path, [&] { return MemoFile::open(memo_path, true, false); });
    struct OldIndex {
        std::string path, key;
        bool unique;
    };
    std::vector<OldIndex> old_indexes;
    for (const auto& index : indexes) {
        // Only the path, the key text and the uniqueness are kept; each index is closed again at
        // the end of its turn. Opening them all now also finds a bad index before any new file is
        // made.
        auto order = on_file(index, [&] { return Order::open(index, false, false, fields_of(*old, table_alias(path))); });
        old_indexes.push_back({index, order->text(), order->index().unique()});
    }

    NewFiles made;
    std::string new_table = made.add(path);
    std::string new_memo = old_memo ? made.add(memo_path) : "";
    int y = 0, m = 0, d = 0;
    split_date(DATE(), y, m, d);
    std::uint32_t kept = 0;
    on_file(new_table, [&] {
        // The new table gets the old one's fields unchanged, so its records have the same length
        // and offsets and can be copied as raw bytes.
        Table::create(new_table, old->fields(), y, m, d);
        if (old_memo) MemoFile::create(new_memo);
    });
    {
        auto fresh = on_file(new_table, [&] { return Table::open(new_table, Access{false, false}); });
        std::unique_ptr<MemoFile> fresh_memo;
        if (old_memo) fresh_memo = on_file(new_memo, [&] { return MemoFile::open(new_memo, false, false); });
        // A buffer of our own, because the memo block numbers are changed in it and the record
        // returned by the old table is read-only.
        std::vector<char> buf(static_cast<std::size_t>(old->record_length()));
        Progress progress("pack", old->record_count());
        for (std::uint32_t n = 1; n <= old->record_count(); ++n) {
            const char* rec = on_file(path, [&] { return old->record(n); });
            progress.at(n);
            // Deleted records are dropped here, before their memos are read, so those memos do not
            // reach the new file either. This is what compacts it.
            if (rec[0] == '*') continue;
            std::copy(rec, rec + buf.size(), buf.begin());
            for (const auto& f : old->fields()) {
                if (f.type != 'M' || !old_memo) continue;
                char* p = buf.data() + f.offset;
                std::uint32_t block = memo_block(p, f.len);
                if (block == 0) continue;
                std::string text = on_file(memo_path, [&] { return old_memo->read(block); });
                // The memo is refused at the limit and not only beyond it, since a text of exactly
                // that length cannot be told from a longer one that was cut on reading.
                if (text.size() >= kMemoLimit)
                    throw Trouble{path + ": record " + std::to_string(n) + ", " + f.name +
                                  ": a memo of the longest length, perhaps cut: not packed"};
                // append returns the block where the text now begins, and that number replaces the
                // old one in the copied record. Without this the record would point to a place in
                // the old memo file.
                encode_memo_block(on_file(new_memo, [&] { return fresh_memo->append(text); }), p, f.len);
            }
            // Records are renumbered without gaps: if record 2 of 3 is deleted, the old 1 and 3
            // become 1 and 2. The old indexes hold the former numbers, which is why an index not
            // named on the command line no longer matches the table.
            on_file(new_table, [&] { fresh->write(++kept, buf.data()); });
        }
    }
    // The code page byte of the old table, which the new one keeps.
    {
        // Opened for both reading and writing so that the file is not emptied; one byte at offset
        // 29 is replaced. The block above has already closed the new table.
        std::fstream f(new_table, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(29);
        f.put(static_cast<char>(old->codepage()));
        if (!f.flush()) throw Trouble{new_table + ": write error"};
    }
    {
        auto fresh = on_file(new_table, [&] { return Table::open(new_table, Access{true, false}); });
        const char* rec = nullptr;
        // The reader takes the fields from whatever record `rec` points to. The callback given to
        // Order::create moves `rec` to record n, so each key is computed from the right record.
        FieldReader read = reader_of(*fresh, &rec);
        for (const auto& index : old_indexes) {
            std::string target = made.add(index.path);
            on_file(target, [&] {
                // The alias is taken from the table's final path, as when the old index was
                // opened, not from the temporary ".pack" name.
                Order::create(target, index.key, index.unique, fields_of(*fresh, table_alias(path)), read,
                              fresh->record_count(), [&](std::uint32_t n) { rec = fresh->record(n); }, false);
            });
        }
    }
    // Measured before the renames, after which the same path names the new memo file.
    std::uintmax_t memo_before = old_memo ? fs::file_size(memo_path) : 0;
    std::uint32_t before = old->record_count();
    // Everything has been written and closed by now. Each rename replaces the old file of that
    // name.
    for (const auto& [file, final] : made.files) fs::rename(file, final);
    // Set once all the renames have succeeded; from here `made` removes nothing.
    made.kept = true;
    std::printf("%s: %s kept, %s removed\n", path.c_str(), count_of(kept, "record").c_str(),
                count_of(before - kept, "deleted record").c_str());
    if (old_memo)
        std::printf("%s: %ju bytes, %ju before\n", memo_path.c_str(), static_cast<std::uintmax_t>(fs::file_size(memo_path)),
                    memo_before);
    for (const auto& index : old_indexes) std::printf("%s rebuilt\n", index.path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // A write past a file-size limit fails as a full disk, ending nothing.
    std::signal(SIGXFSZ, SIG_IGN);
    // Looked for before anything else and in any position, so `gesterr-dbf pack T.DBF --help`
    // prints the usage and packs nothing.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            std::cout << kUsage;
            return 0;
        }
    try {
        if (argc < 2) throw Usage{"no command"};
        std::string command = argv[1];
        // Each command is given the options it knows; an empty list means that any word starting
        // with "--" is refused as bad usage.
        if (command == "info") info(Args(argc, argv, {"--index"}));
        else if (command == "dump") dump(Args(argc, argv, {"--index", "--format", "--deleted"}));
        else if (command == "load") load(Args(argc, argv, {"--from", "--fields"}));
        else if (command == "reindex") reindex(Args(argc, argv, {}));
        else if (command == "check") check(Args(argc, argv, {}));
        else if (command == "pack") pack(Args(argc, argv, {}));
        else throw Usage{"unknown command " + command};
    } catch (const Usage& u) {
        std::cerr << "gesterr-dbf: " << u.what << "\n" << kUsage;
        return 2;
    } catch (const Trouble& t) {
        if (!t.what.empty()) std::cerr << "gesterr-dbf: " << t.what << "\n";
        return 1;
    } catch (const UnhandledError& e) {
        // The platform's message is in code page 437 and is converted for the terminal, unlike the
        // texts of Usage and Trouble, which are printed as they are.
        std::cerr << "gesterr-dbf: " << cp437::to_host(e.message) << "\n";
        return 1;
    } catch (const std::exception& e) {
        // Catches what the standard library throws, such as a failed rename or file_size, so that
        // it too ends with a message and exit code 1.
        std::cerr << "gesterr-dbf: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
