#pragma once

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"
#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/declarative/IParameterController.h"

#include "basictools/CException.h"

#include <juce_graphics/juce_graphics.h>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Velmora::DeclarativeUI {

class SmartComponent;
class ISmartComponentListener;
class ISampleMemory;
class ITextTooltipListener;
class IParamTooltipListener;

// A component shared by the builds of one GUI file: named, with signals of its own.
class SharedComponent : public Signals
{
public:
    explicit SharedComponent(std::string inName) : mSharedName(std::move(inName)) {}
    const std::string& GetSharedName() const noexcept { return mSharedName; }

private:
    std::string mSharedName;
};

// One size of the editor: its name (a percentage such as "90%", also the size parameter's item),
// the image set that suits it (also a percentage) and the root view's size.
struct ResolutionRecord
{
    std::string mName;
    std::string mPath;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
};

// One skin file of "gui_xml/skins/": its name without folder and extension, the name menus show, and
// the file it uses as its subskin (empty when none).
struct SkinRecord
{
    std::string mName;
    std::string mDisplayName;
    std::string mSubskin;
};

// The shared context of one GUI build: constants, styles, the named components and actions, the
// shared components it owns, the parameter resolver and the flags the edit controller sets.
class SShared : public BasicShared
{
public:
    using XmlNode = rapidxml::xml_node<>;
    using StyleMap = std::map<std::string, const XmlNode*, std::less<>>;
    // (context word, parameter text, internal flag in and out) -> parameter id; all ones: unknown.
    using ParamResolver = std::function<uint32_t(std::string_view, std::string_view, bool&)>;
    static constexpr uint32_t kUnknownParamId = 0xFFFFFFFFu;
    static constexpr std::string_view kViewComponentName = "View Component";

    SShared(SmartComponent* inRootView, int32_t inSlotIndex, IParameterControllerGenerator* inGenerator = nullptr,
            ParamResolver inResolver = {});
    ~SShared() override;

    // Components first, then actions, then (signals only) the shared components; never null.
    Signals* GetSignals(std::string_view inName) const override;
    Slots* GetSlots(std::string_view inName) const override;
    // The value expansion: the base substitution, then ExpandItemList. Only the readers that are
    // defined by the value expansion (a "with" text, a "for" list, a written string constant) call
    // it; every other reader substitutes with BasicShared::SubstituteConstants, so that no attribute
    // turns into a list.
    std::string SubstituteConstants(std::string_view inText) const override;
    // A text that is exactly "item_list(param)" (a generator set) becomes the items of that discrete
    // parameter joined by ","; any other text is returned as it is.
    std::string ExpandItemList(std::string inText) const;
    // The skin's colour grammar.
    uint32_t ParseColour(std::string_view inText) const override;
    // The style table; "Style <name> not existing" for an unknown name.
    const XmlNode* FindStyle(std::string_view inName) const override;

    std::unordered_map<std::string, SmartComponent*>& GetComponents() noexcept { return mComponents; }
    const std::unordered_map<std::string, SmartComponent*>& GetComponents() const noexcept { return mComponents; }
    std::unordered_map<std::string, ISmartComponentListener*>& GetActions() noexcept { return mActions; }
    StyleMap& GetStyles() noexcept { return mStyles; }
    const StyleMap& GetStyles() const noexcept { return mStyles; }
    std::vector<std::unique_ptr<SharedComponent>>& GetSharedComponents() noexcept { return mSharedComponents; }

    SmartComponent* GetRootView() const noexcept { return mRootView; }
    int32_t GetSlotIndex() const noexcept { return mSlotIndex; }
    // The resolver's answer; a context without one throws std::bad_function_call, as calling an
    // empty function does (the builder always sets one).
    uint32_t ResolveParamId(std::string_view inContext, std::string_view inParam, bool& ioInternal) const;
    void SetParamResolver(ParamResolver inResolver) { mParamResolver = std::move(inResolver); }
    IParameterControllerGenerator* GetParameterControllerGenerator() const noexcept { return mGenerator; }

