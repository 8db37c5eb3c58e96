#pragma once

// An equaliser display made of a chain of bands (low shelf, high shelf, peak), each bound to its
// own parameters, drawn as the combined response over a logarithmic axis with one point per band.
// Dragging, the wheel and a double click edit the band's parameters. Message thread only.

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/widgets/curves/DraggablePoint.h"

#include "basictools/mapping/PotardMappingVariant.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class Band : public DeclarativeUI::IViewControlled
{
public:
    class Owner
    {
    public:
        virtual void BandChanged(Band& ioBand, size_t inIndex) = 0;

    protected:
        ~Owner() = default;
    };

    enum Role : size_t
    {
        kFreq,
        kGain,
        kQ,
        kActive,
        kFreqControl,
        kRoles
    };

    struct DefaultMappings
    {
        bool mFrequency = false;
        bool mGain = false;
        bool mQ = false;
    };

    // Throws on more than five parameters and on a band without "Freq" or "Gain".
    Band(DeclarativeUI::IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inParamIds,
         const std::vector<std::string>& inTitles, int inType, size_t inIndex, Owner* inOwner,
         DefaultMappings inDefaults);

    void OnParamChanged(uint32_t inParamId) override { OnParamValueChanged(static_cast<int>(inParamId)); }
    virtual void OnParamValueChanged(int inParamId);
    void ComputeResponse(bool inNotify);
    void SetFrequencyAndGain(float inFrequency, float inGain);
    void OffsetQ(float inDelta);
    void SetFrequencies(const std::vector<float>& inFrequencies) { mFrequencies = inFrequencies; }

    int GetType() const noexcept { return mType; }
    size_t GetIndex() const noexcept { return mIndex; }
    float GetFrequency() const noexcept { return mFrequency; }
    float GetGain() const noexcept { return mGain; }
    float GetQ() const noexcept { return mQ; }
    bool IsActive() const noexcept { return mActive; }
    int GetRoleId(Role inRole) const noexcept { return mParamIds[inRole]; }
    const std::vector<float>& GetResponse() const noexcept { return mResponse; }

private:
    Owner* mOwner;
    int mType;
    size_t mIndex;
    float mFrequencyMin = 0.0f;
    float mFrequencyMax = 1.0f;
    MappingTools::PotardMappingVariant mFrequencyMapping;
    float mFrequency = 1.0f;
    float mGainMin = 0.0f;
    float mGainMax = 1.0f;
    MappingTools::PotardMappingVariant mGainMapping;
    // 0 dB until the gain parameter first notifies.
    float mGain = 0.0f;
    MappingTools::PotardMappingVariant mQMapping;
    float mQ = 0.7f;
    bool mActive = true;
    std::array<int, kRoles> mParamIds{-1, -1, -1, -1, -1};
    std::vector<float> mFrequencies;
    std::vector<float> mResponse;
};

class MultiBandEQ : public DeclarativeUI::SmartComponent,
                    public DeclarativeUI::IViewControlledWithParamList,
                    public DraggablePoint::Owner,
                    public Band::Owner
{
public:
    using XmlNode = rapidxml::xml_node<>;

    static std::unique_ptr<MultiBandEQ> Create(const XmlNode& inNode, const std::string& inName,
                                               DeclarativeUI::SShared& ioShared);

    MultiBandEQ(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                DeclarativeUI::ParamAttributesWithExpectedNames inParams);
    ~MultiBandEQ() override;

    void InitAfterBuild() override {}
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    void UpdateFromParam(uint32_t inParamId) override { OnParamValueChanged(static_cast<int>(inParamId)); }
    virtual void OnParamValueChanged(int inParamId);
    void PointDragged(DraggablePoint& ioPoint, int inIndex, juce::Point<int> inPosition,
                      const juce::MouseEvent& inEvent) override;
    void PointPressed(DraggablePoint& ioPoint, int inIndex, juce::Point<int> inPosition,
                      const juce::MouseEvent& inEvent) override;
    void PointDoubleClicked(DraggablePoint& ioPoint, int inIndex, const juce::MouseEvent& inEvent) override;
    void PointWheelMoved(DraggablePoint& ioPoint, int inIndex, const juce::MouseEvent& inEvent,
                         const juce::MouseWheelDetails& inWheel) override;
    void BandChanged(Band& ioBand, size_t inIndex) override;

    void UpdateCurve();
    void PlacePoint(size_t inIndex);

    size_t GetNumBands() const noexcept { return mBands.size(); }
    Band& GetBand(size_t inIndex) const { return *mBands[inIndex]; }
    DraggablePoint& GetPoint(size_t inIndex) const { return *mPoints[inIndex]; }
    const std::vector<float>& GetFrequencies() const noexcept { return mFrequencies; }
    const std::vector<float>& GetCurve() const noexcept { return mCurve; }
    const std::vector<size_t>& GetGridColumns() const noexcept { return mGridColumns; }
    const std::vector<size_t>& GetDecadeColumns() const noexcept { return mDecadeColumns; }
    juce::Colour GetGridColour() const noexcept { return mGridColour; }
    juce::Colour GetAlphaColour() const noexcept { return mAlphaColour; }

private:
    void MirrorEditedBand();
    uint32_t EditedBandId() const { return GetParamIdList()[0]; }
    uint32_t ScaleId() const { return GetParamIdList()[1]; }

    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
    float mLastQDragY = 0.0f;
    std::vector<std::unique_ptr<Band>> mBands;
    std::vector<float> mFrequencies;
    std::vector<float> mCurve;
    std::vector<size_t> mGridColumns;
    std::vector<size_t> mDecadeColumns;
    MappingTools::PotardMappingVariant mGainAxis;
    juce::Colour mGridColour{0xFF000000u};
    juce::Colour mAlphaColour{0x00FFFFFFu};
    float mLineThickness = 2.0f;
    float mPrettyAlphaAmount = 0.4f;
};

} // namespace Velmora::JuceVelmoraLib
