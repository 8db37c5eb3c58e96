#include "basictools/DynamicLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

namespace Velmora {

DynamicLibrary::~DynamicLibrary()
{
    Unload();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& ioOther) noexcept
    : mHandle(std::exchange(ioOther.mHandle, nullptr)),
      mBundle(std::exchange(ioOther.mBundle, false)),
      mPath(std::move(ioOther.mPath)),
      mLastError(std::move(ioOther.mLastError))
{
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& ioOther) noexcept
{
    if (this != &ioOther)
    {
        Unload();
        mHandle = std::exchange(ioOther.mHandle, nullptr);
        mBundle = std::exchange(ioOther.mBundle, false);
        mPath = std::move(ioOther.mPath);
        mLastError = std::move(ioOther.mLastError);
    }
    return *this;
}

bool DynamicLibrary::Load(const std::string& inPath, bool inAsBundle)
{
    Unload();
    mPath = inPath;
    mBundle = inAsBundle;
    mLastError.clear();

    std::string binary = inPath;
    if (inAsBundle)
    {
        binary = FindBundleBinary(inPath, mLastError);
        if (binary.empty())
            return false;
    }

    mHandle = dlopen(binary.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (mHandle == nullptr)
    {
        KeepLoaderError("Cannot open " + binary);
        return false;
    }
    return true;
}

void* DynamicLibrary::GetFunction(const std::string& inName, bool /*inCallBundleEntry*/)
{
    // A null handle would make dlsym search the whole process.
    if (mHandle == nullptr)
    {
        mLastError = "No library loaded";
        return nullptr;
    }
    dlerror(); // a symbol may legitimately be null: only dlerror tells a miss apart
    void* address = dlsym(mHandle, inName.c_str());
    if (const char* error = dlerror())
    {
        mLastError = error;
        if (mBundle)
            std::printf("Function not found %s\n", inName.c_str());
        return nullptr;
    }
    return address;
}

void DynamicLibrary::Unload() noexcept
{
    if (mHandle != nullptr)
        dlclose(mHandle);
    mHandle = nullptr;
}

void DynamicLibrary::KeepLoaderError(const std::string& inFallback)
{
    const char* error = dlerror();
    mLastError = error != nullptr ? error : inFallback;
}

std::string DynamicLibrary::FindBundleBinary(const std::string& inBundlePath, std::string& outError)
{
    namespace fs = std::filesystem;
    fs::path bundle(inBundlePath);
    // "Name.vst3/" names the same bundle as "Name.vst3".
    while (bundle.has_relative_path() && bundle.filename().empty())
        bundle = bundle.parent_path();

    std::error_code error;
    if (!fs::is_directory(bundle, error))
    {
        outError = "Not a bundle folder: " + inBundlePath;
        return {};
    }
    const fs::path binary = bundle / "Contents" / std::string(kBundleBinaryFolder) /
                            (bundle.stem().string() + std::string(kSharedLibrarySuffix));
    if (!fs::is_regular_file(binary, error))
    {
        outError = "Bundle binary not found: " + binary.string();
        return {};
    }
    return binary.string();
}

} // namespace Velmora
