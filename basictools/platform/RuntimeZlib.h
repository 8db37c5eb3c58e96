#pragma once

// zlib ("libz.so.1"), loaded by name the first time the plug-in compresses or unpacks data (the ZIP
// tool, the toolkit's streams) instead of at the opening of the module. Its functions keep their
// names: basictools/platform/RuntimeZlib.cpp defines them as forwarders.
//
// Without the library every stream fails to start, as zlib itself answers a stream it never
// initialised, and crc32 is computed here: its callers cannot tell an error from a sum.
namespace Velmora::RuntimeZlib {

inline constexpr const char* kLibraryName = "libz.so.1";

// Whether the library is loaded with every function the forwarders need (loading it on the first
// call); its absence is logged once.
bool IsAvailable();

// Tests: the forwarders use the library of that name (a literal) from now on (one that cannot be
// loaded stands for a machine without zlib). No stream may be open meanwhile.
void UseLibrary(const char* inName);

} // namespace Velmora::RuntimeZlib
