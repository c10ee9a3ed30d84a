// Shared set-up of the work-area tests: the whole process at its booted
// state, a fresh folder per test reached through its DOS name, and an error
// block that records every error and answers from a list.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/workarea.h"
#include "platform/dos/dos.h"
#include "platform/rt/error.h"
#include "platform/rt/settings.h"
#include "platform/startup.h"
#include "tests/support/temp_folder.h"

namespace gesterr::test {

namespace fs = std::filesystem;

class TablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_for_test();
        previous_block_ = ERRORBLOCK(Value::block([this](std::span<Value> args) -> Value {
            errors.push_back(as_error(args[0]));
            if (answers.empty()) return false;
            Value a = answers.front();
            answers.erase(answers.begin());
            if (before_answer) before_answer();
            return a;
        }));
    }
    void TearDown() override {
        reset_for_test();
        ERRORBLOCK(previous_block_);
    }
    // The DOS name of a file of the test folder.
    std::string dos(const std::string& name) const { return dos::dos_path(host(name)); }
    std::string host(const std::string& name) const { return (dir_ / name).string(); }

    // A table of the given structure ({name, type, len, dec} rows), opened
    // exclusively in a new area and filled with `rows`.
    void make_table(const std::string& name, const Array& structure, const std::vector<Array>& rows) {
        DBCREATE(dos(name), Value::array(structure));
        ASSERT_TRUE(__DBUSE(true, {}, dos(name), {}, false, false));
        for (const auto& row : rows) {
            DBAPPEND();
            for (std::size_t i = 0; i < row.size(); ++i) FIELDPUT(static_cast<int>(i) + 1, row[i]);
        }
        DBCOMMIT();
    }

    std::vector<ErrorRef> errors;
    std::vector<Value> answers;           // the block's answers, in order; then false
    std::function<void()> before_answer;  // runs before each answer is given
    TempFolder dir_{"db_"};

private:
    Value previous_block_;
};

inline std::vector<char> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
inline void write_file(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace gesterr::test
