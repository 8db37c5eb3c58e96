#include "jucevelmoralib/src/widgets/tavolaq1/VelocityCurveFiles.h"

#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"

#include "basictools/CException.h"
#include "basictools/Resources.h"
#include "basictools/SafeInput.h"
#include "basictools/stlutils/Blanks.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace Velmora::JuceVelmoraLib::VelocityCurveFiles {

namespace fs = std::filesystem;

std::string FormatValue(float inValue)
{
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), static_cast<double>(inValue), std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

float ParseValue(std::string_view inText)
{
    size_t start = 0;
    while (start < inText.size() && IsCBlank(inText[start]))
        ++start;
    // The number after the blanks; "nan" and "inf" place no point.
    size_t length = 0;
    const NumberText<float> read = WholeNumber<float>::Leading(inText.substr(start), length);
    if (!read)
        throw CException("Velocity curve file - not a number: " + std::string(inText), "VelocityCurveFiles", __LINE__);
    return read.mValue;
}

ReadResult ReadCurveText(std::string_view inText, std::string_view inSourceName)
{
    ReadResult result;
    if (inText.empty())
        return result;
    xml_tools::XmlDocumentHolder holder;
    holder.Parse(std::string(inText), inSourceName);
    const rapidxml::xml_node<>* root = nullptr;
    for (auto* node = holder.GetDocument().first_node(); node != nullptr; node = node->next_sibling())
        if (node->type() == rapidxml::node_element && xml_tools::NameOf(*node) == "rootnode")
        {
            root = node;
            break;
        }
    if (root == nullptr)
        return result;
    for (const auto* point : xml_tools::ChildElements(*root, "velocity-curve-point"))
    {
        const auto* x = point->first_attribute("x");
        const auto* y = point->first_attribute("y");
        if (x == nullptr || y == nullptr)
            return {ReadStatus::kIncompletePoint, {}};
        result.mPoints.push_back({ParseValue(xml_tools::ValueOf(*x)), ParseValue(xml_tools::ValueOf(*y))});
    }
    result.mStatus = ReadStatus::kRead;
    return result;
}

ReadResult ReadCurveFile(const std::string& inPath)
{
    return ReadCurveText(ReadFileToString(inPath), inPath);
}

namespace {
void FillCurveDocument(rapidxml::xml_document<>& ioDocument, const std::vector<CurvePoint>& inPoints)
{
    rapidxml::xml_node<>* root = xml_tools::CreateDocument(&ioDocument);
    if (root == nullptr)
        throw CException(" Error on opening XML document.", "SaveVelocityCurveFile", __LINE__);
    for (const CurvePoint& point : inPoints)
    {
        auto* element = ioDocument.allocate_node(rapidxml::node_element, "velocity-curve-point");
        xml_tools::AddAttribute(ioDocument, *element, "x", FormatValue(point.mX));
        xml_tools::AddAttribute(ioDocument, *element, "y", FormatValue(point.mY));
        root->append_node(element);
    }
}

bool IsRegularFile(const fs::path& inPath)
{
    std::error_code error;
    return fs::is_regular_file(inPath, error);
}

void AddCurves(const fs::path& inFolder, bool inUser, std::vector<CurveEntry>& ioEntries)
{
    std::vector<CurveEntry> found;
    std::error_code error;
    for (fs::directory_iterator it(inFolder, error), end; !error && it != end; it.increment(error))
        if (IsRegularFile(it->path()) && it->path().extension().string() == kExtension)
            found.push_back({it->path().stem().string(), inUser});
    std::sort(found.begin(), found.end(), [](const auto& inA, const auto& inB) { return inA.mName < inB.mName; });
    ioEntries.insert(ioEntries.end(), found.begin(), found.end());
}
} // namespace

std::string CurveText(const std::vector<CurvePoint>& inPoints)
{
    rapidxml::xml_document<> document;
    FillCurveDocument(document, inPoints);
    std::string text;
    for (auto* node = document.first_node(); node != nullptr; node = node->next_sibling())
        text += xml_tools::PrintNode(*node);
    return text;
}

bool WriteCurveFile(const std::string& inPath, const std::vector<CurvePoint>& inPoints)
{
    rapidxml::xml_document<> document;
    FillCurveDocument(document, inPoints);
    return xml_tools::SaveDocument(inPath, &document);
}

std::string CurveFolder()
{
    std::string folder = Resources::GetInstance().GetResourcesFolder();
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return folder + "/resources/vel_profiles/";
}

std::vector<CurveEntry> ListCurves(const std::string& inCurveFolder)
{
    std::vector<CurveEntry> entries;
    std::error_code error;
    const fs::path folder(inCurveFolder);
    if (!fs::exists(folder, error) || !fs::is_directory(folder / kFactoryFolder, error))
        return entries;
    AddCurves(folder / kFactoryFolder, false, entries);
    AddCurves(folder / kUserFolder, true, entries);
    return entries;
}

bool IsValidCurveName(std::string_view inName)
{
    return !inName.empty() && IsSafePathElement(inName);
}

std::string FindCurveFile(const std::string& inCurveFolder, const CurveEntry& inEntry)
{
    if (!IsValidCurveName(inEntry.mName))
        return {};
    const fs::path path = fs::path(inCurveFolder) / (inEntry.mUser ? kUserFolder : kFactoryFolder) /
                          (inEntry.mName + std::string(kExtension));
    return IsRegularFile(path) ? path.string() : std::string();
}

bool SaveUserCurve(const std::string& inCurveFolder, std::string_view inName, const std::vector<CurvePoint>& inPoints)
{
    if (!IsValidCurveName(inName))
        return false;
    const fs::path folder = fs::path(inCurveFolder) / kUserFolder;
    std::error_code error;
    fs::create_directory(folder, error);
    if (!fs::is_directory(folder, error))
        return false;
    return WriteCurveFile((folder / (std::string(inName) + std::string(kExtension))).string(), inPoints);
}

bool DeleteUserCurve(const std::string& inCurveFolder, std::string_view inName)
{
    const std::string path = FindCurveFile(inCurveFolder, {std::string(inName), true});
    std::error_code error;
    return !path.empty() && fs::remove(path, error);
}

} // namespace Velmora::JuceVelmoraLib::VelocityCurveFiles
