// Feeds arbitrary bytes to the velocity-curve file reader and to the keyboards' picture-name
// grammars. The first byte picks the reader. A curve that reads must print and read back the same
// after one rounding to six decimals; a name accepted for saving must land in the "User" folder; a
// picture name either throws or fills only the slot its tokens name.

#include "jucevelmoralib/src/widgets/keyboards/KeyboardPictures.h"
#include "jucevelmoralib/src/widgets/tavolaq1/VelocityCurveFiles.h"

#include "FuzzCheck.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

namespace {

using namespace Velmora;
namespace Files = JuceVelmoraLib::VelocityCurveFiles;
using Fuzz::Check;

std::string& Root()
{
    static std::string sRoot;
    return sRoot;
}

void FuzzCurve(const std::string& inText)
{
    Files::ReadResult read;
    try
    {
        read = Files::ReadCurveText(inText, "fuzz");
    }
    catch (const std::exception&)
    {
        return;
    }
    if (read.mStatus != Files::ReadStatus::kRead)
    {
        Check(read.mPoints.empty());
        return;
    }
    const auto once = Files::ReadCurveText(Files::CurveText(read.mPoints), "printed");
    Check(once.mStatus == Files::ReadStatus::kRead && once.mPoints.size() == read.mPoints.size());
    const auto twice = Files::ReadCurveText(Files::CurveText(once.mPoints), "printed");
    Check(twice.mPoints == once.mPoints);
}

void FuzzCurveName(const std::string& inName)
{
    const std::filesystem::path user = std::filesystem::path(Root()) / "User";
    if (!Files::SaveUserCurve(Root() + "/", inName, {{0.0f, 0.0f}, {1.0f, 1.0f}}))
        return;
    Check(Files::IsValidCurveName(inName));
    const std::string path = Files::FindCurveFile(Root() + "/", {inName, true});
    Check(!path.empty());
    Check(std::filesystem::path(path).parent_path() == user);
    Check(Files::DeleteUserCurve(Root() + "/", inName));
}

void FuzzPictureNames(const std::string& inName, bool inEightPositions)
{
    try
    {
        if (inEightPositions)
        {
            JuceVelmoraLib::EightPositionPictures key;
            JuceVelmoraLib::AddEightPositionPicture(key, inName, "p");
            int filled = 0;
            for (size_t i = 0; i < 8; ++i)
                filled += (key.mUpper[i] == "p" ? 1 : 0) + (key.mLower[i] == "p" ? 1 : 0);
            Check(filled == 1);
        }
        else
        {
            JuceVelmoraLib::KeyPictureTable table;
            JuceVelmoraLib::AddKeyPicture(table, inName, "p", 0, 128, 1.0f);
            Check(table.mKeys.size() <= 1);
            for (const auto& [note, key] : table.mKeys)
                Check(note < 128);
        }
    }
    catch (const CException&)
    {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CLog::GetInstance().SetConsoleOutput(false);
    Root() = Fuzz::ScratchFolder("velcurves").string();
    std::filesystem::create_directories(std::filesystem::path(Root()) / "Factory");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(inData) + 1, inSize - 1);
    switch (inData[0] % 4)
    {
    case 0:
        FuzzCurve(text);
        break;
    case 1:
        FuzzCurveName(text);
        break;
    case 2:
        FuzzPictureNames(text, false);
        break;
    default:
        FuzzPictureNames(text, true);
        break;
    }
    return 0;
}
