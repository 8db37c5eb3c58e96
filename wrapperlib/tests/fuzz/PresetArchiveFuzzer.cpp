// Feeds arbitrary text to our preset archive reader and to the serialisation library's own (the
// reader the product used before, kept in the UI library's tests): both must give the same record,
// or fail with the same text, for every reading of an archive (a whole preset, its identity alone,
// a factory preset's editable record). A record read is written by both to the same bytes.

#include "FuzzCheck.h"

#include "jucevelmoralib/src/core/Preset/PresetArchive.h"
#include "jucevelmoralib/tests/core/Preset/support/BoostPresetArchive.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

using namespace Velmora::JuceVelmoraLib;
namespace Reference = Velmora::JuceVelmoraLib::Testing::BoostArchive;
using Velmora::Fuzz::Check;

namespace {

template <class Record, class Read> std::string ReadWith(Read inRead, std::string_view inText, Record& outRecord)
{
    try
    {
        inRead(inText, outRecord);
        return {};
    }
    catch (const Velmora::CException& error)
    {
        return "CException: " + error.GetText();
    }
    catch (const std::exception& error)
    {
        return std::string("exception: ") + error.what();
    }
}

template <class Record, class Ours, class Theirs> Record Compare(Ours inOurs, Theirs inTheirs, std::string_view inText)
{
    Record ours;
    Record theirs;
    Check(ReadWith(inOurs, inText, ours) == ReadWith(inTheirs, inText, theirs));
    Check(ours == theirs);
    return ours;
}

bool AllFinite(const PresetData& inPreset)
{
    for (const auto& [name, value] : inPreset.mFloatValues)
        if (!std::isfinite(value))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CLog::GetInstance().SetConsoleOutput(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    // Most inputs would stop at the header: the seeds carry it, and so does every second input.
    std::string text(reinterpret_cast<const char*>(inData), inSize);
    if (inSize > 0 && (inData[0] & 1) != 0)
        text = std::string(kPresetArchiveHeader) + text.substr(1);

    const PresetData preset = Compare<PresetData>(ReadPresetArchive, Reference::ReadPresetArchive, text);
    if (AllFinite(preset))
        Check(WritePresetArchive(preset) == Reference::WritePresetArchive(preset));
    Compare<PresetDataId>(ReadPresetIdArchive, Reference::ReadPresetIdArchive, text);
    const auto liked =
        Compare<PresetDataFactoryModified>(ReadFactoryModifiedArchive, Reference::ReadFactoryModifiedArchive, text);
    Check(WriteFactoryModifiedArchive(liked) == Reference::WriteFactoryModifiedArchive(liked));
    return 0;
}
