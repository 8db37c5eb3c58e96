#include "jucevelmoralib/src/tools/Tutorials/TutorialReader.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/SafeInput.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/Tutorials/TutorialReader.cpp"

namespace Velmora::Tutorials {

namespace {

using XmlNode = rapidxml::xml_node<>;
using XmlAttribute = rapidxml::xml_attribute<>;
namespace fs = std::filesystem;

constexpr std::string_view kReaderName = "GetTutosAndParams";

template <class... Pieces> void LogReaderError(int inLine, const Pieces&... inPieces)
{
    CLog& log = CLog::GetInstance();
    if (log.IsEnabled("gui", CLog::kError))
        log.LogWithLocation("gui", CLog::kError, VELMORA_FILE, inLine, kReaderName, inPieces...);
}

std::string_view NameOf(const XmlNode& inNode)
{
    return {inNode.name(), inNode.name_size()};
}

std::string_view ValueOf(const XmlAttribute& inAttribute)
{
    return {inAttribute.value(), inAttribute.value_size()};
}

const XmlAttribute* Find(const XmlNode& inNode, std::string_view inName)
{
    return inNode.first_attribute(inName.data(), inName.size());
}

std::string Raw(const XmlNode& inNode, std::string_view inName)
{
    const auto* attribute = Find(inNode, inName);
    return attribute != nullptr ? std::string(ValueOf(*attribute)) : std::string();
}

std::string Substituted(const DeclarativeUI::SShared& inShared, const XmlNode& inNode, std::string_view inName)
{
    return XMLUtils::GetStringAttribute(inShared, inName, &inNode, nullptr, "");
}

int32_t IntExpression(const DeclarativeUI::SShared& inShared, const XmlNode& inNode, std::string_view inName)
{
    return XMLUtils::GetIntAttribute(inName, &inNode, nullptr, 0, inShared.GetDoubleConstants(),
                                     std::numeric_limits<int32_t>::max());
}

// The number the text starts with, as a base-10 integer conversion reads it ("12px" is 12); a text
// that does not begin with one, or a number beyond an int, drops the file.
int32_t StrictDecimal(std::string_view inName, std::string_view inText)
{
    const std::optional<int32_t> read = CNumber<int32_t>::Strto(inText).Checked();
    if (!read)
        VELMORA_THROW_FILE("attribute " + std::string(inName) + " is not a number: " + std::string(inText));
    return *read;
}

bool IsDigit(char inCharacter)
{
    return inCharacter >= '0' && inCharacter <= '9';
}

size_t SkipBlanks(std::string_view inText)
{
    size_t position = 0;
    while (position < inText.size() && (inText[position] == ' ' || inText[position] == '\t' ||
                                        inText[position] == '\n' || inText[position] == '\r'))
        ++position;
    return position;
}

// Leading "[+-]digits[.digits][e[+-]digits]"; 0 without one.
float LeadingFloat(std::string_view inText)
{
    size_t end = SkipBlanks(inText);
    const size_t start = end;
    if (end < inText.size() && (inText[end] == '+' || inText[end] == '-'))
        ++end;
    size_t digits = 0;
    while (end < inText.size() && IsDigit(inText[end]))
        ++end, ++digits;
    if (end < inText.size() && inText[end] == '.')
    {
        ++end;
        while (end < inText.size() && IsDigit(inText[end]))
            ++end, ++digits;
    }
    if (digits == 0)
        return 0.0f;
    if (end < inText.size() && (inText[end] == 'e' || inText[end] == 'E'))
    {
        size_t exponent = end + 1;
        if (exponent < inText.size() && (inText[exponent] == '+' || inText[exponent] == '-'))
            ++exponent;
        if (exponent < inText.size() && IsDigit(inText[exponent]))
        {
            while (exponent < inText.size() && IsDigit(inText[exponent]))
                ++exponent;
            end = exponent;
        }
    }
    // That piece as strtof reads it: beyond float's range an infinity above it and zero below it.
    return CNumber<float>::Strto(inText.substr(start, end - start)).mValue;
}

std::string WithLineBreaks(std::string inText)
{
    for (size_t position = inText.find("\\n"); position != std::string::npos; position = inText.find("\\n", position))
    {
        inText.replace(position, 2, "\n");
        ++position;
    }
    return inText;
}

bool ExistsQuietly(const fs::path& inPath, bool inRegularOnly)
{
    std::error_code error;
    const auto status = fs::status(inPath, error);
    if (error)
        return false;
    return inRegularOnly ? fs::is_regular_file(status) : fs::exists(status);
}

// The presets folder followed by the text (the editor writes "/<instrument>/Tutorials/<name>"), kept
// inside that folder; else an absolute path to a regular file.
bool IsAcceptablePreset(const std::string& inPreset, std::string_view inPresetsFolder)
{
    if (inPreset.empty())
        return false;
    if (!inPresetsFolder.empty())
    {
        const std::string separator = inPreset.front() == '/' || inPresetsFolder.back() == '/' ? "" : "/";
        const fs::path joined = fs::path(std::string(inPresetsFolder) + separator + inPreset).lexically_normal();
        if (IsPathInside(joined, std::string(inPresetsFolder), Containment::kBelowOrSame) &&
            ExistsQuietly(joined, false))
            return true;
    }
    const fs::path preset(inPreset);
    return preset.is_absolute() && ExistsQuietly(preset, true);
}

struct FileReader
{
    DeclarativeUI::SShared& mShared;
    std::vector<uint32_t>& mParams;
    std::string& mNewsTutorial;
    std::string_view mPresetsFolder;
    std::string mResolvedPresetsFolder;
    bool mPresetsFolderResolved = false;
    Tutorial& mTutorial;
    bool mError = false;
    bool& mHasCategories;

