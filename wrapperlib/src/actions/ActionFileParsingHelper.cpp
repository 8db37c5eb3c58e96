#include "actions/ActionFileParsingHelper.h"

#include "actions/ActionXmlHelpers.h"
#include "actions/CustomablePresetParam.h"
#include "actions/DiscreteParamSwapper.h"
#include "actions/EngineCache.h"
#include "actions/ParamSplitter.h"
#include "actions/PresetParametersLock.h"
#include "actions/XMLDataLoader.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/expression/ArithmeticExpression.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace Velmora::WrapperLib::ActionFileParsingHelper {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCategory = "description";

using ActionXml::NameOf;
using ActionXml::ValueOf;

std::string CanonicalPath(const fs::path& inPath)
{
    std::error_code error;
    fs::path canonical = fs::canonical(inPath, error);
    return error ? inPath.string() : canonical.string();
}

// While alive, a file is being read through an include. An include that comes back to a file still
// being read would never end: it throws instead.
class IncludeScope
{
public:
    IncludeScope(std::vector<std::string>& ioStack, std::string inCanonicalPath) : mStack(ioStack)
    {
        if (std::find(mStack.begin(), mStack.end(), inCanonicalPath) != mStack.end())
            VELMORA_THROW("xml file '" + inCanonicalPath + "' includes itself.");
        mStack.push_back(std::move(inCanonicalPath));
    }
    ~IncludeScope() { mStack.pop_back(); }
    IncludeScope(const IncludeScope&) = delete;
    IncludeScope& operator=(const IncludeScope&) = delete;

private:
    std::vector<std::string>& mStack;
};

bool IsValidConstantName(std::string_view inName)
{
    return !inName.empty() && inName.front() != '-' && (inName.front() < '0' || inName.front() > '9');
}

// The reading of one file's constants; ioIncludeStack holds the files included around it.
bool ParseActionConstants(const rapidxml::xml_node<>& inRoot, DeclarativeUI::BasicShared& ioShared,
                          const std::string& inBaseFolder, std::vector<std::string>& ioIncludeStack)
{
    const rapidxml::xml_node<>* constants = inRoot.first_node("constants");
    if (constants == nullptr)
        return true;
    for (const rapidxml::xml_node<>* child : xml_tools::ChildElements(*constants))
    {
        const std::string_view kind = NameOf(*child);
        if (kind == "xmlfile")
        {
            const fs::path path =
                fs::path(inBaseFolder) / ValueOf(XMLUtils::RequireUtilitiesAttribute("filename", child, nullptr));
            std::error_code error;
            if (!fs::exists(path, error) || error)
                VELMORA_THROW("Could not find file " + path.string());
            IncludeScope scope(ioIncludeStack, CanonicalPath(path));
            const auto document = LoadXmlDocument(path.string());
            if (document == nullptr)
                VELMORA_THROW("Failed to read file " + path.string());
            const rapidxml::xml_node<>* root = document->GetFirstElement();
            if (root == nullptr)
                VELMORA_THROW("File " + path.string() + " has no root node.");
            // An unsupported element ends only the included file's constants.
            ParseActionConstants(*root, ioShared, inBaseFolder, ioIncludeStack);
            continue;
        }

        const std::string name(ValueOf(XMLUtils::RequireUtilitiesAttribute("name", child, nullptr)));
        if (!IsValidConstantName(name))
            VELMORA_THROW("Constants can't begin with a '-' or a number: " + name);
        const rapidxml::xml_attribute<>* ignore = XMLUtils::GetAttribute("ignore-if-exists", child, nullptr);
        const bool ignoreIfExists = ignore != nullptr && ValueOf(*ignore) == "1";
        if (kind == "double")
        {
            // Evaluated even when an existing constant is kept: a broken expression always fails.
            const double value = ArithmeticExpression::Evaluate(
                ValueOf(XMLUtils::RequireUtilitiesAttribute("value", child, nullptr)), ioShared.GetDoubleConstants());
            XMLUtils::AddDoubleConstant(ioShared, name, ignoreIfExists, value);
        }
        else if (kind == "string")
        {
            XMLUtils::AddStringConstant(
                ioShared, name, ValueOf(XMLUtils::RequireUtilitiesAttribute("value", child, nullptr)), ignoreIfExists);
        }
        else
        {
            VLOG_AT("gui", CLog::kError, "[XML] Constants Node not supported in param xml: ", kind, " title = ", name);
            return false;
        }
    }
    return true;
}

// The factories of the action tags.

void BuildEngineCache(ActionBuildContext& ioContext, const rapidxml::xml_node<>& inElement)
{
    // Built before the previous one goes: a failed declaration leaves the slot as it was.
    ioContext.mSlot.mEngineCache = EngineCache::Create(inElement, ioContext.mController, ioContext.mShared);
}

