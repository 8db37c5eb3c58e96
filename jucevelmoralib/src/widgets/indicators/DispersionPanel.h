#pragma once

// "dispersion_panel": per-voice values of several data parameters (one float per voice, -1..1), one
// shown at a time as chosen by the discrete "Dispersion_ParameterSelection". One bipolar slider per
// voice, optional voice LEDs, and reset, export and import buttons. Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/sliders/IUncontrolledSlider.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class Button;
class Combobox;
class DispersionPanel;
class Led;

class DispersionSlider : public DeclarativeUI::IUncontrolledSlider
{
public:
    DispersionSlider(const std::string& inName, DispersionPanel* inPanel);

    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    float GetValue() override { return mStored; }
    void SetValue(float inValue) override;

private:
    float mStored = 0.0f;
    DispersionPanel* mPanel;
};

class DispersionPanel : public DeclarativeUI::SmartComponent,
                        public DeclarativeUI::IViewControlled,
                        public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr std::string_view kSelectionName = "Dispersion_ParameterSelection";

    DispersionPanel(const std::string& inName, int32_t inNbVoices, const DeclarativeUI::SParameterAttribute& inParams,
                    DeclarativeUI::IParameterControllerGenerator* inGenerator);
    ~DispersionPanel() override;
    static std::unique_ptr<DispersionPanel> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                   DeclarativeUI::SShared& ioShared);

    void InitAfterBuild() override;
    void OnParamChanged(uint32_t inParamId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    // The sliders' values written into the shown data parameter; nothing while reloading or when
    // the combobox shows no item.
    void SliderChanged();
    void Reset();
    void Export();
    void Import();
    // The export's text, and an import's effect, without the choosers.
    std::string ExportText();
    void ImportText(std::string_view inText);
    bool ExportTo(const std::string& inPath);
    bool ImportFrom(const std::string& inPath);

    const std::vector<DispersionSlider*>& GetSliders() const noexcept { return mSliders; }
    const std::vector<Led*>& GetLeds() const noexcept { return mLeds; }
    Combobox& GetSelection() noexcept { return *mSelection; }
    const std::vector<uint32_t>& GetIds() const noexcept { return mIds; }

private:
    // The data parameter of the shown item; -1 when none.
    int32_t ShownItem();
    std::vector<float> ValuesOf(uint32_t inParamId);

    std::vector<uint32_t> mIds;
    std::vector<std::string> mNames;
    int32_t mNbValues = 0;
    int32_t mNbVoices;
    // The parts, owned here until the panel adopts them as children once its node is built.
    template <class Part> Part* Keep(std::unique_ptr<Part> inPart)
    {
        Part* part = inPart.get();
        mUnadopted.push_back(std::move(inPart));
        return part;
    }
    std::vector<std::unique_ptr<DeclarativeUI::SmartComponent>> mUnadopted;
    std::vector<DispersionSlider*> mSliders;
    std::vector<Led*> mLeds;
    Combobox* mSelection = nullptr;
    Button* mReset = nullptr;
    Button* mExport = nullptr;
    Button* mImport = nullptr;
    bool mRefreshing = false;
};

} // namespace Velmora::JuceVelmoraLib
