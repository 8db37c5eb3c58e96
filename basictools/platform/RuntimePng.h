#pragma once

// libpng ("libpng16.so.16"), loaded by name the first time a PNG picture is decoded or written
// (the picture reader, the toolkit's codec) instead of at the opening of the module. Its functions
// keep their names: basictools/platform/RuntimePng.cpp defines them as forwarders.
//
// Without the library no reading or writing structure can be made, which both callers take for a
// picture that cannot be decoded or written; every other function then has nothing to act on.
namespace Velmora::RuntimePng {

inline constexpr const char* kLibraryName = "libpng16.so.16";

// Whether the library is loaded with every function the forwarders need (loading it on the first
// call); its absence is logged once.
bool IsAvailable();

// Tests: the forwarders use the library of that name (a literal) from now on (one that cannot be
// loaded stands for a machine without libpng). No picture may be in work meanwhile.
void UseLibrary(const char* inName);

} // namespace Velmora::RuntimePng
