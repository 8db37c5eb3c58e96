#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include "jucevelmoralib/src/declarative/ALookAndFeel.h"

#include "jucevelmoralib/src/core/DeclarativeUI/ComponentTemplate.h"
#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Midi/IMidiAssignmentManager.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AccessibilityLayersManager.h"
#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/RootViews.h"
#include "jucevelmoralib/src/declarative/SharedObjects.h"
#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/CSingleton.h"
#include "basictools/Resources.h"
#include "basictools/expression/ActionConstants.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/stlutils/Numbers.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/DeclarativeUI/UIBuilder.cpp"

namespace Velmora::DeclarativeUI {

namespace {

using xml_tools::NameOf;
using xml_tools::ValueOf;
using XmlNode = rapidxml::xml_node<>;

constexpr const char* kLayoutConstants[] = {"PW", "PH", "PXB", "PXE", "PYB", "PYE", "FILL"};
constexpr std::string_view kBlockIdx = "BLOCK_IDX";
// Files that include each other would otherwise recurse until the stack runs out.
constexpr int kMaxIncludeDepth = 32;

const XmlNode* First(const XmlNode* inRoot, const char* inName)
{
    return inRoot == nullptr ? nullptr : inRoot->first_node(inName);
}

void SetLayoutConstantsToZero(SShared& ioShared)
{
    for (const char* name : kLayoutConstants)
        ioShared.GetDoubleConstants()[name] = 0.0;
}

int32_t MicrosecondsSince(std::chrono::steady_clock::time_point inStart)
{
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - inStart);
    return static_cast<int32_t>(std::min<int64_t>(elapsed.count(), std::numeric_limits<int32_t>::max()));
}

} // namespace

UIBuilder::IncludeGuard::IncludeGuard(int& ioDepth, std::string_view inName) : mDepth(ioDepth)
{
    if (mDepth >= kMaxIncludeDepth)
        VELMORA_THROW_FILE("Description files include each other too deeply: " + std::string(inName));
    ++mDepth;
}

UIBuilder::UIBuilder(JuceVelmoraLib::IPresetManager& inPresetManager,
                     JuceVelmoraLib::IMidiAssignmentManager& inMidiManager, SmartComponent* inRootView,
                     int32_t inSlotIndex)
    : mAccessibilityLayers(std::make_unique<AccessibilityLayersManager>()),
      mPresetManager(inPresetManager),
      mMidiManager(inMidiManager),
      mRootView(inRootView),
      mShared(inRootView, inSlotIndex, this,
              [this](std::string_view inWidget, std::string_view inParam, bool& ioInternal)
              { return ResolveParamId(inWidget, inParam, ioInternal); })
{
    SetLayoutConstantsToZero(mShared);
    mShared.mResourcesFolder = Resources::GetInstance().GetResourcesFolder();
    mShared.mStandalone = juce::JUCEApplicationBase::isStandaloneApp();
    if (!mMidiManager.CheckAssignmentDimensions(16, 130))
        VELMORA_THROW_FILE(
            "MidiAssignmentConfig NbChannels/kNbControllersPerChannel not linked to values on VST3 side");
    if (mRootView != nullptr)
        mShared.GetComponents()[std::string(SShared::kViewComponentName)] = mRootView;
    // Image names under "__SHARED__" resolve from the first description this builder reads.
    CSingleton<JuceVelmoraLib::VelmoraImageManager>::GetInstance().UpdateSharedFolder();
}

UIBuilder::~UIBuilder()
{
    mAccessibilityLayers->UnregisterLayers(mShared);
}

uint32_t UIBuilder::ResolveParamId(std::string_view /*inWidgetName*/, std::string_view inParam, bool& /*ioInternal*/)
{
    // The number the name starts with ("12 gain" is parameter 12); a name that starts with none names
    // no parameter.
    size_t length = 0;
    const NumberText<int32_t> read = WholeNumber<int32_t>::Leading(inParam, length);
    if (!read)
        return SShared::kUnknownParamId;
    return static_cast<uint32_t>(read.mValue);
}

void UIBuilder::HideTooltips()
{
    if (mTextTooltipManager)
        mTextTooltipManager->HideTooltip();
    if (IParamTooltipListener* params = mParamTooltipManager.base())
        params->HideTooltip();
}

