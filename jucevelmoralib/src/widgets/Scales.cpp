#include "jucevelmoralib/src/widgets/Scales.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/sliders/views/SoftBar.h"

#include "basictools/CException.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/Scales.cpp"

namespace Velmora::DeclarativeUI {

namespace {

constexpr float kMaskStep = 0.00024420026f; // 1 / 4095

} // namespace

const std::array<const char*, Scales::kNotes>& Scales::NoteNames()
{
    static const std::array<const char*, kNotes> sNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                           "F#", "G",  "G#", "A",  "A#", "B"};
    return sNames;
}

const std::map<std::string, Scales::Scale>& Scales::ScaleTable()
{
    static const std::map<std::string, Scale> sTable = {
        {"Chromatic", {4095, {6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6}}},
        {"Major", {2741, {6, 1, 3, 1, 4, 2, 1, 4, 1, 2, 1, 3}}},
        {"Natural Minor", {1453, {6, 1, 3, 4, 1, 2, 1, 4, 3, 1, 3, 1}}},
        {"Harmonic Minor", {2477, {6, 1, 3, 4, 1, 2, 1, 4, 3, 1, 1, 3}}},
        {"Melodic Minor", {2733, {6, 1, 2, 4, 1, 2, 1, 4, 1, 3, 1, 3}}},
        {"Lydian", {2773, {6, 1, 2, 1, 4, 1, 4, 4, 1, 2, 1, 2}}},
        {"Mixolydian", {1717, {6, 1, 2, 1, 4, 3, 1, 4, 1, 2, 4, 1}}},
        {"Dorian", {1709, {6, 1, 2, 4, 1, 2, 1, 4, 1, 4, 3, 1}}},
        {"Phrygian", {1451, {6, 4, 1, 4, 1, 2, 1, 4, 2, 1, 3, 1}}},
        {"Locrian", {1387, {6, 4, 1, 4, 1, 2, 4, 1, 2, 1, 3, 1}}},
        {"Major Pentatonic", {661, {6, 1, 4, 1, 5, 1, 1, 5, 1, 4, 1, 1}}},
        {"Minor Pentatonic", {1193, {6, 1, 1, 5, 1, 4, 1, 5, 1, 1, 4, 1}}},
        {"Blues", {1257, {6, 1, 1, 5, 1, 4, 3, 5, 1, 1, 4, 3}}},
        {"Fifth", {129, {6, 1, 1, 1, 1, 1, 1, 6, 1, 1, 1, 1}}},
        {"Acid Trap Style", {1451, {6, 5, 1, 4, 1, 2, 1, 5, 2, 1, 4, 1}}},
        {"Pentacidic", {1187, {6, 5, 1, 1, 1, 3, 1, 5, 1, 1, 5, 1}}},
        {"All About The Bass", {1451, {6, 3, 1, 3, 1, 2, 1, 3, 2, 1, 3, 1}}},
        {"Fifth Cruiser", {1449, {6, 1, 1, 2, 1, 4, 1, 5, 4, 1, 4, 1}}},
        {"Acid Dreams", {1741, {6, 1, 2, 2, 1, 1, 2, 3, 1, 2, 5, 1}}},
        {"Wonky Acid", {521, {6, 1, 1, 5, 1, 1, 1, 1, 1, 5, 1, 1}}},
        {"Diminished", {585, {6, 1, 1, 4, 1, 1, 4, 1, 1, 4, 1, 1}}},
        {"Desert", {1203, {6, 4, 1, 1, 5, 4, 1, 2, 1, 1, 4, 1}}},
        {"Maj/Min", {1177, {6, 1, 1, 5, 4, 1, 1, 3, 1, 1, 4, 1}}},
        {"BlueAcid", {1725, {6, 1, 2, 3, 3, 2, 1, 4, 1, 3, 4, 1}}},
        {"Asian Penta", {661, {6, 1, 6, 1, 5, 1, 1, 5, 1, 5, 1, 1}}},
        {"Contrasting Minor", {1453, {6, 1, 2, 5, 1, 2, 1, 5, 2, 1, 3, 1}}},
        {"Oriental", {1741, {6, 1, 4, 2, 1, 1, 2, 4, 1, 4, 2, 1}}},
        {"Japanese Thriller", {397, {6, 1, 4, 3, 1, 1, 1, 4, 3, 1, 1, 1}}},
        {"Swinggity", {1257, {6, 1, 1, 5, 1, 4, 5, 4, 1, 1, 2, 1}}},
    };
    return sTable;
}

Scales::Scales(const std::string& inName, IParameterControllerGenerator* inGenerator,
               const ParamAttributesWithExpectedNames& inAttributes)
    : SmartComponent(inName),
      IViewControlledWithParamList(inGenerator, inAttributes, this),
      ISmartComponentListener(inName)
{
    mNoteEnabled.fill(true);
}

