#pragma once

// A multi-column browser as a GUI widget: its attributes read from the GUI XML, its templates taken
// from its declared children once they are built, its item signals registered by name and its
// selection written to the bound text parameters. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBBrowserCore.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBFileBrowser.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBItemSignals.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBScroll.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBToolbarBrowser.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/dialogs/TextInputPopup.h"

#include <boost/signals2/signal.hpp>

#include <juce_events/juce_events.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Velmora::JuceVelmoraLib {

// The parameter roles, in the order the "param" attributes name them.
inline constexpr std::array<const char*, 5> kMCBParamRoles{"selected-item", "pre-selected-item", "selected-item-name",
                                                           "pre-selected-item-name", "legacy-activated"};

// Reads the selection flags and the templates' names shared by every browser.
struct MCBBrowserAttributes
{
    std::string mListTemplateName;
    std::string mItemTemplateName;
    std::string mSeparatorTemplateName;
    std::string mDefaultItem;
    std::string mZoomableComponentName;
    std::string mListContainerName;
    uint64_t mAnimationDurationMs = 250;
    Easing::EasingType mEasing = Easing::EasingType::InQuad;
    bool mUsesFactoryUserPath = true;
    // Read and kept: nothing depends on it.
    bool mDefaultIsFactory = true;

    static MCBBrowserAttributes Read(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared,
                                     MCBBrowserCore& ioBrowser);
};