std::string UIBuilder::GetProductName() const
{
    return JuceVelmoraLib::GetInstrumentNameFromKey(13, true);
}

std::string UIBuilder::RelativeToResources(const std::string& inPath) const
{
    std::error_code error;
    const auto relative = std::filesystem::relative(inPath, mShared.mResourcesFolder, error);
    return error || relative.empty() ? inPath : relative.generic_string();
}

bool UIBuilder::BuildUI(const std::string& inGuiFile, const std::string& inInstrumentName,
                        const std::string& inAlternative, bool inRegisterResourceFolders, const XmlNode* inComponents)
{
    Performance::ScopedTimer timer("UIBuilder::BuildUI", CLog::kNotice, mMeasureRecorder);
    mGuiFile = inGuiFile;
    mInstrumentName = inInstrumentName;
    bool result = false;
    if (!std::ifstream(inGuiFile))
    {
        mLastError = "[XML] File not existing " + inGuiFile;
        VLOG_AT("gui", CLog::kError, mLastError);
    }
    else
    {
        VLOG("gui", CLog::kNotice, "[XML] Parse file ", inGuiFile);
        if (inRegisterResourceFolders)
        {
            namespace fs = std::filesystem;
            auto& resources = Resources::GetInstance();
            const fs::path file(inGuiFile);
            if (inInstrumentName.empty())
            {
                resources.AddNewResourcesPath(file.parent_path().generic_string());
            }
            else
            {
                const fs::path a = file.parent_path().parent_path().parent_path();
                const fs::path b = a.parent_path();
                const std::string first = (a / inInstrumentName / "resources").generic_string();
                const std::string second = b.filename() == "data"
                                               ? first
                                               : (b.parent_path() / inInstrumentName / "resources").generic_string();
                VLOG("init", CLog::kNotice, "[BuildUI Slot] QuillBay : instrument_resources_path : ", second);
                resources.AddNewResourcesPath(second);
                resources.AddNewResourcesPath(first);
            }
        }
        PrepareBuild();
        result = inAlternative.empty() ? BuildUIFromXML(inGuiFile, inComponents)
                                       : UIBuilder::BuildUIFromXML(inAlternative, nullptr);
    }
    if (mShared.mRecordUsedTags)
        WriteUsedTags();
    mTemplateDocuments.clear();
    mStyleDocuments.clear();
    mStyleCopies.clear();
    return result;
}

void UIBuilder::WriteUsedTags() const
{
    const std::filesystem::path file(mGuiFile);
    const std::string path =
        (file.parent_path() / ("usedcomponents_" + file.stem().string() + ".csv")).generic_string();
    VLOG("description", CLog::kNotice, "Record all used components on file ", path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const auto& tag : mShared.mUsedTags)
        out << tag << ',';
}

bool UIBuilder::BuildUIFromXML(const std::string& inFile, const XmlNode* inComponents)
{
    bool result = false;
    try
    {
        result = ReadDescription(inFile, inComponents);
    }
    catch (const std::exception& error)
    {
        if (std::string_view(error.what()) == "expected element name")
            VLOG_AT("gui", CLog::kError, " Error parsing the XML document, you might have too many closing brackets ",
                    mGuiFile);
        mLastError = "[XML] Error on parse file " + RelativeToResources(mCurrentFile) + " : " + error.what();
        VLOG_AT("gui", CLog::kError, mLastError);
    }
    catch (...)
    {
        mLastError = "[XML] Error on parse file " + RelativeToResources(mCurrentFile);
        VLOG_AT("gui", CLog::kError, mLastError);
    }
    // The templates point into this description's document, which is gone now.
    mShared.GetComponentTemplates().clear();
    // Styles may point into the description, which is gone too.
    mShared.GetStyles().clear();
    mCurrentFile.clear();
    return result;
}

