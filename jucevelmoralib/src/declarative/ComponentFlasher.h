#pragma once

// Draws attention to components by flashing one colour attribute of each toward a flash colour:
// fade-in, hold and fade-out phases counted in timer ticks. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <juce_events/juce_events.h>
#include <rapidxml/rapidxml.hpp>

#include <map>
#include <memory>
#include <string>

namespace Velmora::DeclarativeUI {

class ComponentFlasherAttributes
{
public:
    uint32_t mFlashColour = 0xFFFFFFFFu;
    float mFlashAlpha = 1.0f;
    uint32_t mFadeInSteps = 0;
    uint32_t mHoldSteps = 0;
    uint32_t mFadeOutSteps = 20;
    int mRefreshRate = 20;
    uint32_t mStep = 0;
    int mPhase = 0;
    bool mRefreshComponentColourOnFlash = true;
};

class ComponentFlasher : public ISmartComponentListener,
                         public Slots,
                         public juce::Timer,
                         public ComponentFlasherAttributes
{
public:
    struct FlashEntry
    {
        std::string mAttributeName;
        juce::Colour mFlashColour;
        float mFlashAlpha = 1.0f;
        juce::Colour mBaseColour;
        juce::Colour mCurrentColour;
        bool mActive = false;
    };

    static std::unique_ptr<ComponentFlasher> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                    SShared& ioShared);
    ComponentFlasher(const std::string& inName, const ComponentFlasherAttributes& inAttributes);
    ~ComponentFlasher() override;

    // Transparent white: the entry takes the flasher's own colour and alpha.
    void AddComponent(SmartComponent* inComponent, const std::string& inAttributeName, uint32_t inColour);
    void FlashComponents();
    void FlashComponent(SmartComponent* inComponent);
    void FinishFlash();

    void onSmartComponentDeleted(SmartComponent* inComponent) override;
    void timerCallback() override;

    const std::map<SmartComponent*, FlashEntry>& GetEntries() const noexcept { return mEntries; }

private:
    // Slots.
    void FinishFlashSlot();
    void FlashComponentsSlot();
    void FlashComponentsInt(int);

    static const SlotRow<ComponentFlasher> kSlots[];

    void StartFirstPhase();
    void RestoreActiveEntries();
    void StartEntry(SmartComponent* inComponent, FlashEntry& ioEntry, bool inRereadBase);
    juce::Colour Blend(const FlashEntry& inEntry) const;

    std::map<SmartComponent*, FlashEntry> mEntries;
};

} // namespace Velmora::DeclarativeUI
