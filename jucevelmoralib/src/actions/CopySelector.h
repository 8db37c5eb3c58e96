#pragma once

// A row of copy icons as a two-click copy and paste: the first click picks the source, the
// second the destination. The selector records the choice in parameters, announces "TrigCopy"
// and "TrigPaste", and wraps the paste in an undo transaction that "PasteDone" closes.
// Message thread only.

#include "jucevelmoralib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelmoralib/src/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>
#include <boost/signals2/signal.hpp>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class IPresetManager;

// One numbered icon of a copy selector. Its slot "SetState" (0 to 3) sets the display state;
// state 3 keeps it shown and offers to cancel the copy.
class CopyIcon : public DeclarativeUI::SmartComponent, private juce::Timer
{
public:
    static constexpr int kFlashIntervalMs = 20;
    static constexpr float kFlashStep = 0.04f;
    static constexpr float kFlashCycles = 3.0f;

    static std::unique_ptr<CopyIcon> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                            DeclarativeUI::SShared& ioShared);
    CopyIcon(const std::string& inName, uint64_t inIndex, bool inHidesItself, std::string inCopyTooltip,
             std::string inPasteTooltip);
    ~CopyIcon() override;

    void SetPasteMode(bool inPaste);
    void StartFlash();
    void SetState(int32_t inState);
    bool IsFlashing() const noexcept { return mFlashing; }
    bool IsPasteMode() const noexcept { return mPasteMode; }
    float GetFlashPhase() const noexcept { return mFlashPhase; }
    // What the icon offers now: the copy or paste text, or "Cancel Copy/Paste".
    const std::string& GetTooltipText() const noexcept { return mTooltip; }
    // One tick of the flash (the timer's callback).
    void AdvanceFlash();

    void paint(juce::Graphics& ioGraphics) override;

    uint64_t mIndex;
    int32_t mState = 0;

private:
    void timerCallback() override { AdvanceFlash(); }
    void HideIfIdle();
    void SetTooltipText(const std::string& inText) { mTooltip = inText; }

    bool mHidesItself;
    bool mPasteMode = false;
    bool mFlashing = false;
    float mFlashPhase = 0.0f;
    std::string mCopyTooltip;
    std::string mPasteTooltip;
    std::string mTooltip;
};

class CopySelector : public DeclarativeUI::ISmartComponentListener,
                     public DeclarativeUI::IViewControlled,
                     public DeclarativeUI::Signals,
                     public DeclarativeUI::Slots
{
public:
    static std::unique_ptr<CopySelector> Create(const rapidxml::xml_node<>& inNode, const std::string& inTitle,
                                                IPresetManager& ioPresetManager, DeclarativeUI::SShared& ioShared);
    CopySelector(const std::string& inTitle, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                 std::vector<uint32_t> inParamIds, uint64_t inNbComponents, bool inShowOnCopy,
                 IPresetManager* ioPresetManager);
    ~CopySelector() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;
    void OnParamChanged(uint32_t inParamId) override;

    void AddIcon(CopyIcon& ioIcon);
    void SelectIndex(uint64_t inIndex);
    void RefreshIconTexts();
    void Click(CopyIcon& ioIcon);
    void PasteDone();

    int32_t GetState() const noexcept { return mState; }
    uint64_t GetCurrentIndex() const noexcept { return mCurrentIndex; }

    std::string mCopyText;
    std::string mCopiedText;
    std::string mPasteText;
    std::string mTransactionName;
    bool mResetToFirstIndex = true;

private:
    bool StatusBit(uint64_t inPosition) const { return inPosition < mStatusBits.size() && mStatusBits[inPosition]; }

    std::vector<uint32_t> mParamIds;
    uint64_t mCurrentIndex = 0;
    int32_t mState = 0;
    std::vector<CopyIcon*> mIcons;
    uint64_t mNbComponents;
    std::vector<bool> mStatusBits;
    bool mTransactionOpened = false;
    bool mShowOnCopy;
    IPresetManager* mPresetManager;
    boost::signals2::signal<void()> mTrigCopy;
    boost::signals2::signal<void()> mTrigPaste;
};

} // namespace Velmora::JuceVelmoraLib