std::unique_ptr<Scales> Scales::Create(const rapidxml::xml_node<>& inNode, const std::string& inName, SShared& ioShared)
{
    SParameterAttribute params = ReadParametersAttributes(inNode, inName, ioShared, "param");
    std::vector<std::string> roles = {"user-scale-data", "scale-preset"};
    for (const auto& title : params.mParamNames)
        if (!title.empty() && std::find(roles.begin(), roles.end(), title) == roles.end())
            roles.push_back(title);
    auto scales = std::make_unique<Scales>(inName, ioShared.GetParameterControllerGenerator(),
                                           ParamAttributesWithExpectedNames(std::move(params), std::move(roles)));
    scales->CheckRequiredParam(inName, kScaleData);
    if (scales->RoleController(kScaleData)->GetItemCount() != kMaskValues)
        VELMORA_THROW_FILE("[Scales] : ScaleData parameter has not a valid size.");
    if (IParameterController* preset = scales->RoleController(kScalePreset))
    {
        if (const auto* list = inNode.first_attribute("scales-to-use"))
        {
            const std::string text = ioShared.BasicShared::SubstituteConstants(xml_tools::ValueOf(*list));
            if (!text.empty())
                for (auto& name : SplitString(text, ",", SplitMode::WholeSeparator))
                    scales->mScalesToUse.push_back(std::move(name));
        }
        if (scales->mScalesToUse.empty())
            for (const auto& name : preset->GetItems())
                if (name != "Custom")
                    scales->mScalesToUse.push_back(name);
        for (const auto& name : scales->mScalesToUse)
        {
            const auto found = ScaleTable().find(name);
            if (found == ScaleTable().end())
                VELMORA_THROW_FILE("[Scales] : Scale " + name + " does not exist");
            scales->mScales.push_back(found->second);
        }
    }
    return scales;
}

IParameterController* Scales::RoleController(Role inRole)
{
    const auto& slots = GetParamSlots();
    return inRole < slots.size() ? slots[inRole].mController.get() : nullptr;
}

bool Scales::HasPreset()
{
    return RoleController(kScalePreset) != nullptr;
}

int Scales::WeightIndexOf(float inValue, bool inReversed) noexcept
{
    const float scaled = (inReversed ? 1.0f - inValue : inValue) * 6.0f;
    // A NaN value reads as the lowest weight.
    return scaled >= 0.0f ? static_cast<int>(std::min(scaled, 5.0f)) : 0;
}

int32_t Scales::CurrentMask() const noexcept
{
    int32_t mask = 0;
    for (int i = 0; i < kNotes; ++i)
        if (mNoteEnabled[static_cast<size_t>(i)])
            mask |= 1 << i;
    return mask;
}

void Scales::UpdateAfterChildrenLoading()
{
    const std::string name = getName().toStdString();
    for (size_t i = 0; i < kNotes; ++i)
    {
        const std::string childName = name + "_" + NoteNames()[i];
        auto* button = dynamic_cast<ButtonBase*>(GetChild(childName, true));
        if (button == nullptr)
            VELMORA_THROW_FILE("[Scales] : component " + childName + " is not a button.");
        mNoteButtons[i] = button;
        button->AddListener(this);
    }

    std::vector<SoftBar*> bars;
    const auto collect = [&](auto& inSelf, SmartComponent& inParent) -> void
    {
        for (const auto& entry : inParent.GetChildEntries())
            if (entry.mChild != nullptr)
            {
                if (auto* bar = dynamic_cast<SoftBar*>(entry.mChild.get()))
                    bars.push_back(bar);
                inSelf(inSelf, *entry.mChild);
            }
    };
    collect(collect, *this);
    if (!bars.empty() && bars.size() != kNotes)
        VELMORA_THROW_FILE("[Scales] : if using weights, 12 weight sliders must be defined");
    mWeightSliders.clear();
    for (SoftBar* bar : bars)
    {
        auto& controller = bar->GetParamController(bar->GetMainParamId());
        if (!controller.IsDiscrete() || controller.GetItemCount() != kWeightValues)
            VELMORA_THROW_FILE("[Scales] : weights sliders must use a discrete parameter with 6 values");
        bar->AddListener(this);
        mWeightSliders.emplace_back(bar);
    }
    if (RoleController(kScaleData) != nullptr)
        UpdateFromParam(GetParamSlots()[kScaleData].mParamId);
}

int Scales::ReadWeight(SoftBar& inSlider)
{
    return WeightIndexOf(inSlider.GetParamController(inSlider.GetMainParamId()).GetValue(), inSlider.mReverse);
}

void Scales::SetWeight(SoftBar& ioSlider, float inValue)
{
    const uint32_t main = ioSlider.GetMainParamId();
    ioSlider.ApplyValue(main, ioSlider.GetMappingFor(main), false, inValue);
}

