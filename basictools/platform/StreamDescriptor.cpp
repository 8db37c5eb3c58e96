// A stream made of a descriptor gets a descriptor of its own, for the binaries built over JUCE.
//
// JUCE's child process reads the child's output through a stream that fdopen makes of its pipe, and
// when it goes it closes the stream and then the pipe: the same number twice. Between the two closes
// another thread's open may be given that number (the browser's library start reads presets, tags
// and databases at that moment), and the second close then takes the file from under its reader (a
// preset read failing as "Error reading"), or leaves the number to a third owner whose writes land
// in the reader's file. This happens in a host too: the editor's first look-and-feel asks the desktop
// for its theme through such a child, and so do the display scale and the file choosers.
//
// The libraries built with velmora_juce_library link every call to fdopen here (--wrap): the stream
// owns a copy of the descriptor, the caller keeps the one it passed, and each close then closes a
// number of its own. JUCE is the only caller; code that means to hand its descriptor to a stream
// closes its own copy after the fdopen.

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

extern "C" std::FILE* __real_fdopen(int inDescriptor, const char* inMode);

extern "C" std::FILE* __wrap_fdopen(int inDescriptor, const char* inMode)
{
    const int own = ::fcntl(inDescriptor, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return nullptr;
    std::FILE* stream = __real_fdopen(own, inMode);
    if (stream == nullptr)
    {
        const int error = errno;
        ::close(own);
        errno = error;
    }
    return stream;
}
