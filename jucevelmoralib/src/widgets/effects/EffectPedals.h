#pragma once

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {

class SShared;

// A row of effect slots drawn as pedals joined by cable pictures. Parameters: the processor, the
// pedal picture, then one effect type per slot (item 0: empty). Position 0 is the processor input,
// slot i is position i + 1; the cables run through the active positions: an input cable into the
// first, a link between consecutive ones, an output (direct when the processor is off) out of the
// last. A type sits in one slot only. Message thread only.
class EffectPedals : public SmartComponent, public IViewControlled
{
public:
    struct Pictures
    {
        std::string mInCableImage;
        std::vector<std::string> mOutCableImages;
        std::vector<std::string> mDirectOutCableImages;
        std::vector<std::string> mLinkCableImages;
        std::string mNoStompCableImage;
        std::string mNoStompDirectCableImage;
    };

    EffectPedals(const std::string& inName, IParameterControllerGenerator* inGenerator,
                 const std::vector<uint32_t>& inParamIds, float inSlotWidth, Pictures inPictures);

    // The builder's creator for "effect-pedals".
    static std::unique_ptr<EffectPedals> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                SShared& ioShared);

    // Children built: pictures sorted, cables made.
    void InitAfterBuild() override;
    void LayoutChildren() override;
    void OnParamChanged(uint32_t inParamId) override;

    std::vector<SmartComponent*> mPedals;
    std::vector<SmartComponent*> mEffects;
    float mSlotWidth = 0.0f;
    int mNbPositions = 0;
    std::vector<int> mActivePositions;
    Pictures mPictures;
    std::vector<SmartComponent*> mInCables;
    std::vector<SmartComponent*> mOutCables;
    std::vector<SmartComponent*> mDirectOutCables;
    std::vector<std::vector<SmartComponent*>> mLinkCables;
    SmartComponent* mNoStompCable = nullptr;
    SmartComponent* mNoStompDirectCable = nullptr;
    uint32_t mProcessorParamId = kNoParamId;
    uint32_t mPedalParamId = kNoParamId;
    std::vector<uint32_t> mSlotParamIds;

private:
    int IndexOf(uint32_t inParamId);
    std::vector<SmartComponent*> AllCables() const;
    // A cable child with its picture, sized to it (plus a margin); null bounds without a picture.
    SmartComponent* MakeCable(const std::string& inName, const std::string& inPicture, const char* inWhat,
                              juce::Point<int> inPosition, juce::Point<int> inExtra, bool inBehind, bool inShown);
    void Refresh();
    bool mBuilt = false;
};

} // namespace Velmora::DeclarativeUI