void Scales::UpdateFromParam(uint32_t inParamId)
{
    const auto setButton = [&](size_t inIndex, bool inOn)
    {
        if (ButtonBase* button = mNoteButtons[inIndex].getComponent())
            button->SetToggled(inOn);
    };
    const auto& slots = GetParamSlots();
    const uint32_t dataId = slots.size() > kScaleData ? slots[kScaleData].mParamId : kNoParamId;
    const uint32_t presetId = slots.size() > kScalePreset ? slots[kScalePreset].mParamId : kNoParamId;
    IParameterController* preset = RoleController(kScalePreset);
    if (inParamId == dataId && dataId != kNoParamId)
    {
        const int32_t mask = RoleController(kScaleData)->GetIndex();
        // The root is always part of the scale.
        mNoteEnabled[0] = true;
        setButton(0, true);
        for (size_t i = 1; i < kNotes; ++i)
            mNoteEnabled[i] = (mask >> i) & 1;
        const bool presetShown =
            preset != nullptr && preset->GetIndex() >= 0 && static_cast<size_t>(preset->GetIndex()) < mScales.size();
        if (!presetShown)
            for (size_t i = 1; i < kNotes; ++i)
                setButton(i, mNoteEnabled[i]);
    }
    else if (inParamId == presetId && preset != nullptr)
    {
        const int32_t n = preset->GetIndex();
        if (n >= 0 && static_cast<size_t>(n) < mScales.size())
        {
            const Scale& scale = mScales[static_cast<size_t>(n)];
            for (size_t i = 0; i < kNotes; ++i)
                setButton(i, (scale.mMask >> i) & 1);
            for (size_t i = 0; i < mWeightSliders.size() && i < kNotes; ++i)
                if (SoftBar* bar = mWeightSliders[i].getComponent())
                    SetWeight(*bar, static_cast<float>(scale.mWeights[i] - 1) * 0.2f);
        }
        else
        {
            for (size_t i = 0; i < kNotes; ++i)
                setButton(i, mNoteEnabled[i]);
            IParameterController* data = RoleController(kScaleData);
            if (data != nullptr && !data->IsControllerBusy())
                for (size_t i = 0; i < mWeightSliders.size() && i < kNotes; ++i)
                    if (SoftBar* bar = mWeightSliders[i].getComponent())
                        SetWeight(*bar, static_cast<float>(mNoteWeights[i]) * 0.2f);
        }
    }
    repaint();
}

int Scales::NoteIndexOf(const SmartComponent* inComponent) const
{
    for (size_t i = 0; i < kNotes; ++i)
        if (inComponent != nullptr && mNoteButtons[i].getComponent() == inComponent)
            return static_cast<int>(i);
    return -1;
}

int Scales::WeightIndexOfSlider(const SmartComponent* inComponent) const
{
    for (size_t i = 0; i < mWeightSliders.size(); ++i)
        if (inComponent != nullptr && mWeightSliders[i].getComponent() == inComponent)
            return static_cast<int>(i);
    return -1;
}

void Scales::WriteMask()
{
    if (IParameterController* data = RoleController(kScaleData))
        data->SetValue(true, static_cast<float>(CurrentMask()) * kMaskStep);
}

void Scales::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    const int note = NoteIndexOf(inComponent);
    IParameterController* preset = RoleController(kScalePreset);
    if (note >= 0 && preset == nullptr)
    {
        mNoteEnabled[static_cast<size_t>(note)] = mNoteButtons[static_cast<size_t>(note)]->IsToggled();
        WriteMask();
        return;
    }
    if ((note < 0 && dynamic_cast<SoftBar*>(inComponent) == nullptr) || preset == nullptr)
        return;
    preset->SetValue(false, mCustomPresetValue);
    for (size_t i = 0; i < kNotes; ++i)
        if (ButtonBase* button = mNoteButtons[i].getComponent())
            mNoteEnabled[i] = button->IsToggled();
    for (size_t i = 0; i < mWeightSliders.size() && i < kNotes; ++i)
        if (SoftBar* bar = mWeightSliders[i].getComponent())
            mNoteWeights[i] = static_cast<uint8_t>(ReadWeight(*bar));
    WriteMask();
}

void Scales::onSmartComponentMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (const int weight = WeightIndexOfSlider(inComponent); weight >= 0)
    {
        if (SoftBar* bar = mWeightSliders[static_cast<size_t>(weight)].getComponent())
            mNoteWeights[static_cast<size_t>(weight)] = static_cast<uint8_t>(ReadWeight(*bar));
        return;
    }
    const int source = NoteIndexOf(inComponent);
    if (source < 0 || HasPreset())
        return;
    // The component under the pointer, in this widget's coordinates.
    const juce::Point<int> at = getLocalPoint(inComponent, inEvent.getPosition());
    const int target = NoteIndexOf(dynamic_cast<SmartComponent*>(getComponentAt(at)));
    if (target < 0 || target == source)
        return;
    const bool state = mNoteButtons[static_cast<size_t>(source)]->IsToggled();
    if (state == mNoteButtons[static_cast<size_t>(target)]->IsToggled())
        return;
    mNoteEnabled[static_cast<size_t>(target)] = state;
    WriteMask();
}

void Scales::onSmartComponentDeleted(SmartComponent* /*inComponent*/)
{
    for (auto& button : mNoteButtons)
        button = nullptr;
}

} // namespace Velmora::DeclarativeUI
