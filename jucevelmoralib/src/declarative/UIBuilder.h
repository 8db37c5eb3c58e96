#pragma once

#include "jucevelmoralib/src/declarative/BuilderParts.h"
#include "jucevelmoralib/src/declarative/IParameterController.h"
#include "jucevelmoralib/src/declarative/SShared.h"

#include "basictools/CTiming.h"
#include "basictools/xml_tools.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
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
class IMidiAssignmentManager;
class IPresetManager;
} // namespace Velmora::JuceVelmoraLib

namespace Velmora::Tutorials {
class TutorialAction;
} // namespace Velmora::Tutorials

namespace Velmora::Performance {

// A timed block, logged in "timing" when it ends and, with a reporter, handed to it as
// (name, "ms", elapsed whole milliseconds) first: the figure its log line shows.
class ScopedTimer : public CTiming
{
public:
    using Reporter = std::function<void(std::string_view inName, std::string_view inUnit, float inValue)>;

    ScopedTimer(std::string inName, int inLevel, Reporter inReporter = {})
        : CTiming(std::move(inName), "timing", inLevel, true), mReporter(std::move(inReporter))
    {
    }
    ~ScopedTimer() override
    {
        if (mEnd == 0)
            mEnd = Now();
        if (mReporter)
            try
            {
                mReporter(mName, "ms", static_cast<float>((mEnd - mStart) / 1'000'000));
            }
            catch (...)
            {
                // A measure lost is no reason to end the process.
            }
    }

private:
    Reporter mReporter;
};

} // namespace Velmora::Performance

namespace Velmora::DeclarativeUI {

class AccessibilityLayersManager;
class ISampleMemory;
class ITextTooltipListener;
class SmartComponent;
class ParamTooltipManager;
class ISmartComponentListener;
class BaseView;

// Turns one GUI description into the editor's component tree under a root view. The driver reads
// the description's top-level elements in a fixed order (skins, constants, look-and-feel,
// resolutions, predefined styles, shared components, templates, components, actions); the readers of
// the elements that other parts of the editor own are virtual steps. Message thread only.
class UIBuilder : public IParameterControllerGenerator
{
public:
    using XmlNode = rapidxml::xml_node<>;
    using Document = xml_tools::XmlDocumentHolder;
    using ColorSelectorPart = OwnedPart<JuceVelmoraLib::ColorSelector, juce::Component>;
    using ParamTooltipManagerPart = OwnedPart<ParamTooltipManager, IParamTooltipListener>;

    // Throws when the MIDI assignment manager does not work with 16 channels of 130 controllers.
    UIBuilder(JuceVelmoraLib::IPresetManager& inPresetManager, JuceVelmoraLib::IMidiAssignmentManager& inMidiManager,
              SmartComponent* inRootView, int32_t inSlotIndex);
    ~UIBuilder() override;
    UIBuilder(const UIBuilder&) = delete;
    UIBuilder& operator=(const UIBuilder&) = delete;

    void DumpParametersInfos(bool /*inAll*/) override {}

    JuceVelmoraLib::IPresetManager& GetPresetManager() const noexcept { return mPresetManager; }
    JuceVelmoraLib::IMidiAssignmentManager& GetMidiAssignmentManager() const noexcept { return mMidiManager; }

    // Checks and reads the GUI file (or the alternative description instead), registering the
    // instrument's resource folders first when asked; writes the used tags when recording them.
    virtual bool BuildUI(const std::string& inGuiFile, const std::string& inInstrumentName,
                         const std::string& inAlternative, bool inRegisterResourceFolders, const XmlNode* inComponents);
    // Reads one description. Every exception is caught: the last error says what and where, what was
    // built stays. With a components element, that element is built instead of the description's,
    // and neither its actions nor its message manager are read.
    virtual bool BuildUIFromXML(const std::string& inFile, const XmlNode* inComponents);

