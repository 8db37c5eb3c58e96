#include "jucevelmoralib/src/widgets/envelopes/RhythmicPatternEditor.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include "basictools/CException.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace Velmora::JuceVelmoraLib
{

namespace
{
constexpr const char* kPatternSource = "RhythmicPatternEditor";
const std::vector<std::string> kRoleNames{"pattern", "length"};

[[noreturn]] void FailPattern(const std::string& inName, const char* inText)
{
    throw CException("[RhythmicPatternEditor] " + inName + inText, kPatternSource, __LINE__);
}
} // namespace

size_t RhythmicPatternData::Read(const void* inData, size_t inSize) noexcept
{
    const size_t count = inData != nullptr ? std::min(inSize, kSize) : 0;
    if (count > 0)
        std::memcpy(mBytes.data(), inData, count);
    return count;
}

std::optional<uint8_t> RhythmicPatternEditor::LengthOfItemText(const std::string& inText)
{
    size_t i = 0;
    while (i < inText.size() && std::isspace(static_cast<unsigned char>(inText[i])) != 0)
        ++i;
    bool negative = false;
    if (i < inText.size() && (inText[i] == '+' || inText[i] == '-'))
        negative = inText[i++] == '-';
    if (i >= inText.size() || std::isdigit(static_cast<unsigned char>(inText[i])) == 0)
        return std::nullopt;
    // Only the low 8 bits count, so the number is kept modulo 256 however long it is.
    unsigned value = 0;
    for (; i < inText.size() && std::isdigit(static_cast<unsigned char>(inText[i])) != 0; ++i)
        value = (value * 10u + static_cast<unsigned>(inText[i] - '0')) & 0xFFu;
    return static_cast<uint8_t>(negative ? (256u - value) & 0xFFu : value);
}

std::unique_ptr<RhythmicPatternEditor> RhythmicPatternEditor::Create(const rapidxml::xml_node<>& inNode,
                                                                     const std::string& inName,
                                                                     DeclarativeUI::SShared& ioShared)
{
    DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    return std::make_unique<RhythmicPatternEditor>(
        inName, ioShared.GetParameterControllerGenerator(),
        DeclarativeUI::ParamAttributesWithExpectedNames(std::move(params), kRoleNames));
}

RhythmicPatternEditor::RhythmicPatternEditor(const std::string& inName,
                                             DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                             const DeclarativeUI::ParamAttributesWithExpectedNames& inAttributes)
    : SmartComponent(inName), IViewControlledWithParamList(inGenerator, inAttributes, this),
      ISmartComponentListener(inName + "_Listener")
{
    CheckRequiredParam(inName, kPattern);
    const uint32_t patternId = GetParamIdList()[kPattern];
    if (!GetParamController(patternId).IsDataParam())
        FailPattern(inName, ": needs to have a data parameter");
    const uint32_t lengthId = GetParamIdList()[kLength];
    if (lengthId == kNoParamId || !GetParamController(lengthId).IsDiscrete())
        FailPattern(inName, ": needs to have a discrete parameter for the pattern length");
    for (const std::string& item : GetParamController(lengthId).GetItems())
    {
        const std::optional<uint8_t> length = LengthOfItemText(item);
        if (!length)
            FailPattern(inName, ": the length parameter must have integer discrete values");
        mAllowedLengths.push_back(*length);
    }
}

// The listener part leaves the buttons itself.
RhythmicPatternEditor::~RhythmicPatternEditor() = default;

// The child lists hold the element's children in XML order, whatever the stacking order became.
void RhythmicPatternEditor::CollectButtons(DeclarativeUI::SmartComponent& ioParent)
{
    for (const DeclarativeUI::ChildEntry& entry : ioParent.GetChildEntries())
    {
        if (entry.mChild == nullptr)
            continue;
        if (auto* button = dynamic_cast<Button*>(entry.mChild.get()))
            mStepButtons.push_back(button);
        CollectButtons(*entry.mChild);
    }
}

void RhythmicPatternEditor::InitAfterBuild()
{
    SmartComponent::InitAfterBuild();
    if (!mStepButtons.empty())
        return;
    CollectButtons(*this);
    for (Button* button : mStepButtons)
        button->AddListener(this);
}

void RhythmicPatternEditor::WritePattern()
{
    SetDataOf(GetParamIdList()[kPattern], mPattern.mBytes.data(), RhythmicPatternData::kParamSize, 0);
}

void RhythmicPatternEditor::onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent,
                                                    const juce::MouseEvent& /*inEvent*/)
{
    const auto found = std::find(mStepButtons.begin(), mStepButtons.end(), inComponent);
    if (found == mStepButtons.end())
        return;
    const auto i = static_cast<size_t>(found - mStepButtons.begin());
    // Buttons past the record's steps have nowhere to go.
    if (i >= RhythmicPatternData::kSteps)
        return;
    mPattern.Step(i) = (*found)->IsToggled() ? 1 : 0;
    if (i < mPattern.Length())
        WritePattern();
}

void RhythmicPatternEditor::UpdateFromParam(uint32_t inParamId)
{
    const uint32_t patternId = GetParamIdList()[kPattern];
    const uint32_t lengthId = GetParamIdList()[kLength];
    if (inParamId == patternId)
    {
        const DeclarativeUI::IParameterController::DataView data = GetParamController(patternId).GetDataValue();
        const size_t k = mPattern.Read(data.mData, data.mSize);
        for (size_t i = 0; k > 0 && i < k - 1 && i < mStepButtons.size(); ++i)
            mStepButtons[i]->SetToggled(mPattern.Step(i) == 1);
        const auto at = std::find(mAllowedLengths.begin(), mAllowedLengths.end(), mPattern.Length());
        if (at != mAllowedLengths.end())
            SetDiscreteValueOf(lengthId, static_cast<int32_t>(at - mAllowedLengths.begin()), false);
        else
            SetValueOf(lengthId, 1.0f, false);
        return;
    }
    if (inParamId != lengthId || inParamId == kNoParamId)
        return;
    const int32_t j = GetParamController(lengthId).GetIndex();
    // An index the item list does not have leaves the pattern alone.
    if (j < 0 || static_cast<size_t>(j) >= mAllowedLengths.size())
        return;
    const uint8_t length = mAllowedLengths[static_cast<size_t>(j)];
    if (length == mPattern.Length())
        return;
    mPattern.mBytes[0] = length;
    WritePattern();
    for (size_t i = 0; i < mStepButtons.size(); ++i)
        mStepButtons[i]->setEnabled(i < length);
}

} // namespace Velmora::JuceVelmoraLib
