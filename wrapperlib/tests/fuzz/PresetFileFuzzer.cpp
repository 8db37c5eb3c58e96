// Feeds arbitrary bytes to the preset-file reader's stream form. Whatever the bytes, the read must
// either give a record or throw a std::exception, never crash, hang, ask for unbounded memory or throw
// anything else; and a record it gives must survive being written and read again.

#include "jucevelmoralib/src/core/Preset/PresetArchive.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"

#include "basictools/CLog.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <string>

using namespace Velmora::JuceVelmoraLib;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CLog::GetInstance().SetConsoleOutput(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    const std::string bytes(reinterpret_cast<const char*>(inData), inSize);
    std::istringstream stream(bytes);
    PresetData preset;
    try
    {
        ReadPresetFile(preset, stream);
    }
    catch (const std::exception&)
    {
        if (preset != PresetData())
            std::abort(); // a failed read leaves the record as it was
        return 0;
    }

    // The identity alone reads from the same bytes, and the record goes through the writer unchanged.
    PresetDataId id;
    ReadPresetIdArchive(bytes, id);
    PresetData again;
    ReadPresetArchive(WritePresetArchive(preset), again);
    if (id != preset.mId || again != preset)
        std::abort();
    return 0;
}
