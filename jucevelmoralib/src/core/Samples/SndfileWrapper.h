#pragma once

// Sample files are read with libsndfile, loaded at run time (nothing links it): first the shared
// folder's "libsndfile-2" library, else the system's "libsndfile.so.1". The types below are those of
// libsndfile's published interface.

#include "basictools/DynamicLibrary.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

namespace Sndfile {
using sf_count_t = int64_t;
struct SNDFILE;
struct SF_CHUNK_ITERATOR;
struct SF_CHUNK_INFO;
struct SF_VIRTUAL_IO;
struct SF_INFO
{
    sf_count_t frames = 0;
    int samplerate = 0;
    int channels = 0;
    int format = 0;
    int sections = 0;
    int seekable = 0;
};
constexpr int SFM_READ = 0x10;
constexpr int SFM_WRITE = 0x20;
constexpr int SF_FORMAT_WAV = 0x010000;
constexpr int SF_FORMAT_FLOAT = 0x0006;
constexpr int SF_FORMAT_PCM_16 = 0x0002;
} // namespace Sndfile

// The entry points of the loaded library; an entry the library lacks stays empty (calling it
// throws std::bad_function_call).
class SndfileLibrary
{
public:
    using SNDFILE = Sndfile::SNDFILE;
    using SF_INFO = Sndfile::SF_INFO;
    using sf_count_t = Sndfile::sf_count_t;

    // The process's table, built on first use from the shared folder's library or the system's.
    // A build that threw is tried again by the next use.
    static const SndfileLibrary& GetInstance();

    // Loads the first candidate that loads; throws std::runtime_error "ERROR : unable to load
    // libsndfile at " + the first candidate + ": " + the loader's text when none does.
    explicit SndfileLibrary(const std::vector<std::string>& inCandidates);
    // The shared folder's "libsndfile-2" (when there is one), then "libsndfile.so.1".
    static std::vector<std::string> DefaultCandidates();

    std::function<SNDFILE*(const char*, int, SF_INFO*)> sf_open;
    std::function<int(SNDFILE*)> sf_close;
    std::function<sf_count_t(SNDFILE*, float*, sf_count_t)> sf_readf_float;
    std::function<sf_count_t(SNDFILE*, sf_count_t, int)> sf_seek;
    std::function<const char*(SNDFILE*)> sf_strerror;
    std::function<void(SNDFILE*)> sf_write_sync;
    std::function<sf_count_t(SNDFILE*, const float*, sf_count_t)> sf_writef_float;
    std::function<Sndfile::SF_CHUNK_ITERATOR*(SNDFILE*, const Sndfile::SF_CHUNK_INFO*)> sf_get_chunk_iterator;
    std::function<int(const Sndfile::SF_CHUNK_ITERATOR*, Sndfile::SF_CHUNK_INFO*)> sf_get_chunk_size;
    std::function<int(const Sndfile::SF_CHUNK_ITERATOR*, Sndfile::SF_CHUNK_INFO*)> sf_get_chunk_data;
    std::function<SNDFILE*(Sndfile::SF_VIRTUAL_IO*, int, SF_INFO*, void*)> sf_open_virtual;
    std::function<int(SNDFILE*, int, void*, int)> sf_command;
    std::function<sf_count_t(SNDFILE*, short*, sf_count_t)> sf_readf_short;

    const std::string& GetPath() const noexcept { return mLibrary.GetPath(); }

private:
    DynamicLibrary mLibrary;
};

// One reader's file, owned by that reader. Every operation first makes sure the library is there
// (and throws its std::runtime_error when it cannot be loaded).
class SndfileWrapper
{
public:
    using LibraryGetter = std::function<const SndfileLibrary&()>;

    SndfileWrapper() = default;
    // Reads through another table than the process's (tests).
    explicit SndfileWrapper(LibraryGetter inLibrary) : mLibraryGetter(std::move(inLibrary)) {}
    ~SndfileWrapper();
    SndfileWrapper(const SndfileWrapper&) = delete;
    SndfileWrapper& operator=(const SndfileWrapper&) = delete;

    // Closes first. An empty path opens nothing and returns true, keeping mInfo.
    bool Open(const char* inPath, int inMode, Sndfile::SF_INFO* inInfo = nullptr);
    void Close();
    const char* GetErrorText() const;
    Sndfile::sf_count_t ReadFloatFrames(float* outBuffer, Sndfile::sf_count_t inFrames);

    bool IsOpen() const noexcept { return mHandle != nullptr; }

    Sndfile::SNDFILE* mHandle = nullptr;
    Sndfile::SF_INFO mInfo;

private:
    const SndfileLibrary& Library() const;

    LibraryGetter mLibraryGetter;
};

} // namespace Velmora::JuceVelmoraLib