    std::string_view PresetsFolder()
    {
        if (!mPresetsFolder.empty())
            return mPresetsFolder;
        if (!mPresetsFolderResolved)
        {
            mResolvedPresetsFolder = JuceVelmoraLib::GetPresetsFolder();
            mPresetsFolderResolved = true;
        }
        return mResolvedPresetsFolder;
    }

    void ReadRoot(const XmlNode& inRoot)
    {
        size_t stepIndex = 0;
        std::string previous;
        for (const XmlNode* child = inRoot.first_node(); child != nullptr; child = child->next_sibling())
        {
            // Text between the elements is no step and does not part a set from its screen.
            if (child->type() != rapidxml::node_element)
                continue;
            if (IntExpression(mShared, *child, "skip") > 0)
                continue;
            const std::string_view name = NameOf(*child);
            if (previous == "set" && name != "screen")
            {
                LogReaderError(__LINE__, "Tutorials - The node 'Set' isn't followed by a node 'Screen'",
                               mTutorial.mName);
                mError = true;
                continue;
            }
            if (mTutorial.mActions.size() < stepIndex + 1)
                mTutorial.mActions.resize(stepIndex + 1);
            Action& action = mTutorial.mActions[stepIndex];
            if (name == "set")
            {
                GetTutoAction(*child, mParams, mShared, action);
                previous = "set";
            }
            else if (name == "category")
            {
                const auto* title = Find(*child, "title");
                xml_tools::CheckRequiredAttribute(title, VELMORA_FILE, __LINE__, "title", "category");
                mTutorial.mCategory = std::string(ValueOf(*title));
                mHasCategories = true;
                previous = "category";
            }
            else if (name == "screen")
            {
                TutoScreen screen;
                if (ReadScreen(*child, action, screen))
                {
                    action.mScreen = std::move(screen);
                    ++stepIndex;
                    previous = "screen";
                }
            }
            else
            {
                previous = std::string(name);
            }
        }
    }

