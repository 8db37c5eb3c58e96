#pragma once

// A row of copy icons as a two-click copy and paste: the first click picks the source, the
// second the destination. The selector records the choice in parameters, announces "TrigCopy"
// and "TrigPaste", and wraps the paste in an undo transaction that "PasteDone" closes.
// Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <boost/signals2/signal.hpp>
#include <juce_events/juce_events.h>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class IPresetManager;

// One numbered icon of a copy selector: a text glyph over a filled circle coloured by the status of
// its item (slot "UpdateStatus", fed by the partial selector's "PartialSelect_ItemStatus"; icon k
// follows item k - 1). It may show itself only while a copy is pending, pulses when a copy starts,
// and offers copy, paste or "Cancel Copy/Paste" as its tooltip.
class CopyIcon : public DeclarativeUI::SmartComponent, private juce::Timer
{
public:
    static constexpr int kPulseIntervalMs = 20;
    static constexpr float kPulseStep = 0.04f;
    static constexpr int32_t kPulseCycles = 3;
    static constexpr float kDarkening = 1.0f / 1.3f;

    struct Colours
    {
        juce::Colour mDefaultText;
        juce::Colour mSelectedText;
        juce::Colour mActiveText;
        juce::Colour mDefaultCircle;
        // Both from "active-circle-color", darkened.
        juce::Colour mSelectedCircle;
        juce::Colour mActiveCircle;
    };

    static std::unique_ptr<CopyIcon> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                            DeclarativeUI::SShared& ioShared);
    CopyIcon(const std::string& inName, uint64_t inIndex, bool inHover, bool inShowOnCopy);
    ~CopyIcon() override;

    // The copy selector's calls: 1 while a paste is pending, 0 otherwise.
    void SetCopyMode(int32_t inMode);
    void SetPasteMode(bool inPaste) { SetCopyMode(inPaste ? 1 : 0); }
    void StartFlash();
    void UpdateStatus(int inItem, int inStatus);
    // Stored only when both are non-empty; the copy one becomes the tooltip.
    void SetTooltips(const std::string& inCopy, const std::string& inPaste);
    void SetColours(const Colours& inColours) { mColours = inColours; }
    // "active-circle-color" darkened for the selected and active circles.
    static juce::Colour DarkerCircle(juce::Colour inColour);

    bool IsPulsing() const noexcept { return mPulsing; }
    int32_t GetCopyMode() const noexcept { return mCopyMode; }
    int32_t GetStatus() const noexcept { return mStatus; }
    uint64_t GetIndex() const noexcept { return mIndex; }
    juce::Colour GetCircleColour() const { return GetBackground().GetColour(); }
    juce::Colour GetGlyphColour() const { return GetTextColour(); }
    // One tick of the pulse (the timer's callback).
    void AdvancePulse();

    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;

    bool mPlainStyle = false;

private:
    void timerCallback() override { AdvancePulse(); }
    std::pair<juce::Colour, juce::Colour> ColoursOf(int32_t inStatus) const;
    void Apply(juce::Colour inText, juce::Colour inCircle);
    void SetTooltipText(const std::string& inText);

    uint64_t mIndex;
    bool mPulsing = false;
    int32_t mPulseCycles = 0;
    int32_t mPulseTicks = 0;
    int32_t mStatus = 0;
    int32_t mCopyMode = 0;
    bool mHover;
    bool mShowOnCopy;
    Colours mColours;
    juce::Colour mCurrentCircle{0x00000000u};
    juce::Colour mCurrentText{0x00000000u};
    std::string mCopyTooltip;
    std::string mPasteTooltip;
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
