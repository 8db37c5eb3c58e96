// Feeds arbitrary bytes to the preset-archive import (first byte even) and to the bank-picture import
// (first byte odd). Whatever the bytes, an import writes nothing but bank pictures with safe names in
// the pack-image folder, every preset it gives has a bank and a name that are one path element, and a
// bank picture is a square no larger than the picture limits allow.

#include "jucevelmoralib/src/core/Preset/PresetExchange.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"
#include "jucevelmoralib/src/presets/PresetBrowser/BankPictures.h"

#include "basictools/CLog.h"
#include "basictools/InputLimits.h"
#include "basictools/SafeInput.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace Velmora::JuceVelmoraLib;
using Velmora::IsSafePathElement;
using Velmora::Fuzz::Check;

fs::path gRoot;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CLog::GetInstance().SetConsoleOutput(false);
    gRoot = Velmora::Fuzz::ScratchFolder("presetexchangefuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize < 1)
        return 0;
    const fs::path input = gRoot / "input";
    const fs::path packs = gRoot / "packs";
    {
        std::ofstream file(input, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(inData + 1), static_cast<std::streamsize>(inSize - 1));
    }

    if (inData[0] % 2 == 0)
    {
        std::vector<PresetData> presets;
        std::vector<PresetDataId> failed;
        ReadPresetsArchive(input, presets, failed, packs.string());
        for (const PresetData& preset : presets)
            Check(IsSafePathElement(preset.mId.mName) && IsSafePathElement(preset.mId.mBank));
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(gRoot))
        {
            if (entry.path() == input || entry.path() == packs)
                continue;
            Check(entry.path().parent_path() == packs && entry.is_regular_file() &&
                  entry.path().extension() == ".png" && IsSafePathElement(entry.path().stem().string()));
        }
        fs::remove_all(packs);
    }
    else
    {
        const juce::Image square = CropToCentredSquare(ReadBankPictureFile(juce::File(input.string())));
        // Decoded within the pictures' allocation limit, square once cropped.
        Check(square.isNull() ||
              (square.getWidth() == square.getHeight() && uint64_t(square.getWidth()) * uint64_t(square.getHeight()) <=
                                                              Velmora::InputLimits::kDecodedPicturePixels));
    }
    return 0;
}