bool UIBuilder::ReadDescription(const std::string& inFile, const XmlNode* inComponents)
{
    mCurrentFile = inFile;
    const auto document = xml_tools::ReadParsedXml(inFile);
    const XmlNode* root = document == nullptr ? nullptr : document->GetFirstElement();
    if (root == nullptr)
        VLOG_AT("gui", CLog::kError, " Error on opening XML document ", mGuiFile);
    xml_tools::CheckRequiredNode(root, VELMORA_FILE, __LINE__, "rootnode");
    mShared.SetSyntaxVersion(XMLUtils::GetIntAttribute("syntax_version", root, nullptr, 1, mShared.GetDoubleConstants(),
                                                       XMLUtils::kNoIntMaximum));

    mShared.mCurrentSkin.clear();
    mShared.mSkins.clear();
    if (const auto skin = mShared.GetStringConstants().find("__SKIN__"); skin != mShared.GetStringConstants().end())
        mShared.GetStringConstants().erase(skin);
    DiscoverSkins();

    bool result = BuildConstantsAndMacrosNode(First(root, "constants"), true).first;
    if (mShared.GetSlotIndex() == 0)
        result = ReadLookAndFeel(First(root, "lookandfeel")) && result;
    BuildResolutionsNode(First(root, "resolutions"));
    BuildPredefinedStylesNode(First(root, "predefined-styles"));
    {
        Performance::ScopedTimer timer("UIBuilder::BuildSharedComponentsNode", CLog::kInfo, mMeasureRecorder);
        ResetSharedComponents();
        if (const XmlNode* shared = First(root, "sharedcomponents"))
            UIBuilderUtils::ForEachNode(*shared, mShared, {},
                                        [this](const XmlNode& inChild) { BuildSharedComponentsNode(inChild); });
    }
    if (const XmlNode* templates = First(root, "templates"))
        ComponentTemplate::ReadTemplatesNode(*templates, mShared,
                                             [this](const XmlNode& inNode) { BuildTemplateXMLFileNode(inNode); });
    {
        Performance::ScopedTimer timer("BuildComponentsNode", CLog::kInfo, mMeasureRecorder);
        const XmlNode* components = inComponents != nullptr ? inComponents : First(root, "components");
        xml_tools::CheckRequiredNode(components, VELMORA_FILE, __LINE__, "components");
        if (mRootView != nullptr)
        {
            if (mRootView->getParentComponent() == nullptr)
            {
                if (mRootView->getWidth() != 0)
                    mShared.GetDoubleConstants()["PW"] = mRootView->getWidth();
                if (mRootView->getHeight() != 0)
                    mShared.GetDoubleConstants()["PH"] = mRootView->getHeight();
            }
            SmartComponent::SetAttributes(components, *mRootView, mShared);
            const std::string background = XMLUtils::GetAttributeString(
                "opengl-bg", components,
                UIBuilderUtils::GetStyleNode(mShared, components->first_attribute("predefined-style")), "");
            result = BuildComponentsNode(*components, *mRootView, 0) && result;
            SetOpenGLBackground(background);
        }
    }
    if (inComponents == nullptr)
        if (const XmlNode* actions = First(root, "actions"))
            result = BuildActionsNode(*actions) && result;
    mShared.GetComponentTemplates().clear();
    if (inComponents == nullptr)
        PlaceMessageManager();
    {
        Performance::ScopedTimer timer("InitAfterAllGUILoaded", CLog::kInfo, mMeasureRecorder);
        for (const auto& entry : mShared.GetComponents())
            if (entry.second != nullptr)
                entry.second->InitAfterAllGUILoaded(mShared);
        // Actions are built with the whole description only; a components-only build leaves them.
        if (inComponents == nullptr)
            for (const auto& entry : mShared.GetActions())
                if (auto* action = dynamic_cast<IGuiLoadedListener*>(entry.second))
                    action->onAllGUILoaded();
        if (inComponents == nullptr)
            mAccessibilityLayers->BuildLayers(mShared);
    }
    {
        Performance::ScopedTimer timer("InitAsynchronouslyAtTheEnd (not asynchronous for now)", CLog::kInfo,
                                       mMeasureRecorder);
        for (const auto& entry : mShared.GetComponents())
            if (entry.second != nullptr)
                entry.second->InitAsynchronouslyAtTheEnd();
    }
    ReportTimes();
    return result;
}

