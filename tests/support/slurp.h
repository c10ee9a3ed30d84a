// A whole file read into a string, for tests that check what a program wrote.
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace gesterr::test {

// The bytes of a file, "" when it cannot be read.
inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace gesterr::test
