// Feeds arbitrary bytes to the contents-file reader as a main load. Whatever the bytes, the read must
// end with 1 or 2, never with a crash, a hang, undefined behaviour or unbounded memory.

#include "VelmoraProcessor/ContentLoader.h"
#include "VelmoraProcessor/ProcessorDescriptors.h"

#include "Params/InstrumentParamDescArray.h"

#include "basictools/CLog.h"
#include "basictools/CSingleton.h"
#include "wrapperlib/tests/fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

namespace {

using Velmora::WrapperLib::ContentLoader;

class FuzzedLoader : public ContentLoader
{
public:
    explicit FuzzedLoader(const std::string& inPath) : ContentLoader(1, true, {"Mod Wheel"}) { mPath = inPath; }
};

std::string gFolder;
std::string gPath;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gFolder = Velmora::Fuzz::ScratchFolder("contentfuzz").string();
    gPath = gFolder + "/contents.xml";
    // Lines are still composed, but go nowhere.
    CLog::GetInstance().SetConsoleOutput(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    {
        std::ofstream file(gPath, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(inData), static_cast<std::streamsize>(inSize));
    }
    // Every input starts from empty process-wide tables, so that a finding reproduces alone.
    CSingleton<Velmora::WrapperLib::InstrumentParamDescArray>::DestroyInstance();
    CSingleton<Velmora::WrapperLib::ProcessorDescriptors>::DestroyInstance();

    FuzzedLoader loader(gPath);
    const int result = loader.ReadContent("Fuzz");
    if (result != Velmora::MultiThreadLoader::kSucceeded && result != Velmora::MultiThreadLoader::kFailed)
        std::abort();
    return 0;
}
