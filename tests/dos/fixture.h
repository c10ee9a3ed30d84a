// A temporary host folder mapped to drive T: and made current, with the DOS
// personality back at its defaults before and after each test.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/drives.h"

namespace gesterr::dos::testing {

class TempDrive : public ::testing::Test {
protected:
    void SetUp() override {
        reset_for_test();
        char name[] = "/tmp/gesterr-dos-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root_ = name;
        ASSERT_TRUE(map_drive('T', root_));
        ASSERT_TRUE(set_current_drive('T'));
    }
    void TearDown() override {
        reset_for_test();
        std::error_code ignored;
        std::filesystem::permissions(root_, std::filesystem::perms::all, ignored);
        std::filesystem::remove_all(root_, ignored);
    }
    // Host path below the mapped folder.
    std::string host(const std::string& relative) const { return root_ + "/" + relative; }
    void make_file(const std::string& relative, const std::string& content = "") const {
        std::filesystem::create_directories(std::filesystem::path(host(relative)).parent_path());
        std::ofstream(host(relative), std::ios::binary) << content;
    }
    void make_folder(const std::string& relative) const {
        std::filesystem::create_directories(host(relative));
    }
    std::string content(const std::string& relative) const {
        std::ifstream in(host(relative), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::string root_;
};

}  // namespace gesterr::dos::testing
