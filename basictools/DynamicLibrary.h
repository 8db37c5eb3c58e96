#pragma once

// Callers build library file names with kSharedLibrarySuffix from here.
#include "basictools/platform/HostInfo.h"

#include <string>

namespace Velmora {

// One shared library loaded at run time. Move-only: exactly one object owns a handle, and
// destroying or replacing the object closes it.
//
// Bundle mode takes the folder of a plug-in bundle laid out as on Linux,
// "<bundle>/Contents/x86_64-linux/<bundle name without extension>.so", and opens that binary;
// anything else is refused with an error text. A bundle has no entry function to call on Linux:
// the entry flag of GetFunction changes nothing.
class DynamicLibrary
{
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();

    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    DynamicLibrary(DynamicLibrary&& ioOther) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& ioOther) noexcept;

    // Opens the library with lazy binding, closing any library held before. On failure the
    // loader's error text is kept and false returned.
    bool Load(const std::string& inPath, bool inAsBundle = false);

    // The address of an exported symbol, or null (with the loader's error text kept).
    void* GetFunction(const std::string& inName, bool inCallBundleEntry = false);

    template <class Function> Function* GetFunctionAs(const std::string& inName, bool inCallBundleEntry = false)
    {
        return reinterpret_cast<Function*>(GetFunction(inName, inCallBundleEntry));
    }

    // Closes the library; nothing happens when none is loaded.
    void Unload() noexcept;

    bool IsLoaded() const noexcept { return mHandle != nullptr; }
    void* GetHandle() const noexcept { return mHandle; }
    bool IsBundle() const noexcept { return mBundle; }
    // The path given to the last Load.
    const std::string& GetPath() const noexcept { return mPath; }
    // The text of the last failed load or look-up; emptied by a successful load.
    const std::string& GetLastError() const noexcept { return mLastError; }

private:
    // The binary inside a bundle folder, or an empty text (and the reason) when it has none.
    static std::string FindBundleBinary(const std::string& inBundlePath, std::string& outError);
    void KeepLoaderError(const std::string& inFallback);

    void* mHandle = nullptr;
    bool mBundle = false;
    std::string mPath;
    std::string mLastError;
};

} // namespace Velmora
