#pragma once

// The basic envelope editor with a sustain loop: two pins mark the loop's first and last point, a
// band is painted between them, and the loop's start and end live in two discrete parameters holding
// point indices. A third parameter switches between the loop and a single sustain point. Message
// thread only.

#include "jucevelmoralib/src/widgets/curves/BasicMultiPointEnvelopEditor.h"
#include "jucevelmoralib/src/widgets/waveform/LooperPin.h"

#include <memory>

namespace Velmora::JuceVelmoraLib {

// The loop pins' look and rules, shared by the editors with a loop.
class LooperPinAttributes
{
public:
    void ReadAttributes(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared);
    // The band between the pins, a height inHeight from inTop; only while both pins are visible.
    void PaintLoop(const juce::Component& inStart, const juce::Component& inEnd, juce::Graphics& ioGraphics,
                   int inHeight, int inTop) const;

    float mPinSize = 0.07f;
    juce::Colour mPinColour{0xFFFFFFFFu};
    juce::Colour mLoopColour{0xFFFF0000u};
    bool mSupportEmptyLoop = false;
    bool mLoopOnLastPoint = false;
    float mPinLineSize = 1.77f;
};

class LoopableMultipointEnvelopEditor : public BasicMultiPointEnvelopEditor,
                                        private LooperPin::Owner,
                                        public LooperPinAttributes
{
public:
    // The tag "loopablemultisegment".
    static std::unique_ptr<LoopableMultipointEnvelopEditor> Create(const rapidxml::xml_node<>& inNode,
                                                                   const std::string& inName,
                                                                   DeclarativeUI::SShared& ioShared);

    LoopableMultipointEnvelopEditor(const std::string& inName,
                                    DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                    const std::vector<uint32_t>& inParamIds);
    ~LoopableMultipointEnvelopEditor() override;

    void PinPressed(int32_t inKind) override;
    void PinReleased(int32_t inKind) override;
    void PinDragged(int32_t inKind, juce::Point<int> inPosition) override;
    virtual void LoopEndChanged();
    virtual void SetSustainPoint(int inIndex, bool inWriteParameter);

    void InitAfterBuild() override;
    void PaintSelectionOverlay(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    void InitFromXML(const DeclarativeUI::SParameterAttribute& inParams, const rapidxml::xml_node<>& inNode,
                     DeclarativeUI::SShared& ioShared) override;
    void UpdateFromParam(uint32_t inParamId) override;
    int InsertPoint(int inX, int inY, float inCurveBefore, float inCurveAfter, bool inCommit) override;
    void RemovePoint(int inIndex, bool inCommit) override;
    void SetNumPoints(int inCount) override;
    // The points made anew take the envelope's colour and, with the loop hidden, the sustain image.
    void RebuildPoints(bool inWriteLastPoint) override;
    void EmitPointMoved(int inIndex) override;
    void PointDoubleClicked(DraggablePoint& ioPoint, int inIndex, const juce::MouseEvent& inEvent) override;
    void SetStatus(int inStatus) override;

    void SetLoopShown(bool inShown);
    int GetLoopStart() const noexcept { return mLoopStart; }
    int GetLoopEnd() const noexcept { return mLoopEnd; }
    bool IsLoopShown() const noexcept { return mLoopShown; }
    LooperPin& GetStartPin() noexcept { return *mStartPin; }
    LooperPin& GetEndPin() noexcept { return *mEndPin; }

private:
    // The highest index the loop end may take.
    int LastLoopIndex() const;
    int PinSide() const;
    // C(i): the centre x of point i's component, -1 for a point not in use.
    int PointCentreX(int inIndex) const;
    int DiscreteIndexOf(uint32_t inParamId);
    void WriteLoopParam(uint32_t inParamId, int inIndex);
    void PlaceStartPin();
    void PlaceEndPin();
    void ShowPin(LooperPin& ioPin, bool inShown);
    void ColourUnsetPoints();

    std::unique_ptr<LooperPin> mStartPin;
    std::unique_ptr<LooperPin> mEndPin;
    int mDraggedPin = -1;
    uint32_t mLoopStartParamId = kNoParamId;
    uint32_t mSustainPointParamId = kNoParamId;
    uint32_t mDisplaySustPointParamId = kNoParamId;
    int mLoopStart = 0;
    int mLoopEnd = 1;
    bool mLoopShown = false;
};

} // namespace Velmora::JuceVelmoraLib
