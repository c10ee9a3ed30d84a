// DOS file names: letter case as DOS folds it, what DOS accepts in a name,
// the 8.3 form and the "*" and "?" patterns of directory searches. Names
// here are code page 437 texts, one path component each.
#pragma once
#include <string>
#include <string_view>

namespace gesterr::dos {

// Upper case as DOS folds it in code page 437: ASCII letters and the
// accented letters that have an upper-case form in the code page.
unsigned char fold_case(unsigned char c);
bool same_name(std::string_view a, std::string_view b);

// True when DOS accepts `name` as one path component: a name of 1 or more
// characters and at most one "." before an extension, no control
// character and none of " * + , / : ; < = > ? [ \ ] |. "." and ".." are not
// names. Over-long parts are accepted: DOS cuts them (see short_name).
bool valid_name(std::string_view name);

// The 8.3 form DOS makes of a valid name: the name cut to 8 characters, the
// extension to 3, no final "." ("VERYLONGNAME.TEXT" -> "VERYLONG.TEX").
std::string short_name(std::string_view name);

// The 8.3 form of a volume label: a "." after the eighth character of a
// longer label ("MYDISKLABEL" -> "MYDISKLA.BEL"); at most 11 characters.
std::string label_name(std::string_view label);

// True when the last component holds "*" or "?".
bool has_wildcards(std::string_view name);

// Does `name` match the DOS pattern? Name and extension (split at the last
// ".") are matched apart, letter case aside: "?" matches one character or
// the end, "*" the rest of its part. A pattern without "." matches names
// without extension; "*.*" matches every name.
bool matches(std::string_view pattern, std::string_view name);

// A reserved device name in any folder, with or without extension; only
// NUL is served.
bool is_null_device(std::string_view name);

// Splits a DOS path at its last separator ("\" or "/", or the ":" of a
// drive): the folder part keeps its final separator, the name follows.
struct PathParts {
    std::string_view folder;
    std::string_view name;
};
PathParts split_path(std::string_view dos_path);

}  // namespace gesterr::dos
