#pragma once

// The system's libjpeg ("libjpeg.so.62"), loaded at run time the first time a JPEG picture is
// decoded, so that the plug-in runs where it is missing. Code that includes <jpeglib.h> with
// basictools/platform/jpeg first on its include path calls it through forwarders of the same
// signatures (velmora_jpeg_*): the toolkit's own codec among it.
//
// Without the library a picture reader asks IsAvailable first and decodes no JPEG. The toolkit's
// codec, which asks nothing, then fails cleanly: a decode reports an error through the error
// manager it set, an encode writes nothing, and the memory it asked of the library is freed when
// it destroys its object.
namespace Velmora::RuntimeJpeg {

inline constexpr const char* kLibraryName = "libjpeg.so.62";

// Whether the library is loaded with every function the forwarders need (loading it on the first
// call); its absence is logged once.
bool IsAvailable();

// Tests: the forwarders use the library of that name (a literal: it is kept, not copied) from now
// on; one that cannot be loaded stands for a machine without libjpeg. No decode may be running
// meanwhile.
void UseLibrary(const char* inName);

} // namespace Velmora::RuntimeJpeg
