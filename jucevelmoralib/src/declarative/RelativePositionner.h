#pragma once

// Keeps one component glued to a side of another (above, below, left or right, shifted by a
// fraction of its own size), choosing among alternative placements by the visibility of a third
// component. Message thread only.

#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {

class SShared;

class RelativePositionner : public ISmartComponentListener, public Slots, public IGuiLoadedListener
{
public:
    enum Direction : int32_t
    {
        kTop = 0,
        kBottom = 1,
        kLeft = 2,
        kRight = 3,
    };

    struct SRelativePositionnerInfo
    {
        SmartComponent* mReference = nullptr;
        int32_t mDirection = kTop;
        float mOffset = 0.0f;
        bool mAdaptSize = false;
        bool mAdaptVisibility = true;
        SmartComponent* mIfComponent = nullptr;
    };

    static std::unique_ptr<RelativePositionner> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                       SShared& ioShared);
    RelativePositionner(const std::string& inName, SmartComponent* inTarget, std::vector<SRelativePositionnerInfo> inConditions);
    ~RelativePositionner() override;

    // The first condition that applies places the target.
    void Reposition();

    void onSmartComponentResized(SmartComponent*) override { Reposition(); }
    void onSmartComponentUserEvent1(SmartComponent*) override { Reposition(); }
    void onSmartComponentMoved(SmartComponent*) override { Reposition(); }
    void onSmartComponentVisibilityChanged(SmartComponent*, bool) override { Reposition(); }
    void onSmartComponentDeleted(SmartComponent* inComponent) override;
    void onAllGUILoaded() override { Reposition(); }

    const std::vector<SRelativePositionnerInfo>& GetConditions() const noexcept { return mConditions; }
    bool IsStopped() const noexcept { return mStopped; }

private:
    bool Apply(const SRelativePositionnerInfo& inCondition);

    juce::Component::SafePointer<SmartComponent> mTarget;
    std::vector<SRelativePositionnerInfo> mConditions;
    bool mStopped = false;
    bool mRepositioning = false;
};

} // namespace Velmora::DeclarativeUI
