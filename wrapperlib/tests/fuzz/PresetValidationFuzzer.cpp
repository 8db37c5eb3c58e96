// Feeds arbitrary bytes to the preset-file reader, then what it reads through the validation rules,
// the comment's word split and every automatic repair. Nothing may crash, hang or throw; a repair
// never adds findings, and the run never inserts a key it only read.

#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/SoundDesign/PresetValidator.h"

#include "basictools/CLog.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <string>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::SoundDesignManager;

namespace {

// Refuses words of odd length and suggests the word reversed.
class OddDictionary : public ISpellDictionary
{
public:
    bool IsCorrect(const std::string& inWord) const override
    {
        if (inWord.empty())
            std::abort(); // the split never hands an empty word
        return inWord.size() % 2 == 0;
    }
    std::vector<std::string> Suggest(const std::string& inWord) const override
    {
        return {std::string(inWord.rbegin(), inWord.rend())};
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CLog::GetInstance().SetConsoleOutput(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    std::istringstream stream(std::string(reinterpret_cast<const char*>(inData), inSize));
    PresetData preset;
    try
    {
        ReadPresetFile(preset, stream);
    }
    catch (const std::exception&)
    {
        return 0;
    }
    PresetCheckResultContainer issues("/root");
    PresetCheckResultContainer warnings("/root");
    const ValidationContent content{{"Ann"}, {"Band Tribute"}};
    bool runFlag = false;
    const size_t keys = preset.mFloatValues.size();
    CheckGenericPresetRules(issues, warnings, preset, GetTypeVocabularyFor(preset.mId.mInstrumentKey),
                            GetStyleVocabularyFor(preset.mId.mInstrumentKey), {"Pack"}, content, runFlag);
    if (preset.mFloatValues.size() != keys)
        std::abort();
    CheckPresetNameAndFileName(preset, issues, preset.mId.mName, true);
    CheckCommentSpelling(warnings, preset, OddDictionary());
    CheckInstrumentRules(issues, warnings, preset, runFlag);
    size_t findings = 0;
    for (PresetCheckResultContainer* container : {&issues, &warnings})
        for (const auto& [kind, list] : container->GetEntries())
            findings += list.size();
    for (PresetCheckResultContainer* container : {&issues, &warnings})
        for (const auto& [kind, list] : container->GetEntries())
            for (PresetCheckResult finding : list)
                FixPresetFinding(finding, "/root", nullptr);
    size_t after = 0;
    for (PresetCheckResultContainer* container : {&issues, &warnings})
        for (const auto& [kind, list] : container->GetEntries())
            after += list.size();
    if (after != findings)
        std::abort();
    return 0;
}