    // The "constants" node (or none): predefined macros when asked, then its children. Answers the
    // ok flag (false when a child of an unknown kind was met) and the microseconds spent.
    std::pair<bool, int32_t> BuildConstantsAndMacrosNode(const XmlNode* inNode, bool inSetPredefined);
    // An "xmlfile" element: the constants, resolutions and (slot 0) look-and-feel of another file.
    void BuildIncludedXMLFileNode(const XmlNode& inNode);
    // A "template-xml-file" element: the file's constants, then its templates.
    void BuildTemplateXMLFileNode(const XmlNode& inNode);
    bool BuildActionsNode(const XmlNode& inNode);
    // Declares a tab group's tabs ("controller" children) and its first selection ("default").
    void BuildTabbedGroupActions(ISmartComponentListener* ioAction, const XmlNode& inNode, const std::string& inTitle);
    // A discrete converter, its input and output connected from the node's connector attributes.
    std::unique_ptr<ISmartComponentListener> BuildDiscreteConverter(const XmlNode& inNode, const std::string& inTitle,
                                                                    bool inFromParam);

    // Loaders of further description files. A file must have a root element; the checked forms
    // refuse another syntax version than the description's.
    std::unique_ptr<Document> OpenDescriptionFile(const std::string& inPath, int32_t& outVersion) const;
    std::unique_ptr<Document> OpenDescriptionFileChecked(const std::string& inPath) const;
    std::unique_ptr<Document> OpenDescriptionResource(std::string_view inName) const;
    // The file found through the resource folders is the current file while the callback reads its
    // root element.
    void WithDescriptionResource(std::string_view inName, const std::function<void(const XmlNode&)>& inCallback);

    // Shows, attaches, lays out and registers a built widget; the parent owns it afterwards. A name
    // already registered throws "Component <name> already found.".
    void AttachComponent(SmartComponent& ioParent, std::unique_ptr<SmartComponent> inWidget, const XmlNode* inElement);

    // Builds every child of a "components" element into the parent (loops, conditions, arrays and
    // templates expanded first), keeping the layout constants "PW".."PYC" in step: the parent's size
    // and the previous sibling's bounds. Errors are thrown; the widgets built before stay.
    virtual bool BuildComponentsNode(const XmlNode& inNode, SmartComponent& ioParent, int32_t inDepth);
    // One element: the generic "component" tag, tags that belong to their parent, XML-file
    // components, then the widget from the factory, attached, with its own children.
    virtual void BuildComponentNode(const XmlNode& inNode, SmartComponent& ioParent, int32_t inDepth);
    // The widget factory: the tag's hash picks a tag of the registered table, whatever the element's
    // text, and its row or else the first family that answers makes the widget (none is the answer
    // too); tags the table does not hold go to the slider, instrument-family and product hooks. None
    // when nothing knows the tag (nothing is known before a registration).
    virtual std::unique_ptr<SmartComponent> CreateWidget(const XmlNode& inNode, std::string_view inTag,
                                                         const std::string& inName, bool& ioBuildChildren);
    // Predefined styles: the children of a "predefined-styles" element (styles, style files, "for",
    // "array", "if") into the style table. A title "B:A" declares B as a copy of A with the
    // element's attributes over A's. Styles serve until the description's build ends; copies live in
    // documents the builder owns, so no style outlives what it points into.
    virtual void BuildPredefinedStylesNode(const XmlNode* inNode);
    void ApplyPredefinedStylesFile(const XmlNode& inNode);
    void AddPredefinedStyle(const XmlNode& inNode);
    // Removes the styles that a "predefined-styles" element declared without inheriting.
    virtual void CleanPredefinedStylesFromNode(const XmlNode& inNode);
    // A deep copy of the element under a new name, in the document's memory, appended to the parent
    // when one is given; attribute values with their text constants substituted when asked.
    XmlNode* CloneNodeWithConstants(rapidxml::xml_document<>& ioDocument, std::string_view inName, XmlNode* ioParent,
                                    const XmlNode& inSource, bool inSubstitute) const;

