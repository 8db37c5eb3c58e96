#pragma once

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace juce {
class Component;
class DocumentWindow;
} // namespace juce

namespace Velmora::Debug {
class DebugWindow;
} // namespace Velmora::Debug

namespace Velmora::JuceVelmoraLib {
class ColorSelector;
class IPresetManager;
} // namespace Velmora::JuceVelmoraLib

namespace Velmora::Tutorials {
class TutorialAction;
} // namespace Velmora::Tutorials

namespace Velmora::DeclarativeUI {

class BaseView;
class ISampleMemory;
class ISmartComponentListener;
class IParamTooltipListener;
class ITextTooltipListener;
class ParamTooltipManager;
class SShared;
class SmartComponent;
class UIBuilder;

// Owns a part through a base this library knows and keeps the part's own type for the callers that
// know it. The conversion is made where the part's type is complete (the creator's side).
template <class T, class Base> class OwnedPart
{
public:
    OwnedPart() = default;
    OwnedPart(std::nullptr_t) {} // NOLINT(google-explicit-constructor): a creator answers none
    template <class U>
    OwnedPart(std::unique_ptr<U> inPart) // NOLINT(google-explicit-constructor): creators return their type
        : mTyped(inPart.get()), mOwner(std::move(inPart))
    {
    }
    OwnedPart(OwnedPart&& ioOther) noexcept
        : mTyped(std::exchange(ioOther.mTyped, nullptr)), mOwner(std::move(ioOther.mOwner))
    {
    }
    OwnedPart& operator=(OwnedPart&& ioOther) noexcept
    {
        mOwner = std::move(ioOther.mOwner);
        mTyped = std::exchange(ioOther.mTyped, nullptr);
        return *this;
    }
    ~OwnedPart() = default;
    OwnedPart(const OwnedPart&) = delete;
    OwnedPart& operator=(const OwnedPart&) = delete;

    T* get() const noexcept { return mTyped; }
    Base* base() const noexcept { return mOwner.get(); }
    explicit operator bool() const noexcept { return mOwner != nullptr; }
    void reset() noexcept
    {
        mTyped = nullptr;
        mOwner.reset();
    }

private:
    T* mTyped = nullptr;
    std::unique_ptr<Base> mOwner;
};

// What the widget factory hands to a row or a family.
struct WidgetRequest
{
    UIBuilder& mBuilder;
    const rapidxml::xml_node<>& mNode;
    std::string_view mTag;
    const std::string& mName;
    bool& mBuildChildren;
};

// What the action table hands to a row or a family.
struct ActionRequest
{
    UIBuilder& mBuilder;
    const rapidxml::xml_node<>& mNode;
    std::string_view mTag;
    const std::string& mTitle;
    SmartComponent* mRootView;
};

// The parts the builder creates but whose classes live in the libraries above it: the widget
// factory's rows and families, the action table, the shared components and the developer tools.
// Filled once by the product's registration before the first GUI is built; a builder asks for them
// on every use. A part never registered builds nothing: the element that needs it is an error.
class BuilderParts
{
public:
    using XmlNode = rapidxml::xml_node<>;
    // A row's widget, or none (the factory then answers none).
    using WidgetRow = std::function<std::unique_ptr<SmartComponent>(const WidgetRequest&)>;
    // True when the family answered for the tag (its widget, possibly none, ends the search).
    using WidgetFamily = std::function<bool(const WidgetRequest&, std::unique_ptr<SmartComponent>& outWidget)>;
    using ActionCreator = std::function<std::unique_ptr<ISmartComponentListener>(const ActionRequest&)>;

    // A tag of the factory's table. Its hash alone selects it (a tag of another text but the same
    // hash is built as this one), and what its row or the families make of it, none included, is the
    // factory's answer: the hooks are asked only for tags the table does not hold.
    struct WidgetTag
    {
        std::string mTag;
        // False: the widget reads its child elements itself, the builder builds none of them.
        bool mChildPass = true;
    };
    struct Row
    {
        std::string mTag;
        WidgetRow mCreate;
        // A secondary part's builder puts a plain component in its place, without children.
        bool mSecondaryPartPlaceholder = false;
    };
    struct ActionRow
    {
        std::string mTag;
        ActionCreator mCreate;
    };
    struct DebugWindowPart
    {
        OwnedPart<Debug::DebugWindow, juce::DocumentWindow> mWindow;
        // Observes every registered component while the window is open.
        ISmartComponentListener* mObserver = nullptr;
    };