    // False when the screen is dropped.
    bool ReadScreen(const XmlNode& inScreen, Action& ioAction, TutoScreen& outScreen)
    {
        const std::string& tutoName = mTutorial.mName;
        if (const auto* cond = Find(inScreen, "cond"))
        {
            const std::string_view word = ValueOf(*cond);
            if (word == "next")
                outScreen.mCondition = TutoCondition::Next;
            else if (word.empty())
                outScreen.mCondition = TutoCondition::None;
            else
            {
                LogReaderError(__LINE__, "Tutorials - The specified condition is unknown", word, " ", tutoName);
                mError = true;
                return false;
            }
        }
        outScreen.mTitle = tutoName;
        if (Find(inScreen, "title") != nullptr)
        {
            outScreen.mTitle = Substituted(mShared, inScreen, "title");
            outScreen.mTexts.push_back({TutoTextKind::Title, outScreen.mTitle});
        }
        if (const auto* news = Find(inScreen, "is-news-tuto"))
            if (xml_tools::AttributeToBool(news, "screen"))
                mNewsTutorial = tutoName;
        if (Find(inScreen, "preset") != nullptr)
        {
            const std::string preset = Substituted(mShared, inScreen, "preset");
            if (!IsAcceptablePreset(preset, PresetsFolder()))
            {
                LogReaderError(__LINE__, "Tutorials - Preset not found  : ", preset, " ", tutoName);
                mError = true;
                return false;
            }
            ioAction.mPreset = preset;
        }
        if (const auto* text = Find(inScreen, "text"))
            outScreen.mTexts.push_back({TutoTextKind::Body, std::string(ValueOf(*text))});
        if (const auto* components = Find(inScreen, "components"))
            outScreen.mComponents = std::string(ValueOf(*components));

        for (const XmlNode* child = inScreen.first_node(); child != nullptr; child = child->next_sibling())
        {
            const std::string_view name = NameOf(*child);
            if (name == "zone" || name == "tooltip")
                continue;
            if (IntExpression(mShared, *child, "hide") > 0)
                continue;
            if (name == "body")
                ReadBody(*child, outScreen);
            else if (name == "signal")
                ioAction.mPreSignals.push_back(ReadSignal(*child));
        }
        ReadZones(inScreen, outScreen);
        ReadTooltips(inScreen, outScreen);
        if (outScreen.mCondition != TutoCondition::Next)
        {
            LogReaderError(__LINE__,
                           "Tutorials - No condition has been specified to go to the next step : ", outScreen.mTitle,
                           " ", tutoName);
            mError = true;
        }
        return true;
    }

    void ReadBody(const XmlNode& inBody, TutoScreen& ioScreen)
    {
        const auto* style = Find(inBody, "style");
        xml_tools::CheckRequiredAttribute(style, VELMORA_FILE, __LINE__, "style", "body");
        const std::string_view word = ValueOf(*style);
        const auto* found = std::find(std::begin(kTutoTextKindWords), std::end(kTutoTextKindWords), word);
        if (found == std::end(kTutoTextKindWords))
        {
            LogReaderError(__LINE__, "Tutorials - Style doesn't exists  : ", word, " ", mTutorial.mName);
            mError = true;
            return;
        }
        const auto kind = static_cast<TutoTextKind>(found - std::begin(kTutoTextKindWords));
        const std::string_view attribute = kind == TutoTextKind::Image ? "path" : "text";
        xml_tools::CheckRequiredAttribute(Find(inBody, attribute), VELMORA_FILE, __LINE__, attribute, "");
        ioScreen.mTexts.push_back({kind, Substituted(mShared, inBody, attribute)});
    }

    TutoPreSignal ReadSignal(const XmlNode& inSignal) const
    {
        xml_tools::CheckRequiredAttribute(Find(inSignal, "dest"), VELMORA_FILE, __LINE__, "dest", "set");
        xml_tools::CheckRequiredAttribute(Find(inSignal, "slot"), VELMORA_FILE, __LINE__, "slot", "set");
        return {Substituted(mShared, inSignal, "dest"), Substituted(mShared, inSignal, "slot"),
                Substituted(mShared, inSignal, "value")};
    }