    std::vector<ResolutionRecord> mResolutions;
    std::string mCurrentResolution;
    float mScaleRatio = 1.0f;
    std::vector<SkinRecord> mSkins;
    std::string mResourcesFolder;
    // The program's version text as the plug-in factory registers it (the edit controller sets it);
    // the GUI's actions write it into the files they save. Empty outside a plug-in.
    std::string mProgramVersion;
    std::string mCurrentSkin;
    std::string mThirdText;
    int32_t mCurrentResolutionIndex = -1;
    void* mControllerPointers[3] = {nullptr, nullptr, nullptr};
    void* mSamplesManager = nullptr;
    bool mFirstFlag = false;
    bool mRecordUsedTags = false;
    std::set<std::string, std::less<>> mUsedTags;
    bool mStrictParamNames = false;
    bool mHosted = false;
    bool mVendorCallbackHost = false;
    bool mStandalone = false;
    int32_t mHostKind = 0;
    bool mLastFlag = true;
    // Components are checked to lie inside their parents unless the builder switches it off.
    bool mCheckBounds = true;
    // What the shared components made (the builder owns them); widgets built later use them.
    SmartComponent* mMessageManager = nullptr;
    IParamTooltipListener* mParamTooltipListener = nullptr;
    ITextTooltipListener* mTextTooltipListener = nullptr;
    std::vector<ISampleMemory*> mSampleMemories;
    // The missing-sample popup of the build, which the edit controller hands its samples managers.
    SmartComponent* mSampleMissingPopup = nullptr;

    // Expires with the context: what outlives a build (a tool window) tells it went.
    std::weak_ptr<const void> GetLifetime() const noexcept { return mLifetime; }

private:
    std::shared_ptr<const int> mLifetime = std::make_shared<const int>(0);
    SmartComponent* mRootView;
    int32_t mSlotIndex;
    StyleMap mStyles;
    std::unordered_map<std::string, SmartComponent*> mComponents;
    std::unordered_map<std::string, ISmartComponentListener*> mActions;
    std::vector<std::unique_ptr<SharedComponent>> mSharedComponents;
    IParameterControllerGenerator* mGenerator;
    ParamResolver mParamResolver;
};

// The named component; throws "[context] Mandatory component <name> not found. <detail>" (context
// and detail only when given).
SmartComponent& GetRequiredComponent(const SShared& inShared, std::string_view inName, std::string_view inContext,
                                     std::string_view inDetail);
// The same, of the wanted class: "[caller] Mandatory component <name> has wrong type. <extra>"
// otherwise; a missing one is framed by the same caller and extra texts.
template <class T>
T& GetRequiredComponentAs(const SShared& inShared, std::string_view inName, std::string_view inCaller = {},
                          std::string_view inExtra = {})
{
    auto* typed = dynamic_cast<T*>(&GetRequiredComponent(inShared, inName, inCaller, inExtra));
    if (typed == nullptr)
    {
        std::string text = inCaller.empty() ? std::string() : "[" + std::string(inCaller) + "] ";
        text += "Mandatory component " + std::string(inName) + " has wrong type.";
        if (!inExtra.empty())
            text += " " + std::string(inExtra);
        throw CException(text, "GetRequiredComponentAs", 167);
    }
    return *typed;
}

} // namespace Velmora::DeclarativeUI

namespace Velmora::UIBuilderUtils {

using XmlNode = rapidxml::xml_node<>;
using XmlAttribute = rapidxml::xml_attribute<>;

// The style an attribute names (after constant substitution); null for a null attribute, an
// exception "Style <name> not existing" for an unknown one.
const XmlNode* GetStyleNode(const DeclarativeUI::SShared& inShared, const XmlAttribute* inAttribute);
const XmlNode* GetStyleNode(const DeclarativeUI::SShared::StyleMap& inStyles, const XmlAttribute* inAttribute);
// The attribute of the node (else of its style) substituted and cut at any of the separators;
// runs of separators count as one; empty when absent.
std::vector<std::string> GetAttributeList(const DeclarativeUI::SShared& inShared, std::string_view inName,
                                          const XmlNode* inNode, const XmlNode* inStyle, std::string_view inSeparators);
std::vector<juce::Colour> GetAttributeColourList(const DeclarativeUI::SShared& inShared, std::string_view inName,
                                                 const XmlNode* inNode, const XmlNode* inStyle,
                                                 std::string_view inSeparators);
// Components only the first slot's build connects.
bool IsFirstSlotOnlyComponent(std::string_view inName);
// ".png" for "a/b.PNG": the extension with its dot, lower case; empty for "." and "..".
std::string GetLowerCaseExtension(std::string_view inPath);

} // namespace Velmora::UIBuilderUtils
