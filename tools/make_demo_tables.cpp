// Builds the demonstration tables from the text fixtures of data/:
// EXEMPLE.DBF with its memo file EXEMPLE.DBT and the indexes NOM.NTX (key
// NOM) and VILLE.NTX (key VILLE), INFO.DBF, and the towns of the data-entry
// example, VILLES.DBF with the index VILLES.NTX (key VILLE). Text is UTF-8 in the
// fixtures and code page 437 in the tables.
//
//   make_demo_tables DATA_FOLDER OUTPUT_FOLDER
//
// Any fault (a fixture line that does not fit its structure, a character
// that code page 437 lacks, a file that cannot be written) is told on
// standard error with its file and line, and the tool ends with exit code 1.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/db/workarea.h"
#include "platform/dos/dos.h"
#include "platform/rt/cp437.h"
#include "platform/rt/error.h"
#include "platform/rt/text.h"

namespace {

using namespace gesterr;
namespace fs = std::filesystem;

struct Fixture {
    std::string file;
    int line = 0;
    [[noreturn]] void fail(const std::string& why) const {
        throw std::runtime_error(file + ":" + std::to_string(line) + ": " + why);
    }
};

// A field of the fixture's structure line.
struct Column {
    char type;
    int len;
};

std::string trim(std::string s) {
    auto b = s.find_first_not_of(' ');
    auto e = s.find_last_not_of(' ');
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> parts;
    std::stringstream in(line);
    for (std::string part; std::getline(in, part, '|');) parts.push_back(trim(part));
    if (!line.empty() && line.back() == '|') parts.emplace_back();
    return parts;
}

std::string to_cp437(const std::string& utf8, const Fixture& at) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        int b = cp437::from_unicode(cp437::next_utf8(utf8, i));
        if (b < 0) at.fail("character not in code page 437");
        out += static_cast<char>(b);
    }
    return out;
}

Value field_value(char type, const std::string& text, const Fixture& at) {
    switch (type) {
        case 'N': return VAL(text);
        case 'L': return text == "T";
        case 'D': {
            if (text.empty()) return Date{};
            Date d = text.size() == 10 && text[4] == '-' && text[7] == '-'
                         ? STOD(text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2))
                         : Date{};
            if (d.empty()) at.fail("bad date " + text);
            return d;
        }
        case 'M': {
            std::string memo = to_cp437(text, at);
            for (std::size_t p; (p = memo.find("\\n")) != std::string::npos;) memo.replace(p, 2, "\r\n");
            return Memo{memo};
        }
        default: return to_cp437(text, at);
    }
}

// One line of a fixture: the structure line creates the table and opens it,
// each later line appends a record.
void add_line(const std::string& line, const std::string& dos_name, std::vector<Column>& columns,
              const Fixture& at) {
    auto parts = split(line);
    if (columns.empty()) {
        Array structure;
        for (const auto& p : parts) {
            std::istringstream f(p);
            std::string field, type;
            int len = 0, dec = 0;
            f >> field >> type >> len >> dec;
            if (type.size() != 1) at.fail("bad field " + p);
            structure.push_back(Value::array({field, type, len, dec}));
            columns.push_back({type[0], len});
        }
        DBCREATE(dos_name, Value::array(structure));
        if (!__DBUSE(true, {}, dos_name, {}, false, false)) at.fail("table not opened");
        return;
    }
    if (parts.size() != columns.size()) at.fail("record with another number of fields");
    DBAPPEND();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        Value v = field_value(columns[i].type, parts[i], at);
        // A character field would keep only its length: a longer text is a fault of the fixture.
        if (columns[i].type == 'C' && v.text().size() > static_cast<std::size_t>(columns[i].len))
            at.fail("text longer than its field: " + parts[i]);
        FIELDPUT(static_cast<int>(i) + 1, v);
    }
}

// Writes the table NAME.DBF of OUTPUT from the fixture and leaves it open.
void build_table(const fs::path& fixture, const fs::path& output, const std::string& name) {
    std::ifstream in(fixture);
    Fixture at{fixture.string()};
    if (!in) at.fail("cannot be read");
    std::vector<Column> columns;
    std::string dos_name = dos::dos_path((output / name).string());
    for (std::string line; std::getline(in, line);) {
        ++at.line;
        if (line.empty() || line[0] == '#') continue;
        try {
            add_line(line, dos_name, columns, at);
        } catch (const UnhandledError& e) {
            at.fail(e.message);  // a value that its field refuses, a file not written...
        }
    }
    if (columns.empty()) at.fail("no structure line");
    DBCOMMIT();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_demo_tables DATA_FOLDER OUTPUT_FOLDER\n";
        return 1;
    }
    try {
        fs::path data = fs::absolute(argv[1]), output = fs::absolute(argv[2]);
        fs::create_directories(output);
        build_table(data / "exemple.txt", output, "EXEMPLE");
        DBCREATEINDEX(dos::dos_path((output / "NOM").string()), "NOM");
        DBCREATEINDEX(dos::dos_path((output / "VILLE").string()), "VILLE");
        build_table(data / "info.txt", output, "INFO");
        build_table(data / "villes.txt", output, "VILLES");
        DBCREATEINDEX(dos::dos_path((output / "VILLES").string()), "VILLE");
        DBCLOSEALL();
    } catch (const UnhandledError& e) {
        std::cerr << "make_demo_tables: " << e.message << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "make_demo_tables: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
