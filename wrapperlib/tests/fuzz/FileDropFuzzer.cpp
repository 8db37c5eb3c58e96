// Feeds arbitrary bytes to the file drop target as the desktop would hand it dragged items: a first
// byte of settings (kinds, count, regex or wildcard), a pattern up to the first zero byte, then the
// paths, one per line. A pattern may be refused when the target is made; asking about a drag and
// dropping the items must never throw or crash, and the signals must carry exactly the paths given.

#include "jucevelmoralib/src/widgets/FileDropTarget.h"

#include "wrapperlib/tests/fuzz/FuzzCheck.h"
#include "wrapperlib/tests/fuzz/JuceFuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace Velmora;
using JuceVelmoraLib::FileDropTarget;
using JuceVelmoraLib::FileDropTargetAttributes;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The target is a component: JUCE's GUI, shut down at exit.
    Fuzz::StartJuceForTheRun();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize == 0)
        return 0;
    const uint8_t settings = inData[0];
    const std::string rest(reinterpret_cast<const char*>(inData + 1), inSize - 1);
    const size_t zero = rest.find('\0');
    const std::string pattern = rest.substr(0, zero);
    const std::string list = zero == std::string::npos ? std::string() : rest.substr(zero + 1);

    FileDropTargetAttributes attributes;
    attributes.mAcceptFile = (settings & 1) != 0;
    attributes.mAcceptFolder = (settings & 2) != 0;
    attributes.mAcceptMultiple = (settings & 4) != 0;
    if (!pattern.empty())
    {
        const std::string text = (settings & 8) != 0 ? pattern : FileDropTarget::WildcardToRegex(pattern);
        try
        {
            attributes.mFilter = FileDropTarget::CompileFilter(text);
        }
        catch (const std::regex_error&)
        {
            return 0;
        }
    }
    juce::StringArray paths;
    for (size_t begin = 0; begin < list.size();)
    {
        const size_t end = std::min(list.find('\n', begin), list.size());
        // The desktop hands over texts, never broken UTF-8.
        const std::string path = list.substr(begin, end - begin);
        if (!juce::CharPointer_UTF8::isValidString(path.c_str(), static_cast<int>(path.size())) ||
            path.find('\0') != std::string::npos)
            return 0;
        paths.add(juce::String::fromUTF8(path.c_str(), static_cast<int>(path.size())));
        begin = end + 1;
    }
    const bool accepted = FileDropTarget::AcceptsPaths(attributes, paths);
    if (!attributes.mAcceptFile && !attributes.mAcceptFolder)
        Fuzz::Check(!accepted);
    if (!attributes.mAcceptMultiple && paths.size() > 1)
        Fuzz::Check(!accepted);

    FileDropTarget target("Drop", std::move(attributes));
    int dropped = 0;
    std::string all;
    juce::StringArray seen;
    DeclarativeUI::SignalInfo info;
    if (target.GetSignal("FileDropped", info))
        boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(info.value)
            ->connect([&](const std::string& inPath) { seen.add(juce::String::fromUTF8(inPath.c_str())); });
    if (target.GetSignal("MultipleFilesDropped", info))
        boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(info.value)
            ->connect([&](const std::string& inAll) { all = inAll, ++dropped; });
    target.fileDragEnter(paths, 1, 2);
    target.filesDropped(paths, 1, 2);
    Fuzz::Check(dropped == 1);
    Fuzz::Check(seen.size() == paths.size());
    Fuzz::Check(all == paths.joinIntoString(";").toStdString());
    return 0;
}