    void ReadZones(const XmlNode& inScreen, TutoScreen& ioScreen)
    {
        for (const XmlNode* zone = inScreen.first_node("zone"); zone != nullptr; zone = zone->next_sibling("zone"))
        {
            if (Find(*zone, "x") == nullptr || Find(*zone, "y") == nullptr || Find(*zone, "w") == nullptr ||
                Find(*zone, "h") == nullptr)
            {
                LogReaderError(__LINE__, "Tutorials - A zone is missing a mandatory argument for step ",
                               ioScreen.mTitle, " ", mTutorial.mName);
                mError = true;
                return;
            }
            if (IntExpression(mShared, *zone, "hide") != 0)
                continue;
            TutoZone read;
            read.mId = Raw(*zone, "id");
            read.mRect = {LeadingDecimal(Raw(*zone, "x")), LeadingDecimal(Raw(*zone, "y")),
                          LeadingDecimal(Raw(*zone, "w")), LeadingDecimal(Raw(*zone, "h"))};
            read.mParent = Raw(*zone, "parent");
            const auto* offset = Find(*zone, "offset-y");
            if (Find(*zone, "parent") != nullptr && offset != nullptr)
                read.mOffsetY = StrictDecimal("offset-y", ValueOf(*offset));
            ioScreen.mZones.push_back(std::move(read));
        }
    }

    void ReadTooltips(const XmlNode& inScreen, TutoScreen& ioScreen)
    {
        for (const XmlNode* tooltip = inScreen.first_node("tooltip"); tooltip != nullptr;
             tooltip = tooltip->next_sibling("tooltip"))
        {
            if (Find(*tooltip, "id") == nullptr || Find(*tooltip, "text") == nullptr)
            {
                LogReaderError(__LINE__, "Tutorials - A tooltip is missing a mandatory argument for step ",
                               ioScreen.mTitle, " ", mTutorial.mName);
                mError = true;
                return;
            }
            TutoTooltip read;
            read.mZone.mId = Raw(*tooltip, "id");
            read.mText = WithLineBreaks(Raw(*tooltip, "text"));
            auto& list = ioScreen.mTooltips[read.mZone.mId];
            if (Find(*tooltip, "x") != nullptr && Find(*tooltip, "y") != nullptr && Find(*tooltip, "w") != nullptr)
            {
                read.mZone.mRect = {LeadingDecimal(Raw(*tooltip, "x")), LeadingDecimal(Raw(*tooltip, "y")),
                                    LeadingDecimal(Raw(*tooltip, "w")), 1};
            }
            else
            {
                if (std::any_of(list.begin(), list.end(), [](const TutoTooltip& t) { return t.mHasNoCoords; }))
                {
                    LogReaderError(__LINE__, "Tutorials - This tooltip already has empty coords ", ioScreen.mTitle, " ",
                                   mTutorial.mName);
                    mError = true;
                }
                read.mHasNoCoords = true;
            }
            list.push_back(std::move(read));
        }
    }
};

} // namespace

int32_t LeadingDecimal(std::string_view inText)
{
    return CNumber<int32_t>::Ato(inText);
}

bool ParseParamTitle(std::string_view inTitle, float& outValue, bool& outMapped)
{
    const size_t colon = inTitle.find(':');
    if (colon == std::string_view::npos)
        return false;
    outMapped = inTitle.substr(0, colon) == "SetToMapped";
    outValue = LeadingFloat(inTitle.substr(colon + 1));
    return true;
}

TutoFileList ListTutorialFiles(const std::string& inFolder)
{
    TutoFileList files;
    std::error_code error;
    if (!fs::is_directory(inFolder, error))
        return files;
    for (fs::recursive_directory_iterator it(inFolder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error))
    {
        // The editor's import keeps its backups here; they are no tutorials of their own.
        if (it->path().filename().string().rfind("tutorials_backup_", 0) == 0 && it->is_directory(error))
        {
            it.disable_recursion_pending();
            continue;
        }
        const std::string path = it->path().string();
        if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".xml") == 0)
        {
            const std::string name = it->path().filename().string();
            files.emplace_back(name.substr(0, name.size() - 4), path);
        }
    }
    return files;
}