class MCBBrowserWidgetBase : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::IViewControlledWithParamList,
                             public DeclarativeUI::ISmartComponentListener,
                             public juce::Timer
{
public:
    using TextSignal = MCBItemSignals::TextSignal;
    // Nanoseconds of a steady clock.
    using Clock = std::function<int64_t()>;

    MCBBrowserWidgetBase(const std::string& inName, DeclarativeUI::SShared& ioShared,
                         const DeclarativeUI::ParamAttributesWithExpectedNames& inParams, MCBBrowserCore& ioBrowser);

    bool RegisterSignalImpl(const std::string& inName) override;
    // The browser's command slots ("Next", "Validate", ...).
    bool RegisterSlotImpl(const std::string& inName) override;
    void InitAfterBuild() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    // A "selected-item" written from outside selects that item when the browser holds it; the
    // "legacy-activated" parameter rebuilds the tree with or without the legacy items.
    void UpdateFromParam(uint32_t inParamId) override;
    // One step of the scroll towards the last column in use.
    void timerCallback() override;
    // A press anywhere on the GUI root: the browser takes the keyboard, its dispatcher may make it active.
    virtual void OnComponentMouseDown(DeclarativeUI::SmartComponent* inSource, const juce::MouseEvent& inEvent);
    void onSmartComponentMouseDown(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override
    {
        OnComponentMouseDown(inComponent, inEvent);
    }
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    bool keyPressed(const juce::KeyPress& inKey) override { return mBrowser.OnListKeyPressed(inKey); }

    DeclarativeUI::SmartComponent* GetListContainer() const noexcept { return mListContainer; }
    ZoomableComponent* GetZoomableComponent() const noexcept { return mZoomableComponent; }
    void SetClock(Clock inClock) { mClock = std::move(inClock); }

    MCBBrowserAttributes mAttributes;

protected:
    // The lists left in the browser's component tree are its first columns, in tree order, each with
    // the item and separator declared for its name or the browser's templates.
    void AddDeclaredColumns();
    // Moves a new column into the list container; false (the column left alone) without one.
    bool Adopt(std::unique_ptr<MCBBrowserListContainer>& ioColumn);
    // Scrolls so that the last column in use shows; columns no longer in use go once it stops.
    void ScrollToLastColumn();
    // The question in the shared message popup; without one it is logged and not asked.
    void AskWithPopup(MCBBrowserCore::Question inQuestion);
    // The shared text-input popup, limited to 32 of the name characters.
    void AskNameWithPopup(const std::string& inTitle, const std::string& inDefault,
                          std::function<bool(const std::string&)> inOnName);
    // Browsers that save offer "SaveFile".
    bool mOffersSaveFile = false;
    // Takes the keyboard unless the browser (or one of its columns) has it already.
    void TakeKeyboardFocus();
    // Shown, rebuilt and given the keyboard.
    void Open();
    // Without a dispatcher the browser hides itself; a dispatcher decides otherwise.
    void Close(bool inHasListener);

    void Emit(const std::string& inName, const std::string& inText);
    void Write(const std::string& inName, const std::string& inText, bool inGesture);
    // The text of the parameter bound to a role; nothing when the role is not bound.
    std::optional<std::string> Read(const std::string& inName) const;
    // The item template's and every column's on-state background, from a hexadecimal ARGB text.
    void SetItemsBGActiveColor(const std::string& inText);

private:
    MCBBrowserCore& mBrowser;
    MCBItemSignals mItemSignals;
    DeclarativeUI::SmartComponent* mListContainer = nullptr;
    ZoomableComponent* mZoomableComponent = nullptr;
    IMessagePopup* mMessagePopup = nullptr;
    TextInputPopup* mTextInputPopup = nullptr;
    std::unique_ptr<TextSignal> mSaveFileSignal;
    MCBScroll mScroll;
    Clock mClock;
};

// The widget over one kind of browser (the file browser, the toolbar's preset chooser).
template <class Browser> class MCBBrowserWidget : public Browser, public MCBBrowserWidgetBase
{
public:
    MCBBrowserWidget(const std::string& inName, DeclarativeUI::SShared& ioShared,
                     const DeclarativeUI::ParamAttributesWithExpectedNames& inParams)
        : MCBBrowserWidgetBase(inName, ioShared, inParams, *this)
    {
        Browser::SetName(inName);
    }

protected:
    void EmitNamedSignal(const std::string& inName, const std::string& inText) override { Emit(inName, inText); }
    void WriteTextParameter(const std::string& inName, const std::string& inText, bool inGesture) override
    {
        Write(inName, inText, inGesture);
    }
    std::optional<std::string> ReadTextParameter(const std::string& inName) const override { return Read(inName); }
    MCBBrowserListContainer* AdoptColumn(std::unique_ptr<MCBBrowserListContainer> inColumn) override
    {
        MCBBrowserListContainer* column = inColumn.get();
        return Adopt(inColumn) ? column : Browser::AdoptColumn(std::move(inColumn));
    }
    void OnVisibleColumnsChanged() override { ScrollToLastColumn(); }
    // The columns cover the browser: entering one is entering the browser.
    void OnListMouseEnter(const juce::MouseEvent&) override { TakeKeyboardFocus(); }
    void Ask(MCBBrowserCore::Question inQuestion) override { AskWithPopup(std::move(inQuestion)); }
    void AskForName(const std::string& inTitle, const std::string& inDefault,
                    std::function<bool(const std::string&)> inOnName) override
    {
        AskNameWithPopup(inTitle, inDefault, std::move(inOnName));
    }

public:
    void OpenBrowser() override
    {
        Browser::OpenBrowser();
        Open();
    }
    void HideBrowser() override
    {
        Browser::HideBrowser();
        setVisible(false);
    }
    bool IsComponentVisible() const override { return isVisible(); }
    bool IsShowingOnScreen() const override { return isShowing(); }

protected:
    void CloseBrowser() override { Close(Browser::HasListener()); }
};

// The file browser of the GUI XML with its own slots: "Save", "SaveAs", "DeletePreSelected" (nothing
// here), "AddUserFolder" and "RemoveUserFolder".
class MCBFileBrowserWidget : public MCBBrowserWidget<MCBFileBrowser>
{
public:
    MCBFileBrowserWidget(const std::string& inName, DeclarativeUI::SShared& ioShared,
                         const DeclarativeUI::ParamAttributesWithExpectedNames& inParams)
        : MCBBrowserWidget(inName, ioShared, inParams)
    {
        mOffersSaveFile = true;
    }

    bool RegisterSlotImpl(const std::string& inName) override;

private:
    // Slots, registered when a connection first asks for them.
    void DeletePreSelected();
    void AddUserFolder(const std::string& inPath);
    void RemoveUserFolder(const std::string& inPath);

    static const DeclarativeUI::SlotRow<MCBFileBrowserWidget> kSlots[];
};

// The toolbar's preset chooser of the GUI XML, over the preset manager's controller.
class MCBToolbarBrowserWidget : public MCBBrowserWidget<MCBToolbarBrowser>
{
public:
    MCBToolbarBrowserWidget(const std::string& inName, DeclarativeUI::SShared& ioShared,
                            const DeclarativeUI::ParamAttributesWithExpectedNames& inParams,
                            IPresetManager& ioPresetManager)
        : MCBBrowserWidget(inName, ioShared, inParams), mControllerSource(ioPresetManager)
    {
        SetSource(&mControllerSource);
    }

private:
    MCBControllerPresetSource mControllerSource;
};

// The "MCBFileBrowser" of the GUI XML: its folders, filters, user-folders file and save folder.
std::unique_ptr<DeclarativeUI::SmartComponent> CreateMCBFileBrowserWidget(const rapidxml::xml_node<>& inNode,
                                                                          const std::string& inName,
                                                                          DeclarativeUI::SShared& ioShared);

// The factory's rows of the browsers that need the preset manager; null for other tags.
std::unique_ptr<DeclarativeUI::SmartComponent> CreateMultiColumnPresetBrowserWidget(const rapidxml::xml_node<>& inNode,
                                                                                    std::string_view inTag,
                                                                                    const std::string& inName,
                                                                                    IPresetManager& ioPresetManager,
                                                                                    DeclarativeUI::SShared& ioShared);

// The text a bound data parameter holds, up to its first zero byte.
std::string MCBParamText(DeclarativeUI::IViewControlled& inView, uint32_t inParamId);

// The parameter roles of a browser node's "param" attributes.
DeclarativeUI::ParamAttributesWithExpectedNames ReadMCBBrowserParams(const rapidxml::xml_node<>& inNode,
                                                                     const std::string& inName,
                                                                     DeclarativeUI::SShared& ioShared);

} // namespace Velmora::JuceVelmoraLib
