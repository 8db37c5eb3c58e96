#pragma once

// The multi-segment envelope editor over parameters: every point coordinate, segment curve and
// randomness amount is one float parameter taken by position, and the roles (point count, edited
// point, playback, bipolar, grid, scale, first/last link, added/removed point) are found by name.
// Multi-parameter edits are one undo transaction. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/widgets/envelopes/IMultiPointEnvelopeEditor.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class BasicMultiPointEnvelopEditor : public IMultiPointEnvelopeEditor, public DeclarativeUI::IViewControlled
{
public:
    // The segments of an editor whose storage has no curves: invisible and inert.
    class NotBendableSegment : public IMultiPointEnvelopeEditor::BendableSegment
    {
    public:
        NotBendableSegment(const std::string& inName, IMultiPointEnvelopeEditor* inOwner, int inIndex);
        void mouseEnter(const juce::MouseEvent&) override {}
        void mouseExit(const juce::MouseEvent&) override {}
        void mouseDown(const juce::MouseEvent&) override {}
        void mouseDrag(const juce::MouseEvent&) override {}
        void mouseUp(const juce::MouseEvent&) override {}
        void mouseDoubleClick(const juce::MouseEvent&) override {}
        void PaintBackground(juce::Graphics&) override {}
    };

    // The list the macro panel binds by position before any XML: pairs, then the count.
    static constexpr size_t kMaxPoints = 32;
    static constexpr size_t kListSize = 2 * kMaxPoints + 1;

    // The tag "multisegment".
    static std::unique_ptr<BasicMultiPointEnvelopEditor> Create(const rapidxml::xml_node<>& inNode,
                                                                const std::string& inName,
                                                                DeclarativeUI::SShared& ioShared);

    BasicMultiPointEnvelopEditor(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator);
    BasicMultiPointEnvelopEditor(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                 const std::vector<uint32_t>& inParamIds);

    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(inParamId); }
    virtual void UpdateFromParam(uint32_t inParamId);
    // The value of a point's time or level parameter (0 for an unbound one).
    virtual float ReadTimeParamValue(uint32_t inParamId);
    virtual float ReadLevelParamValue(uint32_t inParamId);
    virtual void BuildParamPositionLists();
    virtual void SetStatus(int inStatus);
    virtual void EmitLastPointPosition();

    // Storage.
    int ReadNumPoints() override;
    float ReadPointTime(int inIndex) override;
    float ReadPointLevel(int inIndex) override;
    float ReadSegmentCurve(int inIndex) override;
    float ReadPointTimeRandomness(int inIndex) override;
    float ReadPointLevelRandomness(int inIndex) override;
    float PixelToTime(int inX, int inPreviousIndex) override;
    float PixelToLevel(int inY) override;
    int GetPointX(int inIndex) override;
    int GetPointY(int inIndex) override;
    void WritePoint(int inIndex) override;
    void WriteNumPoints() override;
    void WriteSegmentCurve(int inIndex) override;
    void WritePointRandomness(int inIndex) override;
    void WriteAddedPoint(int inIndex) override;
    void WriteRemovedPoint(int inIndex) override;
    void CommitPointAdded(int inIndex) override;
    void CommitPointRemoved(int inIndex) override;
    bool CanRemoveLastPoint() override;

    // Editing.
    void PointDoubleClicked(DraggablePoint& ioPoint, int inIndex, const juce::MouseEvent& inEvent) override;
    void MovePoint(int inX, int inY, int inIndex, bool inWrite, bool inRelative) override;
    void SetBipolar(bool inOn) override;
    void InitFromXML(const DeclarativeUI::SParameterAttribute& inParams, const rapidxml::xml_node<>& inNode,
                     DeclarativeUI::SShared& ioShared) override;
    void SelectPoint(int inIndex, bool inNotify) override;
    std::unique_ptr<BendableSegment> CreateSegment(const std::string& inName, int inIndex) override;
    int ClampPointX(int inIndex, int inX, bool inRelative) override;
    int ClampPointY(int inIndex, int inY) override;
    void UpdateCurveFromSegment(int inIndex) override;
    void UpdatePointPosition(int inIndex) override;
    void EmitPointMoved(int inIndex) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void paint(juce::Graphics& ioGraphics) override;

    void SetDisplayLevel(float inLevel);
    juce::Rectangle<float> GetFeedbackMarkerBounds() const;
    // A pixel along an axis of inLength with inCells cells, snapped when within the magnetism.
    int SnapToGrid(int inPixel, int inLength, int inCells) const;
    // The pixel in cells, rounded to a grid line within the magnetism.
    float SnappedCells(int inPixel, int inLength, int inCells) const;
    void SetGridSize(double inAmount);

    int GetStatus() const noexcept { return mStatus; }
    int GetGridSizeX() const noexcept { return mGridSizeX; }
    bool IsEditable() const noexcept { return mEditable; }
    float GetFillAlpha() const noexcept { return mFillAlpha; }
    const std::vector<int>& GetPointParamPositions() const noexcept { return mPointParamPositions; }
    const std::vector<int>& GetSegmentParamPositions() const noexcept { return mSegmentParamPositions; }
    const std::vector<int>& GetRandomParamPositions() const noexcept { return mRandomParamPositions; }
    int GetEditedXParamPos() const noexcept { return mEditedXParamPos; }

