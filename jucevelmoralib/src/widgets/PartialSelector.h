#pragma once

// "partialselector": a row of numbered items, one per partial, over a list. It shows the active
// partial, the selected, hovered and disabled ones from parameters, lets the user pick partials,
// and blinks or flashes items on request. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/ComponentFlasher.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/widgets/status/SCList.h"

#include <boost/signals2/signal.hpp>
#include <juce_events/juce_events.h>
#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class PartialSelector : public SCList, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    enum Status : int
    {
        kNormal = 0,
        kSelected = 1,
        kHovered = 2,
        kActive = 3,
    };
    static constexpr int32_t kBlinkMs = 800;
    static constexpr int kBlinkPeriodMs = 200;
    static constexpr int32_t kBlinkActiveMs = 900;
    static constexpr int kBlinkActivePeriodMs = 300;

    struct Look
    {
        juce::Colour mDefault{0x00000000u};
        juce::Colour mHover{0x00000000u};
        juce::Colour mSelected{0x00000000u};
        juce::Colour mActive{0x00000000u};
        std::string mFolder;
        std::string mDefaultSuffix;
        std::string mSelectedSuffix;
        std::string mDisabledSuffix;
        std::string mActiveSuffix;
    };

    // Fewer than 1 + N parameter ids are refused.
    PartialSelector(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                    std::vector<uint32_t> inParamIds, bool inImageMode, bool inUsesAlphas, uint32_t inNbPartials);
    ~PartialSelector() override;
    static std::unique_ptr<PartialSelector> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                   DeclarativeUI::SShared& ioShared);

    void InitAfterBuild() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void OnParamChanged(uint32_t inParamId) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* inComponent,
                                    const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* inComponent,
                                   const juce::MouseEvent& inEvent) override;
    void timerCallback() override;

    void SetLastActive(int inItem);
    void UpdateItem(int inItem);
    void Blink(int inItem, int32_t inDurationMs, int inPeriodMs);

    Look mLook;
    bool mFlash = false;
    const std::vector<int32_t>& GetBlinkCounters() const noexcept { return mBlinkCounters; }
    DeclarativeUI::ComponentFlasher* GetFlasher() const noexcept { return mFlasher.get(); }
    bool IsAnyExclusive() const noexcept { return mAnyExclusive; }

private:
    // Slots.
    void SelectLastActive(const std::string&, int inItem);
    void UpdateItemStatus(int inItem, int);
    void SendAllStatus();
    void BlinkItem(int inItem);
    void BlinkActive();

    static const DeclarativeUI::SlotRow<PartialSelector> kSlots[];

    float Flag(int32_t inGroupStart, int inItem);
    int ActiveItem();
    void RecomputeExclusive();
    std::string ImagePath(int inItem, const std::string& inSuffix) const;

    std::vector<uint32_t> mParamIds;
    std::vector<int32_t> mBlinkCounters;
    std::unique_ptr<DeclarativeUI::ComponentFlasher> mFlasher;
    int32_t mDisableStart;
    int32_t mExclusiveStart;
    boost::signals2::signal<void(int, int)> mItemStatus;
    boost::signals2::signal<void(int)> mLastActiveSignal;
    bool mImageMode;
    bool mUsesAlphas;
    bool mAnyExclusive = false;
    int32_t mNbPartials;
    std::vector<juce::Colour> mStoredForeground;
    std::vector<juce::Colour> mStoredBackground;
};

} // namespace Velmora::JuceVelmoraLib
