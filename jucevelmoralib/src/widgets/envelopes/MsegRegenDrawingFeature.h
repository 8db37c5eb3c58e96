#pragma once

// Three gestures over a multi-segment editor: random regeneration of the levels (a switch takes a
// random target per point, an amount blends between the levels at switch-on and the targets),
// drawing cell by cell on the grid (a step or a ramp at the mouse height), and range erase with a
// right-button drag. A cache of point centres follows the editor through its envelope listener.
// Message thread only.

#include "jucevelmoralib/src/widgets/curves/BasicMultiPointEnvelopEditor.h"
#include "jucevelmoralib/src/widgets/envelopes/LoopableMultipointEnvelopEditor.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

template <class T> class MsegRegenDrawingFeature : public T, public IMultiPointEnvelopeEditor::EnvelopeListener
{
public:
    enum DrawingTool
    {
        kNoTool = 0,
        kStep = 1,
        kRisingRamp = 2,
        kFallingRamp = 3
    };

    // The tags "regen-drawing_multisegment" and "regen-drawing_loopablemultisegment".
    static std::unique_ptr<MsegRegenDrawingFeature> Create(const rapidxml::xml_node<>& inNode,
                                                           const std::string& inName, DeclarativeUI::SShared& ioShared);

    MsegRegenDrawingFeature(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                            const std::vector<uint32_t>& inParamIds);
    ~MsegRegenDrawingFeature() override;

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void InitAfterBuild() override;
    void PaintSelectionOverlay(juce::Graphics& ioGraphics) override;
    void InitFromXML(const DeclarativeUI::SParameterAttribute& inParams, const rapidxml::xml_node<>& inNode,
                     DeclarativeUI::SShared& ioShared) override;
    void UpdateFromParam(uint32_t inParamId) override;

    void OnPointAdded(int inIndex) override;
    bool OnPointRemoving(int inIndex) override;
    void OnPointMoved(DraggablePoint* inPoint, int inIndex) override;

    const std::vector<juce::Point<int>>& GetPointCentres() const noexcept { return mPointCentres; }
    const std::vector<float>& GetRegenTargets() const noexcept { return mRegenTargetLevels; }
    bool IsRegenActive() const noexcept { return mRegenActive; }
    int GetDrawingTool() const noexcept { return mDrawingTool; }
    juce::Rectangle<int> GetSelection() const noexcept { return mSelection; }
    juce::Colour GetCursorColour() const noexcept { return mCursorColour; }
    const juce::Image& GetDrawCursorImage() const noexcept { return mDrawCursorImage; }
    const juce::Image& GetEraseCursorImage() const noexcept { return mEraseCursorImage; }
    // Where the glyphs' cursors point: their bottom-left corner.
    static constexpr int kCursorSize = 30;
    static constexpr juce::Point<int> kCursorHotSpot{0, kCursorSize - 1};

private:
    void DrawInCell(const juce::MouseEvent& inEvent);
    void RebuildCell(int inCell, int inX0, int inX1);
    // The envelope height at x on the cached segment starting at point i.
    float CachedSegmentValue(size_t inIndex, int inX) const;
    juce::Point<int> CentreOrNone(int inIndex) const;
    void ApplyRegenAmount(float inAmount);
    void TakeRegenTargets();
    juce::Image MakeCursorImage(juce::juce_wchar inGlyph) const;
    void ShowToolCursor();

    int mRegenOnIndex = -1;
    bool mRegenActive = false;
    int mRegenAmountIndex = -1;
    float mLastRegenAmount = 0.0f;
    std::vector<float> mRegenBaseLevels;
    std::vector<float> mRegenTargetLevels;
    std::mt19937 mRandomEngine{5489u};
    int mDrawingToolIndex = -1;
    int mDrawingTool = kNoTool;
    std::vector<juce::Point<int>> mPointCentres;
    int mLastDrawnCell = -1;
    std::vector<int> mCellPoints;
    juce::Rectangle<int> mSelection;
    juce::MouseCursor mDrawCursor;
    juce::MouseCursor mEraseCursor;
    juce::Image mDrawCursorImage;
    juce::Image mEraseCursorImage;
    juce::Colour mCursorColour{0xFFFFFFFFu};
};

using RegenDrawingMultiSegment = MsegRegenDrawingFeature<BasicMultiPointEnvelopEditor>;
using RegenDrawingLoopableMultiSegment = MsegRegenDrawingFeature<LoopableMultipointEnvelopEditor>;

extern template class MsegRegenDrawingFeature<BasicMultiPointEnvelopEditor>;
extern template class MsegRegenDrawingFeature<LoopableMultipointEnvelopEditor>;

} // namespace Velmora::JuceVelmoraLib
