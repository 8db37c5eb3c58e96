#pragma once

// The five-band parametric equaliser editor: a low shelf, three peaks and a high shelf, each bound
// to its parameters, drawn as the combined response over a logarithmic axis with one point per
// band. The filters only draw the curve. Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/widgets/curves/DraggablePoint.h"
#include "jucevelmoralib/src/widgets/curves/ParamEQModel.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class ParamEQ : public DeclarativeUI::SmartComponent,
                public DeclarativeUI::IViewControlled,
                public DraggablePoint::Owner,
                public ParamEQModel
{
public:
    using XmlNode = rapidxml::xml_node<>;
    using Attributes = ParamEQAttributes;
    static constexpr int kBands = 5;
    static constexpr size_t kRequiredParams = ParamCount(kBands);

    // Throws on fewer than 18 parameters, "freq-lines" below 1 and a missing "pin-image".
    static std::unique_ptr<ParamEQ> CreateParamEQ(const XmlNode& inNode, const std::string& inName,
                                                  DeclarativeUI::SShared& ioShared);

    ParamEQ(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
            const std::vector<uint32_t>& inParamIds, const Attributes& inAttributes);
    ~ParamEQ() override;

    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(static_cast<int>(inParamId)); }
    virtual void UpdateFromParam(int inParamId);
    void PointDragged(DraggablePoint& ioPoint, int inBand, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void PointPressed(DraggablePoint& ioPoint, int inBand, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void PointDoubleClicked(DraggablePoint& ioPoint, int inBand, const juce::MouseEvent& inEvent) override;
    virtual void SelectBand(int inBand);

    void InitAfterBuild() override;
    void LayoutChildren() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;

    // Grid labels as painted: text and box.
    struct Label
    {
        std::string mText;
        juce::Rectangle<int> mBox;
    };
    std::vector<Label> GridLabels() const;
    std::vector<int> GridLineXs() const;
    std::vector<int> DbLineYs() const;

    DraggablePoint& GetPoint(int inBand) const { return *mPoints[static_cast<size_t>(inBand)]; }
    int GetSelectedBand() const noexcept { return mSelectedBand; }
    juce::Colour GetGridColour() const noexcept { return mGridColour; }

private:
    void PlacePoint(int inBand);
    juce::Font LabelFont() const;

    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
    Attributes mAttributes;
    juce::Colour mGridColour;
    uint32_t mSelectionParamId = kNoParamId;
    int mSelectedBand = 0;
    float mQAtPress = 0.0f;
};

} // namespace Velmora::JuceVelmoraLib
