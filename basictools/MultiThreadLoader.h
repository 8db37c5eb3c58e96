#pragma once

#include <string>

namespace Velmora {

// Base of loaders whose file is read at most once per process, whichever instance asks first.
// Concurrent requests for one path wait for the first reader and share its result; different
// paths are read in parallel. A result is kept for the life of the process, failures included.
class MultiThreadLoader
{
public:
    enum Result : int
    {
        kNotRead = 0,
        kSucceeded = 1,
        kFailed = 2,
    };

    MultiThreadLoader() = default;
    MultiThreadLoader(const MultiThreadLoader&) = delete;
    MultiThreadLoader& operator=(const MultiThreadLoader&) = delete;
    virtual ~MultiThreadLoader() = default;

    // Reads the file unless it was read before; returns the stored result (1 read, 2 failed).
    // An exception escaping ReadContent is logged ("description", error) and counts as a failure.
    int Load(const std::string& inPath, const std::string& inArgument);

    // The file being read; set just before ReadContent runs.
    const std::string& GetPath() const noexcept { return mPath; }

protected:
    // Reads the file at GetPath(); 1 on success, 2 on failure. Runs under that file's lock.
    virtual int ReadContent(const std::string& inArgument) = 0;

    std::string mPath;
};

// Reads a content description through its loader at most once per process.
int LoadContentFileOnce(MultiThreadLoader& ioLoader, const std::string& inPath, const std::string& inHostName);

} // namespace Velmora
