#pragma once

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {

class SShared;

// A fixed number of effect slots, each choosing its effect type through a discrete parameter and
// showing that type's panel (children named "Effect...<slot digit>", one per type in child order).
// A type sits in one slot only: choosing a type another slot holds swaps the two choices. The
// optional "Start Loading Stomps" and "Stop Loading Stomps" parameters bracket a preset load; at
// its end every empty slot gets the lowest unused type and unused types' controls are reset.
// Message thread only.
class Stomps : public SmartComponent, public IViewControlled
{
public:
    Stomps(const std::string& inName, IParameterControllerGenerator* inGenerator,
           const std::vector<uint32_t>& inParamIds, int inNbEffects, int inEmptyIndex);

    // The builder's creator for "stomps".
    static std::unique_ptr<Stomps> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                          SShared& ioShared);

    // Children built: the panels are sorted into their slots.
    void InitAfterBuild() override;
    void LayoutChildren() override;
    void OnParamChanged(uint32_t inParamId) override;

    std::vector<std::vector<SmartComponent*>> mSlotPanels;
    int mNbEffects = 0;
    std::vector<uint32_t> mSlotParamIds;
    std::map<uint32_t, float> mLastValues;
    bool mInitialised = false;
    bool mLoading = false;
    uint32_t mStartLoadingParamId = kNoParamId;
    uint32_t mStopLoadingParamId = kNoParamId;
    int mEmptyIndex = -1;

private:
    IParameterController* ControllerOf(uint32_t inParamId);
    int IndexOf(uint32_t inParamId);
    bool IsIndexUsed(int inIndex);
    void SetSlotValue(uint32_t inParamId, float inValue);
    // Every parameter-bound child of the first slot's panel of a type back to its defaults.
    void ResetControlsOf(int inType);
    void EndOfLoad();
    void RefreshPanels();
};

// Records the two slots a drawn stomp cable joins; nothing reads them.
class StompCable : public SmartComponent
{
public:
    StompCable(const std::string& inName, int inFromSlot, int inToSlot);
    // The builder's creator for "stomp-cable".
    static std::unique_ptr<StompCable> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                              SShared& ioShared);

    int mFromSlot = 0;
    int mToSlot = 0;
};

} // namespace Velmora::DeclarativeUI