    // Another GUI file placed as one component.
    virtual void BuildXMLFileComponentNode(SmartComponent& ioParent, int32_t inDepth, const XmlNode& inNode);

    // The factory's tag hash: djb2 over the bytes taken as signed, modulo 2^64.
    static constexpr uint64_t HashTag(std::string_view inTag) noexcept
    {
        uint64_t hash = 5381;
        for (const char c : inTag)
            hash = hash * 33 + static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(c)));
        return hash;
    }

    // The instrument whose GUI is built (set by BuildUI); the factory asks for its key.
    void SetInstrumentName(std::string inName) { mInstrumentName = std::move(inName); }
    const std::string& GetInstrumentName() const noexcept { return mInstrumentName; }
    const std::map<std::string, int32_t, std::less<>>& GetComponentTimes() const noexcept { return mComponentTimes; }

    SmartComponent* GetComponent(std::string_view inName) const;
    // The first sample memory whose index is the element's required "memory-index" (or its
    // style's); none when no memory has it.
    ISampleMemory* GetSampleMemory(const XmlNode& inNode) const;
    // What the shared components made; none until they made it.
    SmartComponent* GetMessageManager() const noexcept { return mShared.mMessageManager; }
    ITextTooltipListener* GetTextTooltipManager() const noexcept { return mTextTooltipManager.get(); }
    ParamTooltipManager* GetParamTooltipManager() const noexcept { return mParamTooltipManager.get(); }
    // Both tooltip managers hide what they show.
    void HideTooltips();
    JuceVelmoraLib::ColorSelector* GetColorSelector() const noexcept { return mColorSelector.get(); }
    // The component an attribute names; required attributes must be present. An unknown name throws
    // "Widget (<name>) not found on node <description>".
    SmartComponent* GetComponentFromAttribute(const rapidxml::xml_attribute<>* inAttribute,
                                              std::string_view inAttributeName, std::string_view inNodeDescription,
                                              bool inRequired) const;

    // The parameter text read as a decimal number (all ones when it is none).
    virtual uint32_t ResolveParamId(std::string_view inWidgetName, std::string_view inParam, bool& ioInternal);
    virtual std::string GetProductName() const;
    virtual void PrepareBuild() {}

    SShared& GetShared() noexcept { return mShared; }
    // The accessibility declarations and, once the whole description is built, its layers.
    AccessibilityLayersManager& GetAccessibilityLayersManager() noexcept { return *mAccessibilityLayers; }
    const SShared& GetShared() const noexcept { return mShared; }
    const std::string& GetLastError() const noexcept { return mLastError; }
    // The text the error panel shows when the build failed (the controller's version notice).
    void SetLastError(std::string inError) { mLastError = std::move(inError); }
    const std::string& GetCurrentFile() const noexcept { return mCurrentFile; }
    const std::string& GetGuiFile() const noexcept { return mGuiFile; }
    int32_t GetSlotIndex() const noexcept { return mShared.GetSlotIndex(); }
    void SetOptions(uint64_t inOptions) noexcept { mOptions = inOptions; }
    // Where the build's timed phases are reported besides the log (the owner's performance manager).
    void SetMeasureRecorder(Performance::ScopedTimer::Reporter inRecorder) { mMeasureRecorder = std::move(inRecorder); }
    uint64_t GetOptions() const noexcept { return mOptions; }
    const std::string& GetCurrentSize() const noexcept { return mCurrentSize; }
    uint32_t GetSizeParamId() const noexcept { return mSizeParamId; }
    int32_t GetConstantsBuildTime() const noexcept { return mConstantsTime; }
    // The file's path relative to the resources folder.
    std::string RelativeToResources(const std::string& inPath) const;

    // Resolutions: the "resolutions" element (or none) into the list, checked against the size
    // parameter's items when one is set.
    virtual void BuildResolutionsNode(const XmlNode* inNode);
    // Selects the resolution: the size parameter follows (slot 0), then the image set and the root's
    // size and scale; listeners are told. An unknown name keeps the root at the last listed size.
    virtual void SetResolution(const std::string& inName);
    virtual void UpdateRootCompSize();
    virtual void UpdateImageResolution();
    bool SelectNextResolution();
    bool SelectPreviousResolution();
    // The largest resolution that fits the display showing the editor.
    void SelectResolutionForDisplay();
    void SelectResolutionForArea(int32_t inWidth, int32_t inHeight, float inScale);
    struct DisplayArea
    {
        int32_t mWidth = 0;
        int32_t mHeight = 0;
        float mScale = 1.0f;
    };
    // The display that shows the editor, none when no display is known.
    std::optional<DisplayArea> GetRootDisplay() const { return FindRootDisplay(); }
    // Whether a resolution fits a display, as the choice for a display measures it.
    static bool FitsDisplay(const ResolutionRecord& inResolution, const DisplayArea& inDisplay) noexcept;
    class ResolutionListener
    {
    public:
        virtual ~ResolutionListener() = default;
        virtual void OnResolutionChanged() = 0;
    };
    // Not owned; told after every successful change, in the order added.
    void AddResolutionListener(ResolutionListener* inListener) { mResolutionListeners.push_back(inListener); }
    void RemoveResolutionListener(ResolutionListener* inListener) { std::erase(mResolutionListeners, inListener); }
    void SetImageResolutionSwitching(bool inOn) noexcept { mSwitchImageResolution = inOn; }

    // Developer modes: on while "<mode>mode.txt" exists in the program-data "Velmora" folder.
    static bool IsModeEnabled(std::string_view inMode);
    // The debug window observes every component registered when it opens.
    void OpenDebugWindow(bool inDeveloper);
    void ToggleDebugWindow(bool inDeveloper);
    // Escape's clean-up of the store front "Lumaket" when the GUI has one: its overlays close.
    void CloseStoreOverlays();
    // Shows the GUI's "AboutPanel"; without one (or with another kind of component) it is logged.
    void OpenAboutBox();
    // The GUI's tutorial action, none when the description has none or it declined to exist.
    Tutorials::TutorialAction* GetTutorialAction() const noexcept { return mTutorialAction; }
    Debug::DebugWindow* GetDebugWindow() const noexcept { return mDebugWindow.get(); }
    juce::DocumentWindow* GetDebugWindowFrame() const noexcept { return mDebugWindow.base(); }
    // Exchange the observer attached to every registered component (none detaches).
    void SetDebugObserver(ISmartComponentListener* inObserver);
    void SetComponentsObserver(ISmartComponentListener* inObserver);
    ISmartComponentListener* GetDebugObserver() const noexcept { return mDebugObserver; }
    bool IsDebugObserved(const SmartComponent* inComponent) const { return mDebugObserved.contains(inComponent); }
    // The root view that shows this builder's tree (set by the base view), or none. An open debug
    // window follows it.
    BaseView* GetBaseView() const noexcept { return mBaseView; }
    void SetBaseView(BaseView* inBaseView);

    // Skins: the folder among the resource folders that holds the skin files.
    virtual std::string GetSkinsFolder() const { return "gui_xml/skins/"; }
    // Stores the choice of a listed skin other than the current one and, when asked, rebuilds.
    void SetSkin(const std::string& inName, bool inRebuild);

