#pragma once

// A multi-column browser as a GUI widget: its attributes read from the GUI XML, its templates taken
// from its declared children once they are built, its item signals registered by name and its
// selection written to the bound text parameters. Message thread only.

#include "jucevelmoralib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelmoralib/src/DeclarativeUI/SShared.h"
#include "jucevelmoralib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelmoralib/src/MultiColumnBrowser/MCBBrowserCore.h"
#include "jucevelmoralib/src/MultiColumnBrowser/MCBItemSignals.h"
#include "jucevelmoralib/src/MultiColumnBrowser/MCBToolbarBrowser.h"

#include <boost/signals2/signal.hpp>

#include <array>
#include <memory>
#include <string>

namespace Velmora::JuceVelmoraLib {

// The parameter roles, in the order the "param" attributes name them.
inline constexpr std::array<const char*, 5> kMCBParamRoles{"selected-item", "pre-selected-item", "selected-item-name",
                                                           "pre-selected-item-name", "legacy-activated"};

// Reads the selection flags and the templates' names shared by every browser.
struct MCBBrowserAttributes
{
    std::string mListTemplate;
    std::string mItemTemplate;
    std::string mSeparatorTemplate;
    std::string mDefaultItem;

    static MCBBrowserAttributes Read(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared,
                                     MCBBrowserCore& ioBrowser);
};

class MCBBrowserWidgetBase : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlledWithParamList
{
public:
    using TextSignal = MCBItemSignals::TextSignal;

    MCBBrowserWidgetBase(const std::string& inName, DeclarativeUI::SShared& ioShared,
                         const DeclarativeUI::ParamAttributesWithExpectedNames& inParams, MCBBrowserCore& ioBrowser);

    bool RegisterSignalImpl(const std::string& inName) override;
    // The browser's command slots ("Next", "Validate", ...).
    bool RegisterSlotImpl(const std::string& inName) override;
    void InitAfterBuild() override;
    // A "selected-item" written from outside selects that item when the browser holds it.
    void UpdateFromParam(uint32_t inParamId) override;

    MCBBrowserAttributes mAttributes;

protected:
    void Emit(const std::string& inName, const std::string& inText);
    void Write(const std::string& inName, const std::string& inText);

private:
    std::unique_ptr<TextSignal>* ItemSignal(const std::string& inName) { return mItemSignals.Find(inName); }

    MCBBrowserCore& mBrowser;
    MCBItemSignals mItemSignals;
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
    void WriteTextParameter(const std::string& inName, const std::string& inText) override { Write(inName, inText); }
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