void UIBuilder::SetOpenGLBackground(const std::string& inName)
{
    auto* view = dynamic_cast<ViewComp*>(mRootView);
    if (view == nullptr && GetSlotIndex() != 0)
        view = dynamic_cast<ViewComp*>(GetComponent(std::string(SShared::kViewComponentName)));
    if (inName.empty() || view == nullptr)
        return;
    SmartComponent* found = mRootView->GetChild(inName, true);
    view->SetOpenGLBackground(dynamic_cast<IOpenGLBackgroundRenderer*>(found) != nullptr ? found : nullptr);
}

void UIBuilder::ReportTimes() const
{
    int64_t total = 0;
    for (const auto* times : {&mComponentTimes, &mActionTimes})
        for (const auto& [tag, micros] : *times)
        {
            VLOG("timing", CLog::kDebug, "[", tag, "] BuildUI Loading time : ", micros / 1000, " ms.");
            total += micros;
        }
    VLOG("timing", CLog::kInfo, "[CONSTANTS] BuildUI Loading time : ", mConstantsTime / 1000, " ms.");
    VLOG("timing", CLog::kInfo, "[COMPONENTS+ACTIONS] BuildUI Loading time : ", total / 1000, " ms.");
    VLOG("timing", CLog::kInfo, "[IMAGES] BuildUI Loading time : ",
         CSingleton<JuceVelmoraLib::VelmoraImageManager>::GetInstance().GetLoadTime() / 1000, " ms.");
    VLOG("timing", CLog::kInfo, "[XML] Parse file OK. (", mShared.GetComponents().size(), " Components)");
}

bool UIBuilder::BuildActionsNode(const XmlNode& inNode)
{
    bool ok = true;
    UIBuilderUtils::ForEachNode(
        inNode, mShared, {}, [&](const XmlNode& inChild) { ok = BuildActionNode(inChild) && ok; },
        UIBuilderUtils::SetNumericConstants);
    return ok;
}

std::pair<bool, int32_t> UIBuilder::BuildConstantsAndMacrosNode(const XmlNode* inNode, bool inSetPredefined)
{
    const auto start = std::chrono::steady_clock::now();
    if (inSetPredefined)
    {
        SetLayoutConstantsToZero(mShared);
        if (mPresetManager.HasPresetBrowserController() && mShared.GetSlotIndex() == 0)
        {
            const auto& instruments = mPresetManager.GetPresetBrowserController()->GetInstrumentNames();
            mShared.GetDoubleConstants()["INSTRUMENTS_NB"] = static_cast<double>(instruments.size() + 1);
            // The list holds keys as text or, in a product's browser, instrument names; the variation
            // table wants keys. Unknown names count nothing.
            std::vector<std::string> keys;
            for (const std::string& entry : instruments)
            {
                const size_t first = entry.find_first_not_of(" \t");
                if (first != std::string::npos && std::isdigit(static_cast<unsigned char>(entry[first])) != 0)
                    keys.push_back(entry);
                else if (const uint32_t key = JuceVelmoraLib::GetInstrumentKeyFromName(entry); key != 0)
                    keys.push_back(std::to_string(key));
            }
            mShared.GetDoubleConstants()["VARIATIONS_NB"] = JuceVelmoraLib::CountInstrumentVariations(keys);
        }
        mShared.GetDoubleConstants()["__HOSTED__"] = mShared.mHosted ? 1.0 : 0.0;
        mShared.GetDoubleConstants()["SOUND_DESIGN_MODE"] = mPresetManager.IsSoundDesignMode() ? 1.0 : 0.0;
        XMLUtils::AddStringConstant(mShared, "PRODUCT_NAME", GetProductName(), true);
    }
    bool ok = true;
    if (inNode != nullptr)
        UIBuilderUtils::ForEachNode(*inNode, mShared, {},
                                    [&](const XmlNode& inChild) { HandleConstantNode(inChild, ok); });
    const int32_t micros = MicrosecondsSince(start);
    mConstantsTime += micros;
    return {ok, micros};
}