protected:
    // The controller at a list position; null for a position outside the list or an unbound one.
    DeclarativeUI::IParameterController* ControllerAt(int inPosition);
    DeclarativeUI::IParameterController* ControllerOf(uint32_t inParamId);
    int PositionOf(uint32_t inParamId) const;
    float ValueAt(int inPosition);
    // The identifier at a list position; none outside the list.
    uint32_t ParamIdAt(int inPosition) const;
    float ValueOf(uint32_t inParamId);
    void WriteAt(int inPosition, float inValue);
    void WriteIndexTo(DeclarativeUI::IParameterController* ioController, int inIndex);
    // The name of every listed parameter, in list order.
    std::vector<std::string> ParameterNames(const DeclarativeUI::SParameterAttribute& inParams);
    // Reads the roles from the parameter names.
    void DiscoverRoles(const std::vector<std::string>& inNames);
    void WriteEditedX();
    void WriteEditedY();
    void WriteEditedPoint();
    // Every segment handle placed again, indices taken modulo the segment count.
    void PlaceHandleModulo(int inIndex);
    void Commit(const std::string& inWhat, int inIndex, bool inAdded);
    void RepaintMarker(juce::Rectangle<float> inBefore);
    bool IsBusy(bool& outPresetBusy);
    void ApplyLevelToOtherEnd(int inIndex);

    DeclarativeUI::IParameterControllerGenerator* mGenerator = nullptr;
    float mMagnetism = 0.2f;
    std::vector<int> mPointParamPositions;
    std::vector<int> mSegmentParamPositions;
    std::vector<int> mRandomParamPositions;
    int mNumPointsParamPos = -1;
    int mEditedPointParamPos = -1;
    int mEditedXParamPos = -1;
    int mEditedYParamPos = -1;
    int mBipolarParamPos = -1;
    int mAddedPointParamPos = -1;
    int mRemovedPointParamPos = -1;
    int mLinkFirstLastParamPos = -1;
    bool mInvertLinkParam = false;
    int mSnapToGridParamPos = -1;
    int mScaleParamPos = -1;
    float mGridColourAlpha = 0.08f;
    float mSnapAlphaFactor = 2.5f;
    float mQuarterLineAlphaFactor = 2.8f;
    int mFeedbackPhaseParamPos = -1;
    int mPhasePositionParamPos = -1;
    uint64_t mFeedbackSegment = 0;
    float mFeedbackPosition = 0.0f;
    bool mLinkFirstLast = false;
    bool mZeroFirstLast = false;
    bool mSnapToGrid = false;
    int mGridSizeX = -1;
    int mGridSizeY = -1;
    bool mDisplayGrid = true;
    bool mZeroLastLevel = false;
    bool mUpdatingParamBlock = false;
    bool mDisplayFeedbackLine = false;
    std::string mSustainPointImage;
    int mEditorIndex = 1;
    int mStatus = 3;
    juce::Colour mActiveSegmentColour{0x00FFFFFFu};
    juce::Colour mDisplayColour{0x00FFFFFFu};
    juce::Colour mHighlightColour{0x00FFFFFFu};
    boost::signals2::signal<void(double)> mSendLastPtPosition;
    boost::signals2::signal<void(int)> mIsFirstPointSelected;
    boost::signals2::signal<void(int)> mIsLastPointSelected;

private:
    // Slots.
    void ShowRandom(int inOn);
    void LastPtPositionAsked();
    void Status(int inIndex, int inStatus);
    void SetGridSizeSlot(double inAmount, double);
    void ResetEditedPoint();
    void SetEditedPoint(int inIndex);
    void UpdatingParamBlock(int inOn);

    static const DeclarativeUI::SlotRow<BasicMultiPointEnvelopEditor> kSlots[];
};

} // namespace Velmora::JuceVelmoraLib
