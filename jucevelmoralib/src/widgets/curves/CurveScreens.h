#pragma once

// Read-only screens: a room box whose size and fill follow two parameters, a soft-clipping curve
// whose drive follows one, and a ruler of graduations laid along a value mapping. Message thread
// only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include "basictools/mapping/PotardMappingVariant.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class ReverbScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static std::unique_ptr<ReverbScreen> CreateReverbScreen(const rapidxml::xml_node<>& inNode,
                                                            const std::string& inName,
                                                            DeclarativeUI::SShared& ioShared);

    ReverbScreen(const std::string& inName, juce::Colour inColour,
                 DeclarativeUI::IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inParamIds);

    void PaintBackground(juce::Graphics& ioGraphics) override;
    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(static_cast<int>(inParamId)); }
    virtual void UpdateFromParam(int inParamId);

    struct Box
    {
        juce::Rectangle<int> mFront;
        juce::Rectangle<int> mBack;
    };
    Box ComputeBox() const;
    // The fill's alpha for the fill value.
    uint8_t FillAlpha() const;

private:
    std::vector<uint32_t> mParamIds;
    float mSizeValue = 0.0f;
    float mFillValue = 0.0f;
    juce::Colour mColour;
};

class DistortionScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static std::unique_ptr<DistortionScreen> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                    DeclarativeUI::SShared& ioShared);

    DistortionScreen(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                     uint32_t inParamId);

    void PaintBackground(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(static_cast<int>(inParamId)); }
    virtual void UpdateFromParam(int inParamId);

    static float DriveOf(float inValue);
    float GetThickness() const noexcept { return mThickness; }

private:
    float mThickness = 3.0f;
    float mValue = 0.0f;
};

class GraduationComponent : public DeclarativeUI::SmartComponent
{
public:
    enum class Style : int32_t
    {
        BottomToTop = 0,
        TopToBottom = 1,
        LeftToRight = 2,
        RightToLeft = 3,
    };
    struct Graduation
    {
        float mPosition = 0.0f;
        float mValue = 0.0f;
    };

    static std::unique_ptr<GraduationComponent> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                       DeclarativeUI::SShared& ioShared);

    explicit GraduationComponent(const std::string& inName);

    void InitAfterBuild() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    void SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, DeclarativeUI::SShared& ioShared) override;

    void ComputeGraduations();
    void DrawTick(juce::Graphics& ioGraphics, float inPosition, float inValue, bool inIsMain);

    const std::vector<Graduation>& GetGraduations() const noexcept { return mGraduations; }
    const std::vector<float>& GetSubGraduations() const noexcept { return mSubGraduations; }
    float GetLineDistance() const noexcept { return mLineDistance; }

private:
    bool IsVertical() const noexcept { return mStyle == Style::BottomToTop || mStyle == Style::TopToBottom; }
    float ValueAt(float inPosition) const;
    float NormOf(float inValue) const;

    int mPadding = 0;
    MappingTools::PotardMappingVariant mMapping;
    float mStep = 0.1f;
    float mSubStep = 0.05f;
    bool mHasSubStep = true;
    Style mStyle = Style::BottomToTop;
    float mFactor = 1.0f;
    int mMinDistance = 15;
    int mSubMinDistance = 5;
    bool mDrawText = true;
    float mLineWidth = 8.0f;
    float mSubLineWidth = 6.0f;
    float mLineDistance = 4.0f;
    juce::Colour mColour{0x00000000u};
    bool mHasColour = false;
    std::vector<Graduation> mGraduations;
    std::vector<float> mSubGraduations;
};

} // namespace Velmora::JuceVelmoraLib