void GetTutoAction(const XmlNode& inSet, std::vector<uint32_t>& ioParams, DeclarativeUI::SShared& ioShared,
                   Action& ioAction)
{
    std::vector<std::pair<std::string, uint32_t>> kept;
    UIBuilderUtils::ForEachNode(
        inSet, ioShared, "",
        [&](const XmlNode& inNode)
        {
            if (NameOf(inNode) != "multiple_params")
                return;
            const auto reference =
                DeclarativeUI::ReadParamAttribute(inNode, "tutorial", Find(inNode, "param"), ioShared);
            xml_tools::CheckRequiredAttribute(Find(inNode, "title"), VELMORA_FILE, __LINE__, "title", "title");
            std::string title = Substituted(ioShared, inNode, "title");
            if (reference.mId != DeclarativeUI::SShared::kUnknownParamId)
                kept.emplace_back(std::move(title), reference.mId);
        });
    for (const auto& [title, id] : kept)
    {
        TutoParamValue value{id, 0.0f, false};
        if (ParseParamTitle(title, value.mValue, value.mIsMapped))
            ioAction.mParamValues.push_back(value);
        ioParams.push_back(id);
    }
    for (const XmlNode* signal = inSet.first_node("signal"); signal != nullptr; signal = signal->next_sibling("signal"))
    {
        xml_tools::CheckRequiredAttribute(Find(*signal, "dest"), VELMORA_FILE, __LINE__, "dest", "set");
        xml_tools::CheckRequiredAttribute(Find(*signal, "slot"), VELMORA_FILE, __LINE__, "slot", "set");
        ioAction.mPreSignals.push_back({Substituted(ioShared, *signal, "dest"), Substituted(ioShared, *signal, "slot"),
                                        Substituted(ioShared, *signal, "value")});
    }
}

void GetTutosAndParams(TutoFileList& ioFiles, std::vector<Tutorial>& ioTutorials, bool& outHasCategories,
                       std::vector<uint32_t>& ioParams, std::string& ioNewsTutorial, DeclarativeUI::SShared& ioShared,
                       std::string_view inPresetsFolder)
{
    VLOG_AT("gui", CLog::kNotice, "Parsing tutorials");
    outHasCategories = false;
    std::string lastCategory;
    std::sort(ioFiles.begin(), ioFiles.end());
    for (const auto& [name, path] : ioFiles)
    {
        Tutorial tutorial;
        tutorial.mName = name;
        tutorial.mPath = path;
        try
        {
            rapidxml::xml_document<> document;
            std::string buffer;
            if (!xml_tools::ParseFile(path, document, buffer))
                continue;
            const XmlNode* root = document.first_node("rootnode");
            if (root == nullptr)
                continue;
            FileReader reader{ioShared, ioParams, ioNewsTutorial, inPresetsFolder, {},
                              false,    tutorial, false,          outHasCategories};
            reader.ReadRoot(*root);
            if (tutorial.mCategory.empty())
                tutorial.mCategory = lastCategory.empty() ? std::string("Main Panel") : lastCategory;
            lastCategory = tutorial.mCategory;
            if (!reader.mError)
                ioTutorials.push_back(std::move(tutorial));
        }
        catch (const std::exception& exception)
        {
            LogReaderError(__LINE__, "Tutorials - Error parsing the XML document ", name, "\n", exception.what());
        }
    }
}

} // namespace Velmora::Tutorials
