/*
 * Treats DOS names as bytes of code page 437 and works without any state. Comparing names and
 * matching patterns both rest on the same case folding, so they agree on accented letters. Cutting
 * to 8.3 and matching also share one split at the last ".". Splitting a path returns views into
 * the caller's text, which must outlive them.
 */
#include "platform/dos/names.h"

#include <algorithm>

namespace gesterr::dos {
namespace {

// Lower-case letters of code page 437 with an upper-case form in it.
constexpr unsigned char kLowerUpper[][2] = {
    {0x87, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E},
    {0x86, 0x8F}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5},
};

// "." is missing because valid_name counts dots itself; "*" and "?" are here, so a search pattern
// never passes as a name.
constexpr std::string_view kForbidden = "\"*+,/:;<=>?[\\]|";

std::pair<std::string_view, std::string_view> name_and_extension(std::string_view name) {
    auto dot = name.rfind('.');
    // "FOO" and "FOO." both split into "FOO" and an empty extension, so they match alike.
    if (dot == std::string_view::npos) return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

// One part (name or extension) against its pattern part.
bool part_matches(std::string_view pattern, std::string_view part) {
    std::size_t i = 0;
    for (; i < pattern.size(); ++i) {
        // Whatever follows the "*" in this part is ignored: "A*Z" matches "AB".
        if (pattern[i] == '*') return true;
        if (i >= part.size()) {
            // "?" matches the end of the part; anything else does not.
            return pattern.find_first_not_of("?*", i) == std::string_view::npos;
        }
        if (pattern[i] != '?' && fold_case(pattern[i]) != fold_case(part[i])) return false;
    }
    // The pattern ran out first: "AB" against "ABC" stops at 2 of 3, no match.
    return i == part.size();
}

}  // namespace

unsigned char fold_case(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
    for (const auto& pair : kLowerUpper)
        if (pair[0] == c) return pair[1];
    return c;
}

bool same_name(std::string_view a, std::string_view b) {
    // The sizes are compared first, as std::equal would otherwise read past a shorter `b`.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return fold_case(x) == fold_case(y);
           });
}

bool valid_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // Unsigned, so that codes from 0x80 up do not turn negative and fail as control characters.
    for (unsigned char c : name)
        if (c < 0x20 || kForbidden.find(static_cast<char>(c)) != std::string_view::npos) return false;
    auto dot = name.find('.');
    if (dot == 0) return false;
    return dot == std::string_view::npos || name.find('.', dot + 1) == std::string_view::npos;
}

std::string short_name(std::string_view name) {
    auto [base, ext] = name_and_extension(name);
    std::string out(base.substr(0, 8));
    if (!ext.empty()) out.append(".").append(ext.substr(0, 3));
    return out;
}

std::string label_name(std::string_view label) {
    label = label.substr(0, 11);
    if (label.size() <= 8) return std::string(label);
    return std::string(label.substr(0, 8)) + "." + std::string(label.substr(8));
}

bool has_wildcards(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

bool matches(std::string_view pattern, std::string_view name) {
    if (pattern == "*.*") return true;
    auto [pattern_base, pattern_ext] = name_and_extension(pattern);
    auto [base, ext] = name_and_extension(name);
    return part_matches(pattern_base, base) && part_matches(pattern_ext, ext);
}

bool is_null_device(std::string_view name) {
    // Cut at the first ".", so "nul.tar.gz" is the device too.
    return same_name(name.substr(0, name.find('.')), "NUL");
}

PathParts split_path(std::string_view dos_path) {
    auto cut = dos_path.find_last_of("\\/");
    // Without a slash, "C:FOO" splits into "C:" and "FOO".
    if (cut == std::string_view::npos && dos_path.size() >= 2 && dos_path[1] == ':') cut = 1;
    if (cut == std::string_view::npos) return {{}, dos_path};
    return {dos_path.substr(0, cut + 1), dos_path.substr(cut + 1)};
}

}  // namespace gesterr::dos