void UIBuilder::HandleConstantNode(const XmlNode& inChild, bool& ioOk)
{
    const std::string_view tag = NameOf(inChild);
    if (tag == "xmlfile")
    {
        BuildIncludedXMLFileNode(inChild);
        return;
    }
    const std::string name(
        ValueOf(XMLUtils::RequireAttribute("name", &inChild, nullptr, {}, VELMORA_LOCATION, __LINE__)));
    if (name.empty() || name.front() == '-' || std::isdigit(static_cast<unsigned char>(name.front())))
        VELMORA_THROW_FILE("Constants can't begin with a '-' or a number: " + name);
    const auto* ignoreAttribute = inChild.first_attribute("ignore-if-exists");
    const bool ignore = name == "__SKIN__" || (ignoreAttribute != nullptr && ValueOf(*ignoreAttribute) == "1");
    const bool byParam = inChild.first_attribute("param") != nullptr;
    auto requiredValue = [&]
    {
        return std::string(
            ValueOf(XMLUtils::RequireAttribute("value", &inChild, nullptr, {}, VELMORA_LOCATION, __LINE__)));
    };

    if (tag == "double")
    {
        std::optional<std::string> text =
            byParam ? std::optional<std::string>(ChosenValue(inChild, name)) : requiredValue();
        const double value =
            text->empty() && byParam ? 0.0 : ArithmeticExpression::Evaluate(*text, mShared.GetDoubleConstants());
        XMLUtils::AddDoubleConstant(mShared, name, ignore, value);
    }
    else if (tag == "color")
    {
        XMLUtils::AddColourConstant(mShared, name, mShared.ParseColour(requiredValue()), ignore);
    }
    else if (tag == "string")
    {
        if (mShared.UsesDollarBraceSyntax())
        {
            if (name == kBlockIdx)
                VELMORA_THROW_FILE("Constant " + std::string(kBlockIdx) + " is reserved by ParamBlockSelector.");
        }
        else if (OneIsSubstringOfOther(name, kBlockIdx))
        {
            VELMORA_THROW_FILE("Constant " + name + " conflicts with macro " + std::string(kBlockIdx) +
                               " reserved by ParamBlockSelector.");
        }
        if (name == "__SKIN__")
            ReadSkinMacro(inChild);
        else if (name == "__SIZE__")
            ReadSizeMacro(inChild);
        else
        {
            // A written value takes the context's value expansion ("item_list(param)" lists the items);
            // a value chosen by a parameter only the constants.
            const std::string value = byParam ? mShared.BasicShared::SubstituteConstants(ChosenValue(inChild, name))
                                              : mShared.SubstituteConstants(requiredValue());
            XMLUtils::AddStringConstant(mShared, name, value, ignore);
        }
    }
    else
    {
        VLOG("gui", CLog::kError, "[XML] Constants Node not existing ", tag, " title = ", name);
        ioOk = false;
    }
}

std::string UIBuilder::ChosenValue(const XmlNode& inChild, std::string_view inName)
{
    const SParameterAttribute attributes = ReadParametersAttributes(inChild, inName, mShared, "param");
    const auto controller = CreateParameterController(attributes.mParamId, 0, nullptr);
    if (controller == nullptr)
        VELMORA_THROW_FILE("No parameter controller for the values of constant " + std::string(inName));
    const int32_t count = controller->GetItemCount();
    const int32_t current = controller->GetIndex();
    int32_t position = 0;
    std::string kept;
    for (const XmlNode* child = inChild.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const auto& value = XMLUtils::RequireAttribute("val", child, nullptr, {}, VELMORA_LOCATION, __LINE__);
        if (position == current)
            kept = std::string(ValueOf(value));
        ++position;
    }
    if (position != count)
        VELMORA_THROW_FILE("Number of values node of constant " + std::string(inName) +
                           " doesn't match with nb of discrete values of param " + controller->GetName() + " : " +
                           std::to_string(position) + " vs " + std::to_string(count) + " ");
    return kept;
}

