#pragma once

// Paths taken apart and normalised by the rules of Boost.Filesystem version 3 on POSIX, for the texts
// that are shown or stored where those rules are the contract. They differ from std::filesystem's:
// "/" is its own file name, a trailing separator names the file ".", ".x" has an empty stem and the
// extension ".x", "//net" is a network root, and "/.." stays as it is when normalised.
//
// Paths are texts; every function works on the bytes with '/' as the only separator.

#include <string>
#include <string_view>

namespace Velmora::PathRules {

// The last element: "/a/b.wav" → "b.wav", "/" → "/", "/a/" → ".", "" → "".
std::string Filename(std::string_view inPath);
// The file name without its last extension; "." and ".." are their own stems: "a.b.wav" → "a.b",
// ".x" → "", "/" → "/".
std::string Stem(std::string_view inPath);
// The file name's last extension with its dot: "a.b.wav" → ".wav", ".x" → ".x", "a." → ".", ".." → "".
std::string Extension(std::string_view inPath);
// The path without its last element, trailing separators dropped unless they are the root:
// "/kick.wav" → "/", "/a/b/" → "/a/b", "/" → "", "a" → "".
std::string ParentPath(std::string_view inPath);

// "." elements dropped except first and last, a name followed by ".." dropped: "a/./b/../c" → "a/c",
// "a/b/" → "a/b/.", "/.." → "/..", "" → "", "a/.." → ".".
std::string LexicallyNormal(std::string_view inPath);
// The longest leading part that exists made canonical (links, "." and ".." resolved) and the rest
// appended, normalised when it holds "." or "..". A part wholly missing gives the normal form. A
// file-system error other than a missing file or folder throws std::filesystem::filesystem_error.
std::string WeaklyCanonical(std::string_view inPath);

} // namespace Velmora::PathRules
