#pragma once

// An organ voice's row of parameters as vertical sliders cut from an image strip: dragging across
// the row draws the shape, each event setting the slider nearest to the pointer from its height.
// Sliders lean right by up to 1.5 % as their value falls; the nearest-slider search leans alike.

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
}

namespace Velmora::JuceVelmoraLib {

class VisoldeWaveDrawer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    using XmlNode = rapidxml::xml_node<>;

    static std::unique_ptr<VisoldeWaveDrawer> Create(const XmlNode& inNode, const std::string& inName,
                                                     DeclarativeUI::SShared& ioShared);
    VisoldeWaveDrawer(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                      const std::vector<uint32_t>& inParamIds, int32_t inSliderCount, std::string inImage);

    void InitAfterBuild() override;
    void LayoutChildren() override;
    void OnParamChanged(uint32_t inParamId) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;

    // The index (into the slider list) of the slider nearest to a point of the drawer.
    size_t FindNearestSlider(float inX, float inY) const;
    // 1 at the top edge and above, 0 at the bottom edge and below.
    float ValueAt(float inY) const;

    bool IsPreview() const noexcept { return mPreviewMode; }
    size_t GetSliderCount() const noexcept { return static_cast<size_t>(mSliderCount); }
    DeclarativeUI::SmartComponent* GetSlider(size_t inIndex) const;
    int GetSliderBaseX(size_t inIndex) const;

private:
    void CreateSliders();
    void UpdateSliderPosition(uint32_t inId);
    size_t ChooseSlider(const juce::MouseEvent& inEvent);
    void SetFromPointer(size_t inIndex, float inY);
    bool Ready() const noexcept { return mChildrenLoaded && !mPreviewMode && mSliderCount > 0; }

    std::vector<uint32_t> mParamIds;
    int32_t mSliderCount;
    bool mChildrenLoaded = false;
    bool mPreviewMode;
    int mReferenceWidth = 0;
    std::string mImage;
    std::map<uint32_t, DeclarativeUI::SmartComponent*> mSliders;
    std::map<uint32_t, int> mSliderBaseX;
    int32_t mDraggedSlider = -1;
};

} // namespace Velmora::JuceVelmoraLib