void BuildSamplesManager(ActionBuildContext& ioContext, const rapidxml::xml_node<>& inElement)
{
    ReplaceSamplesManager(
        ioContext.mSlot,
        CreateSamplesManager(&inElement, ioContext.mResolveName, ioContext.mController, ioContext.mShared,
                             {ioContext.mInstrumentId, FactorySamplesFolderOf(ioContext.mInstrumentId)}));
}

void IncludeActionFile(ActionBuildContext& ioContext, const rapidxml::xml_node<>& inElement)
{
    const std::string fileName(ValueOf(XMLUtils::RequireUtilitiesAttribute("filename", &inElement, nullptr)));
    std::string path;
    if (!Resources::GetInstance().FindFile(fileName, path))
    {
        VLOG(kCategory, CLog::kError, "[XML] Could not get file: ", fileName);
        return;
    }
    IncludeScope scope(ioContext.mIncludeStack, CanonicalPath(path));
    const auto document = LoadXmlDocument(path);
    const rapidxml::xml_node<>* root = document != nullptr ? document->GetDocument().first_node("rootnode") : nullptr;
    xml_tools::CheckRequiredNode(root, SourceLocationWithoutExtension(__FILE__), __LINE__, "rootnode");
    ActionFileParsingHelper::ParseActionConstants(*root, ioContext.mShared, ioContext.mBaseFolder);
    BuildActionNodes(ioContext, *root);
}

void IgnoreProxyParam(ActionBuildContext& ioContext, const rapidxml::xml_node<>& /*inElement*/)
{
    if (ioContext.mProxyParamWarned)
        return;
    ioContext.mProxyParamWarned = true;
    VLOG(kCategory, CLog::kWarning, "[XML] proxy_param actions are not supported: ignored");
}

void BuildPresetParametersLock(ActionBuildContext& ioContext, const rapidxml::xml_node<>& inElement)
{
    ioContext.mSlot.mLocks.push_back(PresetParametersLock::Create(inElement, NameOf(inElement), ioContext.mResolveName,
                                                                  ioContext.mController, ioContext.mShared));
}

void BuildParamSplitter(ActionBuildContext& ioContext, const rapidxml::xml_node<>& inElement)
{
    ioContext.mSlot.mActions.push_back(
        ParamSplitter::Create(inElement, ioContext.mResolveName, ioContext.mController, ioContext.mShared));
}

// The actions built from (element, tag, resolver, controller, shared) that join the slot's actions.
template <class Action> void BuildTaggedAction(ActionBuildContext& ioContext, const rapidxml::xml_node<>& inElement)
{
    ioContext.mSlot.mActions.push_back(
        Action::Create(inElement, NameOf(inElement), ioContext.mResolveName, ioContext.mController, ioContext.mShared));
}

using ActionFactory = void (*)(ActionBuildContext&, const rapidxml::xml_node<>&);

struct ActionTag
{
    std::string_view mTag;
    ActionFactory mFactory;
};

constexpr ActionTag kActionTags[] = {
    {"xml_data_loader", &BuildTaggedAction<XMLDataLoader>},
    {"preset_parameters_lock", &BuildPresetParametersLock},
    {"param_splitter", &BuildParamSplitter},
    {"engine_cache", &BuildEngineCache},
    {"samplesmanager", &BuildSamplesManager},
    {"customablepresetparam", &BuildTaggedAction<CustomablePresetParam>},
    {"discrete_param_swapper", &BuildTaggedAction<DiscreteParamSwapper>},
    {"xmlfile_actions", &IncludeActionFile},
    {"proxy_param", &IgnoreProxyParam},
};

} // namespace

bool ParseActionConstants(const rapidxml::xml_node<>& inRoot, DeclarativeUI::BasicShared& ioShared,
                          const std::string& inBaseFolder)
{
    std::vector<std::string> includeStack;
    return ParseActionConstants(inRoot, ioShared, inBaseFolder, includeStack);
}

void BuildActionNode(ActionBuildContext& ioContext, const rapidxml::xml_node<>& inElement)
{
    const std::string_view tag = NameOf(inElement);
    for (const ActionTag& entry : kActionTags)
    {
        if (entry.mTag == tag)
        {
            entry.mFactory(ioContext, inElement);
            return;
        }
    }
    VELMORA_THROW("Unknown action: " + std::string(tag));
}

void BuildActionNodes(ActionBuildContext& ioContext, const rapidxml::xml_node<>& inRoot)
{
    UIBuilderUtils::ForEachNode(
        inRoot, ioContext.mShared, {},
        [&ioContext](const rapidxml::xml_node<>& inChild)
        {
            if (NameOf(inChild) != "constants")
                BuildActionNode(ioContext, inChild);
        },
        UIBuilderUtils::SetNumericConstants);
}

} // namespace Velmora::WrapperLib::ActionFileParsingHelper