    // The registry every builder of the process reads.
    static BuilderParts& Global();

    // Two tags of one hash would make one of them unreachable: the second is refused (throws). A row's
    // tag joins the table's tags.
    void AddWidgetTag(std::string_view inTag, bool inChildPass = true);
    void AddWidgetRow(std::string_view inTag, WidgetRow inCreate, bool inSecondaryPartPlaceholder = false);
    // Tried in the order added for a table tag without a row's creator.
    void AddWidgetFamily(WidgetFamily inFamily);
    void AddActionRow(std::string_view inTag, ActionCreator inCreate);
    // Tried in the order added for tags whose hash no action row has, before the product's actions.
    void AddActionFamily(ActionCreator inFamily);

    // The table's tag of the hash (its text may differ from the element's), or none.
    const WidgetTag* FindWidgetTag(uint64_t inHash) const;
    // The row of the tag's hash (its text may still differ), or none.
    const Row* FindWidgetRow(uint64_t inHash) const;
    const ActionRow* FindActionRow(uint64_t inHash) const;
    const std::vector<WidgetFamily>& GetWidgetFamilies() const noexcept { return mWidgetFamilies; }
    const std::vector<ActionCreator>& GetActionFamilies() const noexcept { return mActionFamilies; }

    // The slider framework's tags: true when the tag is one of them.
    WidgetFamily mSlider;
    // "tuto_action": the action, or none when the tutorial declines to exist; the typed pointer is
    // the builder's tutorial.
    std::function<std::unique_ptr<ISmartComponentListener>(const ActionRequest&,
                                                           Tutorials::TutorialAction*& outTutorial)>
        mTutorialAction;

    // Shared components.
    std::function<OwnedPart<JuceVelmoraLib::ColorSelector, juce::Component>()> mColorSelector;
    std::function<std::unique_ptr<juce::Component>()> mTooltipDisplay;
    std::function<std::unique_ptr<ITextTooltipListener>(juce::Component& inDisplay)> mTextTooltipManager;
    std::function<OwnedPart<ParamTooltipManager, IParamTooltipListener>(SmartComponent& inMessageManager)>
        mParamTooltipManager;
    std::function<std::unique_ptr<SmartComponent>(const XmlNode& inNode, const std::string& inName, SShared& ioShared)>
        mMessageManager;
    std::function<std::unique_ptr<ISampleMemory>(const XmlNode& inNode, SShared& ioShared)> mSampleMemory;

    // Developer tools and the windows around the tree.
    std::function<DebugWindowPart(JuceVelmoraLib::IPresetManager& inPresets, bool inDeveloper,
                                  std::function<void()> inOnClose)>
        mDebugWindow;
    // Tells the debug window's observer which view it watches.
    std::function<void(ISmartComponentListener& ioObserver, BaseView* inView)> mSetObserverView;
    // The store front's overlays close; nothing when the component is not the store front.
    std::function<void(SmartComponent& ioComponent)> mCloseStoreOverlays;
    // Shows the about panel; false when the component is not one.
    std::function<bool(SmartComponent& ioComponent)> mShowAboutPanel;
    // The window resizer buttons follow the root view's new size.
    std::function<void(const UIBuilder& inBuilder)> mApplyWindowResizers;
    // The loading error in the GUI's message popup; false when the component is not a message popup.
    std::function<bool(juce::Component& ioPopup, const std::string& inMessage, std::function<bool()> inReinstall)>
        mShowLoadingErrorPopup;

private:
    std::unordered_map<uint64_t, WidgetTag> mWidgetTags;
    std::unordered_map<uint64_t, Row> mWidgetRows;
    std::vector<WidgetFamily> mWidgetFamilies;
    std::unordered_map<uint64_t, ActionRow> mActionRows;
    std::vector<ActionCreator> mActionFamilies;
};

} // namespace Velmora::DeclarativeUI
