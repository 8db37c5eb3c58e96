#pragma once

// Several multi-column browsers shown one at a time: the commands go to the active browser, its item
// signals are passed on under the same names, and the active one changes by index, by name, by a
// press in another browser or by a "selected-item" that only another browser holds. Message thread only.

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBBrowserCore.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBItemSignals.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class MCBDispatcher : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::IViewControlledWithParamList,
                      public IMCBBrowserListener
{
public:
    using XmlNode = rapidxml::xml_node<>;
    using SignalTable = MCBItemSignalTable<MCBDispatcher>;
    using TextSignal = SignalTable::TextSignal;

    // The parameter list binds "selected-item" only.
    MCBDispatcher(const std::string& inName, DeclarativeUI::SShared& ioShared,
                  const DeclarativeUI::ParamAttributesWithExpectedNames& inParams);
    ~MCBDispatcher() override;

    // The creator of "MCBDispatcher".
    static std::unique_ptr<MCBDispatcher> Create(const XmlNode& inNode, const std::string& inName,
                                                 DeclarativeUI::SShared& ioShared);

    // The browsers in order; the default one, when named, becomes active.
    void SetBrowsers(std::vector<MCBBrowserCore*> inBrowsers);
    MCBBrowserCore* GetActiveBrowser() const;
    std::optional<size_t> GetActiveIndex() const noexcept { return mActiveIndex; }
    void SetActiveBrowser(size_t inIndex);
    void SetActiveBrowserByName(const std::string& inName);
    // The "selected-item" value: the first browser holding the item becomes active.
    void OnSelectedItem(const std::string& inPath);
    void SetDefaultBrowser(std::string inName) { mDefaultBrowser = std::move(inName); }

    void OnBrowserSignal(MCBBrowserCore& inBrowser, const std::string& inName, const std::string& inText) override;
    void OnRootMouseDown(MCBBrowserCore& inBrowser) override;
    void OnCloseRequested(MCBBrowserCore& inBrowser) override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    // A new "selected-item" makes active the first browser that holds it.
    void UpdateFromParam(uint32_t inParamId) override;
    // Its browsers are its direct children that are browsers, in child order.
    void InitAfterBuild() override;
    // Shows itself, opens the active browser and closes the others.
    void Show() override;
    // Laid out again while showing (the editor resized under it), it closes.
    void LayoutChildren() override;

    bool RegisterSignalImpl(const std::string& inName) override;
    bool RegisterSlotImpl(const std::string& inName) override;

private:
    // The active browser's item signals, sent again under the same names.
    static const SignalTable::Entries kItemSignals;
    std::unique_ptr<TextSignal> mItemNameChanged;
    std::unique_ptr<TextSignal> mParentItemNameChanged;
    std::unique_ptr<TextSignal> mFirstColumnItemNameChanged;
    std::unique_ptr<TextSignal> mItemPathChanged;
    std::unique_ptr<boost::signals2::signal<void(int)>> mActiveBrowserChanged;
    std::vector<MCBBrowserCore*> mBrowsers;
    std::string mDefaultBrowser;
    std::optional<size_t> mActiveIndex;
};

} // namespace Velmora::JuceVelmoraLib
