#include "jucevelmoralib/src/widgets/indicators/DispersionPanel.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/combobox/Combobox.h"
#include "jucevelmoralib/src/widgets/indicators/DispersionText.h"
#include "jucevelmoralib/src/widgets/indicators/Led.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/indicators/DispersionPanel.cpp"

namespace Velmora::JuceVelmoraLib {

// ---- slider ----

DispersionSlider::DispersionSlider(const std::string& inName, DispersionPanel* inPanel)
    : IUncontrolledSlider(inName), mPanel(inPanel)
{
}

void DispersionSlider::SetValue(float inValue)
{
    mStored = inValue;
    mValue = inValue;
    SetText(std::to_string(inValue));
    repaint();
    if (mPanel != nullptr)
        mPanel->SliderChanged();
}

void DispersionSlider::mouseDoubleClick(const juce::MouseEvent&)
{
    SetValue(0.0f);
}

// ---- panel ----

std::unique_ptr<DispersionPanel> DispersionPanel::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                         DeclarativeUI::SShared& ioShared)
{
    const auto params = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    const int voices = XMLUtils::GetRequiredAttribute<int32_t>(
        "nb-voices", &inNode, WidgetAttributeReader(inNode, ioShared).GetStyle(), ioShared.GetDoubleConstants(),
        XMLUtils::kNoIntMaximum, {}, XMLUtils::ContextPrefix::kWhenNotEmpty);
    return std::make_unique<DispersionPanel>(inName, voices, params, ioShared.GetParameterControllerGenerator());
}

namespace {

std::vector<uint32_t> IdsOf(const DeclarativeUI::SParameterAttribute& inParams)
{
    return inParams.mParamIds.empty() ? std::vector<uint32_t>{inParams.mParamId} : inParams.mParamIds;
}

} // namespace

DispersionPanel::DispersionPanel(const std::string& inName, int32_t inNbVoices,
                                 const DeclarativeUI::SParameterAttribute& inParams,
                                 DeclarativeUI::IParameterControllerGenerator* inGenerator)
    : SmartComponent(inName),
      IViewControlled(inGenerator, IdsOf(inParams), this),
      ISmartComponentListener(inName),
      mNames(inParams.mParamNames),
      mNbVoices(std::max(inNbVoices, 0))
{
    // The controller at the name's first place; the list's own look-up logs a name without one.
    const auto idOfName = [&](const std::string& inParamName) -> uint32_t
    {
        const auto found = std::find(mNames.begin(), mNames.end(), inParamName);
        return GetParamIdFromIdx(found == mNames.end() ? -1 : static_cast<int32_t>(found - mNames.begin()));
    };
    const uint32_t selection = idOfName(std::string(kSelectionName));
    for (const auto& name : mNames)
        mIds.push_back(idOfName(name));
    // Checked before the combobox is made, whose own check would give a less helpful message.
    if (selection == kNoParamId || GetParamIdxFromId(selection) < 0 || !GetParamController(selection).IsDiscrete())
        VELMORA_THROW_FILE(
            "[DispersionPanel] Dispersion panel must define a discrete parameter named Dispersion_ParameterSelection");
    mSelection = Keep(std::make_unique<Combobox>(inName + "_ParameterSelection", inGenerator, selection));
    mReset = Keep(std::make_unique<Button>(inName + "_ResetButton", false));
    mExport = Keep(std::make_unique<Button>(inName + "_ExportButton", false));
    mImport = Keep(std::make_unique<Button>(inName + "_ImportButton", false));
    mNbValues = GetParamController(selection).GetItemCount();
    const auto count = static_cast<int32_t>(mIds.size());
    if (count != mNbValues + 1 && count != mNbValues + 1 + mNbVoices)
        VELMORA_THROW_FILE(
            "[DispersionPanel] Dispersion panel must define as many parameter as the number of discrete value of "
            "Dispersion_ParameterSelection + 1. It can also defines nb-voices extra parameters for voice led "
            "feedbacks");
    if (count == mNbValues + 1 + mNbVoices)
        for (int32_t v = 0; v < mNbVoices; ++v)
        {
            auto led = std::make_unique<Led>(inName + "_VoiceLed_" + std::to_string(v), inGenerator,
                                             mIds[static_cast<size_t>(mNbValues + 1 + v)]);
            led->setBounds(320 + 90 * v, 120, 70, 70);
            led->SetBackgroundColour(juce::Colour(0xFF000000u));
            led->GetForeground().SetColour(juce::Colour(0xFFFF0000u));
            led->setVisible(true);
            mLeds.push_back(Keep(std::move(led)));
        }
    const auto font = [](SmartComponent& inPart, float inSize) { inPart.SetFontSize(inSize / inPart.GetScale()); };
    mSelection->setBounds(0, 0, 300, 75);
    mSelection->SetTextColour(juce::Colour(0xFFFFFFFFu));
    font(*mSelection, 30.0f);
    const std::array<std::pair<Button*, const char*>, 3> buttons = {
        {{mReset, "RST"}, {mExport, "EXP"}, {mImport, "IMP"}}};
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        Button& button = *buttons[i].first;
        button.setBounds(100 * static_cast<int>(i), 120, 100, 70);
        button.SetText(buttons[i].second);
        button.SetBackgroundColour(juce::Colour(0xFF000000u));
        button.SetTextColour(juce::Colour(0xFFFFFFFFu));
        font(button, 30.0f);
        button.setEnabled(true);
        button.setVisible(true);
        button.AddListener(this);
    }
    for (int32_t v = 0; v < mNbVoices; ++v)
    {
        auto slider = std::make_unique<DispersionSlider>("Dispersion_Voice_" + std::to_string(v), this);
        slider->SetBackgroundColour(juce::Colour(0xFF000000u));
        slider->SetBorder(true);
        slider->SetTextColour(juce::Colour(0xFFFFFFFFu));
        font(*slider, 25.0f);
        slider->SetColour(juce::Colour(0xFF555555u));
        slider->SetBipolar(true);
        slider->SetOrientation(1);
        slider->setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
        slider->setBounds(320 + 90 * v, 0, 70, 100);
        slider->setVisible(true);
        mSliders.push_back(Keep(std::move(slider)));
    }
}