void UIBuilder::ReadSkinMacro(const XmlNode& inChild)
{
    if (mShared.mSkins.empty())
    {
        VLOG("gui", CLog::kNotice,
             "[UIBuilder] Found __SKIN__ macro definition but no skins are available. Let's ignore it.");
        return;
    }
    if (!mShared.mCurrentSkin.empty())
        return;
    mShared.mCurrentSkin = mShared.BasicShared::SubstituteConstants(
        ValueOf(XMLUtils::RequireAttribute("value", &inChild, nullptr, {}, VELMORA_LOCATION, __LINE__)));
    XMLUtils::AddStringConstant(mShared, "__SKIN__", mShared.mCurrentSkin, true);
    const bool known = std::any_of(mShared.mSkins.begin(), mShared.mSkins.end(),
                                   [&](const SkinRecord& inSkin) { return inSkin.mName == mShared.mCurrentSkin; });
    if (!known)
        VELMORA_THROW_FILE("[UIBuilder] Default value for __SKIN__ macro is not a valid skin (" + mShared.mCurrentSkin +
                           ")");
    std::string stored;
    if (mShared.GetSlotIndex() == 0 &&
        (mStoredSkinDropped || !mPresetManager.GetSlotStringPreference("__SKIN__", stored, 0)))
        mPresetManager.SetSlotStringPreference("__SKIN__", mShared.mCurrentSkin, true, 0);
    mStoredSkinDropped = false;
}

void UIBuilder::ReadSizeMacro(const XmlNode& inChild)
{
    if (!mCurrentSize.empty())
        return;
    mSizeParamId = ReadParametersAttributes(inChild, "__SIZE__", mShared, "param").mParamId;
    if (mSizeController == nullptr)
        mSizeController = CreateParameterController(mSizeParamId, 0, nullptr);
    if (mSizeController != nullptr)
        mCurrentSize = mSizeController->GetValueText();
}

void UIBuilder::BuildIncludedXMLFileNode(const XmlNode& inNode)
{
    const std::string name = mShared.BasicShared::SubstituteConstants(
        ValueOf(XMLUtils::RequireAttribute("filename", &inNode, nullptr, {}, VELMORA_LOCATION, __LINE__)));
    IncludeGuard depth(mIncludeDepth, name);
    WithDescriptionResource(name,
                            [this](const XmlNode& inRoot)
                            {
                                if (const XmlNode* constants = inRoot.first_node("constants"))
                                    BuildConstantsAndMacrosNode(constants, false);
                                if (const XmlNode* resolutions = inRoot.first_node("resolutions"))
                                    BuildResolutionsNode(resolutions);
                                if (GetSlotIndex() == 0)
                                    if (const XmlNode* lookAndFeel = inRoot.first_node("lookandfeel"))
                                        ReadLookAndFeel(lookAndFeel);
                            });
}

bool UIBuilder::ReadLookAndFeel(const XmlNode* inNode)
{
    // Without an element too: the toolkit's colours of the look-and-feel follow the named colours.
    auto& lookAndFeel = CSingleton<JuceVelmoraLib::ALookAndFeel>::GetInstance();
    const bool read = lookAndFeel.InitFromXML(inNode, mShared);
    // The font was sized from the base size before the skin set its own.
    lookAndFeel.GetScaledFont(mShared.mScaleRatio);
    return read;
}

void UIBuilder::BuildTemplateXMLFileNode(const XmlNode& inNode)
{
    const std::string name = mShared.BasicShared::SubstituteConstants(
        ValueOf(XMLUtils::RequireAttribute("filename", &inNode, nullptr, {}, VELMORA_LOCATION, __LINE__)));
    IncludeGuard depth(mIncludeDepth, name);
    std::string path;
    if (!Resources::GetInstance().FindFile(name, path))
        VELMORA_THROW_FILE("template-xml-file: File " + name + " not found");
    // Kept until the build ends: the templates point into it.
    mTemplateDocuments.push_back(OpenDescriptionFileChecked(path));
    const XmlNode* root = mTemplateDocuments.back()->GetFirstElement();
    const std::string previous = mCurrentFile;
    mCurrentFile = path;
    if (const XmlNode* constants = root->first_node("constants"))
        BuildConstantsAndMacrosNode(constants, true);
    const XmlNode* templates = root->first_node("templates");
    if (templates == nullptr)
        VELMORA_THROW_FILE("template-xml-file: No node templates found");
    ComponentTemplate::ReadTemplatesNode(*templates, mShared,
                                         [this](const XmlNode& inInclude) { BuildTemplateXMLFileNode(inInclude); });
    mCurrentFile = previous;
}

