#include "jucevelmoralib/src/core/Samples/SndfileWrapper.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"

#include <memory>
#include <mutex>
#include <stdexcept>

namespace Velmora::JuceVelmoraLib {

namespace {

template <class Signature>
void Resolve(DynamicLibrary& ioLibrary, const char* inName, std::function<Signature>& outEntry)
{
    if (auto* address = ioLibrary.GetFunctionAs<Signature>(inName))
        outEntry = address;
}

} // namespace

std::vector<std::string> SndfileLibrary::DefaultCandidates()
{
    std::vector<std::string> candidates;
    try
    {
        candidates.push_back(Resources::GetInstance().GetSharedDylibPath("libsndfile-2"));
    }
    catch (const std::exception&)
    {
        // No shared copy: the system's library below.
    }
    candidates.emplace_back("libsndfile.so.1");
    return candidates;
}

SndfileLibrary::SndfileLibrary(const std::vector<std::string>& inCandidates)
{
    std::string firstError;
    for (const std::string& candidate : inCandidates)
    {
        if (mLibrary.Load(candidate))
            break;
        if (firstError.empty())
            firstError = candidate + ": " + mLibrary.GetLastError();
    }
    if (!mLibrary.IsLoaded())
        throw std::runtime_error("ERROR : unable to load libsndfile at " + firstError);

    Resolve(mLibrary, "sf_open", sf_open);
    Resolve(mLibrary, "sf_close", sf_close);
    Resolve(mLibrary, "sf_readf_float", sf_readf_float);
    Resolve(mLibrary, "sf_seek", sf_seek);
    Resolve(mLibrary, "sf_strerror", sf_strerror);
    Resolve(mLibrary, "sf_write_sync", sf_write_sync);
    Resolve(mLibrary, "sf_writef_float", sf_writef_float);
    Resolve(mLibrary, "sf_get_chunk_iterator", sf_get_chunk_iterator);
    Resolve(mLibrary, "sf_get_chunk_size", sf_get_chunk_size);
    Resolve(mLibrary, "sf_get_chunk_data", sf_get_chunk_data);
    Resolve(mLibrary, "sf_open_virtual", sf_open_virtual);
    Resolve(mLibrary, "sf_command", sf_command);
    Resolve(mLibrary, "sf_readf_short", sf_readf_short);
}

const SndfileLibrary& SndfileLibrary::GetInstance()
{
    // A function-local static whose constructor threw is built again by the next call.
    static const SndfileLibrary library(DefaultCandidates());
    return library;
}

SndfileWrapper::~SndfileWrapper()
{
    try
    {
        Close();
    }
    catch (...)
    {
        // Nothing open without a library.
    }
}

const SndfileLibrary& SndfileWrapper::Library() const
{
    return mLibraryGetter ? mLibraryGetter() : SndfileLibrary::GetInstance();
}

bool SndfileWrapper::Open(const char* inPath, int inMode, Sndfile::SF_INFO* inInfo)
{
    const SndfileLibrary& library = Library();
    Close();
    if (inPath == nullptr || *inPath == '\0')
        return true;
    if (inInfo != nullptr)
    {
        mHandle = library.sf_open(inPath, inMode, inInfo);
        mInfo = *inInfo;
    }
    else
    {
        mInfo = {};
        mHandle = library.sf_open(inPath, inMode, &mInfo);
    }
    if (mHandle != nullptr)
    {
        VLOG("audio_engine", CLog::kNotice, "libsndfile: Opened sample file ", inPath);
        return true;
    }
    VLOG("audio_engine", CLog::kError, "sndfile_wrapper:", __LINE__, " [open_impl] ", "libsndfile error: ", GetErrorText());
    return false;
}

void SndfileWrapper::Close()
{
    if (mHandle == nullptr)
        return;
    const SndfileLibrary& library = Library();
    if (library.sf_close(mHandle) != 0)
        VLOG("audio_engine", CLog::kError, "libsndfile: error while closing sample file");
    mHandle = nullptr;
}

const char* SndfileWrapper::GetErrorText() const
{
    const char* text = Library().sf_strerror(mHandle);
    return text != nullptr ? text : "";
}

Sndfile::sf_count_t SndfileWrapper::ReadFloatFrames(float* outBuffer, Sndfile::sf_count_t inFrames)
{
    return Library().sf_readf_float(mHandle, outBuffer, inFrames);
}

} // namespace Velmora::JuceVelmoraLib