protected:
    // The skins of "gui_xml/skins/" and the current one, from the slot 0 preference "__SKIN__".
    virtual void DiscoverSkins();
    // Applies a "lookandfeel" element or none (slot 0 only: the look-and-feel is the process's) to
    // the shared look-and-feel, and sizes its popup-menu font anew at the editor's scale, so that the
    // menus take the skin's colours, constants and font from this build on.
    virtual bool ReadLookAndFeel(const XmlNode* inNode);
    // The usable area and scale of the display that shows the root view's origin.
    virtual std::optional<DisplayArea> FindRootDisplay() const;
    // Switches the image manager to an image set.
    virtual void SetImageSet(const std::string& inPath);
    // Puts the new debug window on the desktop at its place, with the native title bar.
    virtual void PlaceDebugWindow(juce::DocumentWindow& ioWindow);
    // The skin menu's rebuild through the base view: the watched files copied, then the rebuild
    // requested. Nothing without a base view.
    virtual void RequestSkinRebuild();

    // One child of "sharedcomponents": the tooltip display, the message manager, style and template
    // files, single styles, the colour picker, sample memories, "dialog_midi_assign" (nothing); other
    // tags go to the product's hook, and a tag it refuses is an error.
    virtual void BuildSharedComponentsNode(const XmlNode& inNode);
    // Shared components that derived builders add; true when handled. Every tag is accepted here.
    virtual bool BuildProductSharedComponent(const XmlNode& /*inNode*/) { return true; }
    // Before each shared-components pass: the tooltip objects and an unplaced message manager go.
    virtual void ResetSharedComponents();
    // Creators of the objects whose classes belong to the tooltips, the status line and the sample
    // widgets: the registered parts make them.
    virtual std::unique_ptr<juce::Component> CreateTooltipDisplay();
    virtual std::unique_ptr<ITextTooltipListener> CreateTextTooltipManager(juce::Component& inDisplay);
    virtual ParamTooltipManagerPart CreateParamTooltipManager(SmartComponent& inMessageManager);
    virtual std::unique_ptr<SmartComponent> CreateMessageManager(const XmlNode& inNode);
    // The developer's colour picker, a desktop window.
    virtual ColorSelectorPart CreateColorSelector();
    // "swappable_sample_memory" or "multi_sample_memory".
    virtual std::unique_ptr<ISampleMemory> CreateSampleMemory(std::string_view inTag, const XmlNode& inNode);
    // Where the message manager goes at the end of the build: the component of that name (empty: the
    // root view).
    void SetMessageManagerParent(std::string inName) { mMessageManagerParent = std::move(inName); }
    // A tag of the table: its rules by part and instrument, then its row or the families.
    std::unique_ptr<SmartComponent> CreateTableWidget(const BuilderParts& inParts, const XmlNode& inNode,
                                                      std::string_view inTag, const std::string& inName,
                                                      bool& ioBuildChildren);
    // Hooks of the factory for tags the table does not hold. The slider framework's tags: true when
    // it built one.
    virtual bool CreateSlider(std::unique_ptr<SmartComponent>& outWidget, const XmlNode& inNode, std::string_view inTag,
                              const std::string& inName);
    virtual std::unique_ptr<SmartComponent> CreateInstrumentFamilyWidget(const XmlNode& inNode,
                                                                         const std::string& inName,
                                                                         bool& ioBuildChildren);
    virtual std::unique_ptr<SmartComponent> CreateProductWidget(const XmlNode& inNode, const std::string& inName);
    // One child of "actions": a nested "actions", "connect", "multi_connect", or an action created
    // and registered under its title. Failures throw.
    virtual bool BuildActionNode(const XmlNode& inNode);
    // Actions that derived builders add; none here.
    virtual std::unique_ptr<ISmartComponentListener> CreateProductAction(const XmlNode& /*inNode*/,
                                                                         const std::string& /*inTitle*/);

    // The parts registered for the process.
    virtual const BuilderParts& GetParts() const { return BuilderParts::Global(); }

    // Per-tag build times (microseconds), reported after each build.
    std::map<std::string, int32_t, std::less<>> mComponentTimes;
    std::map<std::string, int32_t, std::less<>> mActionTimes;

