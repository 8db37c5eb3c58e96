// Feeds arbitrary bytes to the comments-file reader as the sound-designer tools read an edited comment
// list: every line is bounded, splits at its first separator, and a path it resolves stays under the
// root. Nothing may crash, hang or throw.

#include "jucevelmoralib/src/core/SoundDesign/PresetTextFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

using namespace Velmora::JuceVelmoraLib::SoundDesignManager;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    std::istringstream stream(std::string(reinterpret_cast<const char*>(inData), inSize));
    CommentsFileReader reader(stream);
    std::string line;
    size_t lines = 0;
    while (reader.ReadLine(line) == CommentsFileReader::Next::Line)
    {
        if (line.size() > inSize || line.find('\n') != std::string::npos || ++lines > inSize + 1)
            std::abort();
        CommentLine record;
        if (!SplitCommentLine(line, record))
            continue;
        if (record.mRelativePath.find_first_of(",;") != std::string::npos ||
            record.mRelativePath.size() + record.mComment.size() >= line.size() + 1)
            std::abort();
        std::string path;
        if (ResolveUnderRoot("/presets", record.mRelativePath, path) && path.rfind("/presets/", 0) != 0)
            std::abort();
    }
    return 0;
}