std::unique_ptr<UIBuilder::Document> UIBuilder::OpenDescriptionFile(const std::string& inPath,
                                                                    int32_t& outVersion) const
{
    if (auto& images = CSingleton<JuceVelmoraLib::VelmoraImageManager>::GetInstance(); images.IsEnabled())
        images.CheckCase(inPath);
    auto document = xml_tools::ReadParsedXml(inPath);
    if (document == nullptr)
        VELMORA_THROW_FILE("Failed to read file " + inPath);
    const XmlNode* root = document->GetFirstElement();
    if (root == nullptr)
        VELMORA_THROW_FILE("File " + inPath + " has no root node.");
    outVersion = XMLUtils::GetIntAttribute("syntax_version", root, nullptr, 1, mShared.GetDoubleConstants(),
                                           XMLUtils::kNoIntMaximum);
    return document;
}

std::unique_ptr<UIBuilder::Document> UIBuilder::OpenDescriptionFileChecked(const std::string& inPath) const
{
    int32_t version = 1;
    auto document = OpenDescriptionFile(inPath, version);
    if (version != mShared.GetSyntaxVersion())
        VELMORA_THROW_FILE("The file has an incompatible syntax version.\n  " + RelativeToResources(mGuiFile) +
                           " uses version " + std::to_string(mShared.GetSyntaxVersion()) + ".\n  " +
                           RelativeToResources(inPath) + " uses version " + std::to_string(version) + ".\n");
    return document;
}

std::unique_ptr<UIBuilder::Document> UIBuilder::OpenDescriptionResource(std::string_view inName) const
{
    std::string path;
    if (!Resources::GetInstance().FindFile(inName, path))
        VELMORA_THROW_FILE("template-xml-file: File " + std::string(inName) + " not found");
    return OpenDescriptionFileChecked(path);
}

void UIBuilder::WithDescriptionResource(std::string_view inName, const std::function<void(const XmlNode&)>& inCallback)
{
    std::string path;
    if (!Resources::GetInstance().FindFile(inName, path))
        VELMORA_THROW_FILE("template-xml-file: File " + std::string(inName) + " not found");
    const std::string previous = mCurrentFile;
    mCurrentFile = path;
    const auto document = OpenDescriptionFileChecked(path);
    inCallback(*document->GetFirstElement());
    mCurrentFile = previous;
}

void UIBuilder::AttachComponent(SmartComponent& ioParent, std::unique_ptr<SmartComponent> inWidget,
                                const XmlNode* inElement)
{
    SmartComponent* widget = inWidget.get();
    widget->setVisible(true);
    ioParent.addAndMakeVisible(widget);
    // The tree's context carries the editor's scale: fonts, corners and strokes follow the size.
    widget->AttachToParentContext();
    SetLayoutConstantsToZero(mShared);
    SmartComponent::SetAttributes(inElement, *widget, mShared);
    if (mShared.mTextTooltipListener != nullptr && !widget->GetTooltip().empty())
    {
        mShared.mTextTooltipListener->Watch(*widget);
        widget->AddListener(mShared.mTextTooltipListener);
    }
    // The parent records the child's placement, so it takes it once the attributes placed it.
    ioParent.AddSmartChild(std::move(inWidget));
    const std::string name = widget->getName().toStdString();
    SmartComponent* registered = ioParent.GetChild(name, false);
    if (!mShared.GetComponents().emplace(name, registered != nullptr ? registered : widget).second)
        VELMORA_THROW_FILE("Component " + name + " already found.");
}

SmartComponent* UIBuilder::GetComponent(std::string_view inName) const
{
    const auto found = mShared.GetComponents().find(std::string(inName));
    return found == mShared.GetComponents().end() ? nullptr : found->second;
}

SmartComponent* UIBuilder::GetComponentFromAttribute(const rapidxml::xml_attribute<>* inAttribute,
                                                     std::string_view inAttributeName,
                                                     std::string_view inNodeDescription, bool inRequired) const
{
    if (inAttribute == nullptr)
    {
        if (inRequired)
            xml_tools::CheckRequiredAttribute(inAttribute, VELMORA_FILE, __LINE__, inAttributeName, {});
        return nullptr;
    }
    const std::string name = mShared.BasicShared::SubstituteConstants(ValueOf(*inAttribute));
    SmartComponent* component = GetComponent(name);
    if (component == nullptr)
        VELMORA_THROW_FILE("Widget (" + name + ") not found on node " + std::string(inNodeDescription));
    return component;
}

} // namespace Velmora::DeclarativeUI
