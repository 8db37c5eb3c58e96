#pragma once

#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/tools/Tutorials/TutorialModel.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}
namespace Velmora::JuceVelmoraLib {
class ZoomableComponent;
}

namespace Velmora::Tutorials {

// The tutorial editor's drawing tool over the main view: draw zones, move them, drag their edges, label
// them 1 to 9 or delete them (right-click menu, through the GUI's menu seam). Zones are kept in view
// pixels (mScaledRect) and design units (mRect); y counts in the scrolled content.
//
// Threads: the OpenGL pass draws a snapshot that the message thread publishes under a mutex.
class TutoZoneSelection : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr std::string_view kTag = "tuto_zones_selection";

    enum DragMode : int
    {
        NoDrag = 0,
        Move = 1,
        RightEdge = 2,
        BottomEdge = 3,
        TopEdge = 4,
        LeftEdge = 5,
    };

    TutoZoneSelection(const std::string& inName);
    ~TutoZoneSelection() override;

    static std::unique_ptr<TutoZoneSelection> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                     DeclarativeUI::SShared& ioShared);

    void SetViewport(JuceVelmoraLib::ZoomableComponent* inViewport);
    const std::vector<TutoZone>& GetZones() const noexcept { return mZones; }
    // The step controller puts a step's zones in and reads them back.
    void SetZones(std::vector<TutoZone> inZones);
    DragMode GetDragMode() const noexcept { return mDragMode; }
    // The region of the zone under the point, tried in the press order; NoDrag when none.
    DragMode RegionAt(const TutoZone& inZone, juce::Point<int> inPoint, bool inPressOrder) const;
    int ScrollOffset() const;

    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void RenderOpenGLWithinParentContext() override;
    bool HasOpenGLContent() const override { return true; }

    // The zone menu's results: 1 Delete, 2 None, 3..11 the ids 1..9.
    void ApplyMenuResult(size_t inZone, int inResult);

private:
    struct RenderSnapshot
    {
        int mWidth = 0;
        int mHeight = 0;
        std::vector<juce::Rectangle<int>> mDimRects;
        std::vector<juce::Rectangle<int>> mZones;
    };

    // False when no zone's move region holds the point.
    bool ShowZoneMenu(size_t inFrom, juce::Point<int> inPoint);
    void Redraw();

    JuceVelmoraLib::ZoomableComponent* mViewport = nullptr;
    std::optional<juce::Point<int>> mStartPoint;
    juce::Point<int> mLastDragOffset;
    std::vector<TutoZone> mZones;
    // By index: the zones can change while a menu is open.
    std::optional<size_t> mSelectedZone;
    DragMode mDragMode = NoDrag;
    std::mutex mRenderMutex;
    RenderSnapshot mRenderSnapshot;
};

} // namespace Velmora::Tutorials
