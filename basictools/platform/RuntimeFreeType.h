#pragma once

// FreeType ("libfreetype.so.6"), loaded by name the first time the toolkit lists or draws fonts, or
// the plug-in checks font data, instead of at the opening of the module. Its functions keep their
// names: basictools/platform/RuntimeFreeType.cpp defines them as forwarders.
//
// Without the library FreeType cannot be started and no face can be opened, which the toolkit
// takes for a machine without fonts (text is not drawn) and the font check for unusable data.
namespace Velmora::RuntimeFreeType {

inline constexpr const char* kLibraryName = "libfreetype.so.6";

// Whether the library is loaded with every function the forwarders need (loading it on the first
// call); its absence is logged once.
bool IsAvailable();

// Tests: the forwarders use the library of that name (a literal) from now on (one that cannot be
// loaded stands for a machine without FreeType). No face may be open meanwhile. Answers whether
// FreeType had been asked for before in this process (the toolkit keeps the font list it made then).
bool UseLibrary(const char* inName);

} // namespace Velmora::RuntimeFreeType