private:
    // Files that include each other would otherwise recurse until the stack runs out.
    struct IncludeGuard
    {
        IncludeGuard(int& ioDepth, std::string_view inName);
        ~IncludeGuard() { --mDepth; }
        IncludeGuard(const IncludeGuard&) = delete;
        IncludeGuard& operator=(const IncludeGuard&) = delete;
        int& mDepth;
    };

    void HandleConstantNode(const XmlNode& inChild, bool& ioOk);
    std::string ChosenValue(const XmlNode& inChild, std::string_view inName);
    void ReadSkinMacro(const XmlNode& inChild);
    void ReadSizeMacro(const XmlNode& inChild);
    bool ReadDescription(const std::string& inFile, const XmlNode* inComponents);
    void ReportTimes() const;
    // The view's OpenGL background: the named component of the tree when it draws one.
    void SetOpenGLBackground(const std::string& inName);
    void ReadXMLFileComponentRoot(SmartComponent& ioParent, int32_t inDepth, const std::string& inName,
                                  const std::string& inFile, const XmlNode& inRoot);
    void WriteUsedTags() const;
    void BuildTextTooltip();
    void BuildMessageManager(const XmlNode& inNode);
    void PlaceMessageManager();
    void BuildConnectNode(const XmlNode& inNode);
    void BuildMultiConnectNode(const XmlNode& inNode);
    void CreateAction(const XmlNode& inNode, std::string_view inTag);
    IParameterController* GetSizeController();
    void ReadSkinFile(const std::string& inPath, std::vector<std::string>& ioSubskins);
    void CloseDebugWindow();
    // Detaches the observer from every registered component.
    void DetachObserver(ISmartComponentListener*& ioObserver, bool inDebug);

    // First, so that it goes last: the layers listen to components the other members own.
    std::unique_ptr<AccessibilityLayersManager> mAccessibilityLayers;
    JuceVelmoraLib::IPresetManager& mPresetManager;
    JuceVelmoraLib::IMidiAssignmentManager& mMidiManager;
    uint64_t mOptions = 0;
    Performance::ScopedTimer::Reporter mMeasureRecorder;
    std::string mGuiFile;
    std::string mInstrumentName;
    std::string mLastError;
    std::string mCurrentFile;
    SmartComponent* mRootView;
    SShared mShared;
    int32_t mConstantsTime = 0;
    std::string mCurrentSize;
    uint32_t mSizeParamId = SShared::kUnknownParamId;
    std::unique_ptr<IParameterController> mSizeController;
    // Template files stay loaded until the build ends: their templates point into them.
    std::vector<std::unique_ptr<Document>> mTemplateDocuments;
    int mIncludeDepth = 0;
    // Style files, and the documents that hold style copies (inherited styles, loop and array
    // passes); released when BuildUI ends.
    std::vector<std::unique_ptr<Document>> mStyleDocuments;
    std::vector<std::unique_ptr<rapidxml::xml_document<>>> mStyleCopies;
    bool mResolutionGuard = false;
    bool mSwitchImageResolution = true;
    std::vector<ResolutionListener*> mResolutionListeners;
    // A stored skin that no longer exists is replaced by the description's default.
    bool mStoredSkinDropped = false;
    BaseView* mBaseView = nullptr;
    ISmartComponentListener* mComponentsObserver = nullptr;
    ISmartComponentListener* mDebugObserver = nullptr;
    std::unordered_set<const SmartComponent*> mDebugObserved;
    OwnedPart<Debug::DebugWindow, juce::DocumentWindow> mDebugWindow;
    // The actions registered in the action table belong to the builder.
    std::vector<std::unique_ptr<ISmartComponentListener>> mOwnedActions;
    Tutorials::TutorialAction* mTutorialAction = nullptr;
    // Shared components. The tooltip managers are declared last so that they go before the displays
    // they show in.
    std::unique_ptr<juce::Component> mTooltipDisplay;
    std::unique_ptr<SmartComponent> mMessageManager; // until it is placed in the tree
    std::string mMessageManagerParent;
    ColorSelectorPart mColorSelector;
    std::vector<std::unique_ptr<ISampleMemory>> mSampleMemories;
    ParamTooltipManagerPart mParamTooltipManager;
    std::unique_ptr<ITextTooltipListener> mTextTooltipManager;
};

} // namespace Velmora::DeclarativeUI
