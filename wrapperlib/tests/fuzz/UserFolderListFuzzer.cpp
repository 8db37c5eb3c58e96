// Feeds arbitrary bytes to the sample browsers' user folder list reader, as a text and as the file
// "folder_explorer_path.xml" of a sample root. Every folder read must be an absolute path without
// NUL, both readings must agree, and a file that reads adds a new folder once: written, read back,
// added again without a second entry; a rewrite the printer refuses leaves the old file whole.

#include "jucevelmoralib/src/widgets/samples/SampleFolders.h"
#include "wrapperlib/tests/fuzz/FuzzCheck.h"

#include "basictools/CLog.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace Velmora;
using Velmora::JuceVelmoraLib::SampleFolders::UserFolderList;

std::string& Root()
{
    static std::string sRoot;
    return sRoot;
}

using Fuzz::Check;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CLog::GetInstance().SetConsoleOutput(false);
    Root() = Fuzz::ScratchFolder("userfolders").string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    const std::string text(reinterpret_cast<const char*>(inData), inSize);
    std::vector<std::string> parsed;
    const bool readable = UserFolderList::ParseFolders(text, parsed);
    for (const auto& folder : parsed)
        Check(JuceVelmoraLib::SampleFolders::IsAcceptableUserFolder(folder));

    const std::string file = Root() + "/folder_explorer_path.xml";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    UserFolderList list(Root());
    Check(list.GetFolders() == parsed);
    if (list.GetState() == UserFolderList::State::kRead && inSize < 4096)
    {
        Check(readable);
        const std::string added = "/fuzz/added folder";
        const bool wasListed = std::find(parsed.begin(), parsed.end(), added) != parsed.end();
        const bool written = list.Add(added);
        if (wasListed)
            Check(!written);
        else if (!written)
        {
            // A document the printer refuses (not UTF-8, or a NUL) is not rewritten: the old file stays whole.
            Check(ReadFileToString(file) == text);
        }
        else
        {
            UserFolderList again(Root());
            const auto folders = again.GetFolders();
            Check(std::count(folders.begin(), folders.end(), added) == 1);
            Check(!again.Add(added));
        }
    }
    std::filesystem::remove(file);
    return 0;
}
