#pragma once

// Corners that resize their parent with the mouse: "scalecornercomponent" rescales the editor at a
// fixed ratio and switches to the nearest predefined resolution on release;
// "resizablecornercomponent" resizes freely, in one direction or at a fixed ratio. Both stay in the
// parent's bottom-right corner and keep its height above the bottom of the lowest display.

#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/status/IWindowResizer.h"

#include <rapidxml/rapidxml.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
class UIBuilder;
} // namespace Velmora::DeclarativeUI

namespace Velmora::JuceVelmoraLib {

struct CornerSizeLimits
{
    static constexpr int kNoLimit = 0x3FFFFFFF;
    int mMinWidth = 0;
    int mMaxWidth = kNoLimit;
    int mMinHeight = 0;
    int mMaxHeight = kNoLimit;
    double mRatio = 0.0;

    // The request within the limits, at the ratio when there is one; inCurrent is the parent's size.
    juce::Rectangle<int> Apply(juce::Rectangle<int> inRequest, juce::Rectangle<int> inCurrent) const;
};

// Shared by both corners: placement, the parent's screen room, the listener part.
class CornerBase : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    explicit CornerBase(const std::string& inName);
    ~CornerBase() override;

    void PlaceInCorner();
    void onSmartComponentResized(DeclarativeUI::SmartComponent* inComponent) override;
    void InitAfterBuild() override;
    // The largest bottom edge of the displays' user areas less the parent's screen y.
    int AvailableHeight() const;
    const CornerSizeLimits& GetLimits() const noexcept { return mLimits; }
    // The room below the parent; tests give a fixed one.
    using ScreenBottom = std::function<int()>;
    static void SetScreenBottom(ScreenBottom inBottom);

protected:
    DeclarativeUI::SmartComponent* ParentSmart() const;
    void ApplySizeLimits(juce::Rectangle<int> inRequest);
    CornerSizeLimits mLimits;
    float mReferenceWidth = 0.0f;

private:
    DeclarativeUI::SmartComponent* mListenedParent = nullptr;
};

class ScaleCornerComponent : public CornerBase
{
public:
    explicit ScaleCornerComponent(const std::string& inName);

    static std::unique_ptr<ScaleCornerComponent> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                        DeclarativeUI::SShared& ioShared,
                                                        DeclarativeUI::UIBuilder* inBuilder);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;

    // The resolution index nearest to the parent's width (over the reference and the resizers on).
    int NearestResolution() const;
    // Resolution widths and the switch (the builder's, or a test's).
    std::vector<int> mResolutionWidths;
    std::function<void(int)> mSwitchResolution;
    float mMinScale = 0.25f;
    std::vector<std::string> mResizerNames;
    std::vector<IWindowResizer*> mResizers;

private:
    juce::Rectangle<float> mDragStartBounds;
};

class ResizableCornerComponent : public CornerBase
{
public:
    explicit ResizableCornerComponent(const std::string& inName);

    static std::unique_ptr<ResizableCornerComponent> Create(const rapidxml::xml_node<>& inNode,
                                                            const std::string& inName,
                                                            DeclarativeUI::SShared& ioShared);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;

    std::string mAttachedComponentName;
    bool mKeepRatio = false;
    bool mFixedWidth = false;
    bool mFixedHeight = false;
    int mMinWidth = 0;
    int mMinHeight = 0;
    int mMaxHeight = CornerSizeLimits::kNoLimit;

private:
    juce::Rectangle<int> mDragStartBounds;
};

} // namespace Velmora::JuceVelmoraLib