DispersionPanel::~DispersionPanel()
{
    for (Button* button : {mReset, mExport, mImport})
        if (button != nullptr)
            button->RemoveListener(this);
}

void DispersionPanel::InitAfterBuild()
{
    for (auto& part : mUnadopted)
    {
        addChildComponent(part.get());
        AddSmartChild(std::move(part));
    }
    mUnadopted.clear();
}

int32_t DispersionPanel::ShownItem()
{
    const int32_t k = mSelection->GetParamIdxDisplayed();
    return k >= 0 && k < mNbValues ? k : -1;
}

std::vector<float> DispersionPanel::ValuesOf(uint32_t inParamId)
{
    std::vector<float> values;
    if (inParamId == kNoParamId || GetParamIdxFromId(inParamId) < 0)
        return values;
    const auto data = GetParamController(inParamId).GetDataValue();
    values.resize(data.mData != nullptr ? data.mSize / sizeof(float) : 0);
    if (!values.empty())
        std::memcpy(values.data(), data.mData, values.size() * sizeof(float));
    return values;
}

void DispersionPanel::OnParamChanged(uint32_t /*inParamId*/)
{
    const int32_t k = ShownItem();
    if (k < 0)
        return;
    const std::vector<float> values = ValuesOf(mIds[static_cast<size_t>(k + 1)]);
    mRefreshing = true;
    // Floats past the sliders have no voice to show them.
    for (size_t i = 0; i < values.size() && i < mSliders.size(); ++i)
        mSliders[i]->SetValue(values[i]);
    mRefreshing = false;
}

void DispersionPanel::SliderChanged()
{
    if (mRefreshing)
        return;
    const int32_t k = ShownItem();
    if (k < 0)
        return;
    const uint32_t id = mIds[static_cast<size_t>(k + 1)];
    if (id == kNoParamId)
        return;
    std::vector<float> values;
    for (DispersionSlider* slider : mSliders)
        values.push_back(slider->GetValue());
    SetDataOf(id, values.data(), values.size() * sizeof(float), 1);
}

void DispersionPanel::Reset()
{
    for (DispersionSlider* slider : mSliders)
        slider->SetValue(0.0f);
}

void DispersionPanel::onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent&)
{
    if (inComponent == mReset)
        Reset();
    else if (inComponent == mExport)
        Export();
    else if (inComponent == mImport)
        Import();
}

std::string DispersionPanel::ExportText()
{
    std::string text;
    for (int32_t k = 0; k < mNbValues; ++k)
        text +=
            DispersionText::FormatLine(mNames[static_cast<size_t>(k + 1)], ValuesOf(mIds[static_cast<size_t>(k + 1)]));
    return text;
}

void DispersionPanel::ImportText(std::string_view inText)
{
    const DispersionText::Parsed parsed = DispersionText::Parse(inText, static_cast<size_t>(mNbVoices));
    for (const auto& skipped : parsed.mSkipped)
        CLog::GetInstance().LogConcat("gui", CLog::kError, "[DispersionPanel] import skips ", skipped);
    for (const auto& line : parsed.mLines)
    {
        // Only the data parameters (not the selection, not the LEDs) take imported values.
        for (int32_t j = 1; j <= mNbValues; ++j)
            if (mNames[static_cast<size_t>(j)] == line.mName && mIds[static_cast<size_t>(j)] != kNoParamId)
            {
                SetDataOf(mIds[static_cast<size_t>(j)], line.mValues.data(), line.mValues.size() * sizeof(float), 1);
                break;
            }
    }
}

bool DispersionPanel::ExportTo(const std::string& inPath)
{
    int error = 0;
    if (WriteFileThroughTemporary(inPath, ExportText(), {}, &error))
        return true;
    CLog::GetInstance().LogConcat("gui", CLog::kError, "[DispersionPanel] cannot write ", inPath, ": ",
                                  std::strerror(error));
    return false;
}

bool DispersionPanel::ImportFrom(const std::string& inPath)
{
    std::ifstream file(inPath, std::ios::binary);
    if (!file)
    {
        CLog::GetInstance().LogConcat("gui", CLog::kError, "[DispersionPanel] cannot read ", inPath);
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ImportText(text);
    return true;
}

void DispersionPanel::Export()
{
    FileChooserRequest request{"Export",
                               {},
                               "*",
                               juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                                   juce::FileBrowserComponent::warnAboutOverwriting};
    LaunchFileChooser(
        request,
        [safe = juce::Component::SafePointer<DispersionPanel>(this)](const juce::Array<juce::File>& inFiles)
        {
            if (safe != nullptr && !inFiles.isEmpty())
                safe->ExportTo(inFiles.getFirst().getFullPathName().toStdString());
        });
}

void DispersionPanel::Import()
{
    FileChooserRequest request{
        "Import", {}, "*", juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles};
    LaunchFileChooser(
        request,
        [safe = juce::Component::SafePointer<DispersionPanel>(this)](const juce::Array<juce::File>& inFiles)
        {
            if (safe != nullptr && !inFiles.isEmpty())
                safe->ImportFrom(inFiles.getFirst().getFullPathName().toStdString());
        });
}

} // namespace Velmora::JuceVelmoraLib
