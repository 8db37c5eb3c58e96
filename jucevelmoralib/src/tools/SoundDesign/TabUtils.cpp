#include "jucevelmoralib/src/tools/SoundDesign/TabUtils.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/stlutils/utils.h"

#include <algorithm>
#include <set>
#include <utility>

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

namespace {

constexpr const char* kMacroButtonNames[] = {"All", "1", "2", "3", "4"};

void MakeGreen(juce::TextButton& ioButton, juce::LookAndFeel& inLookAndFeel)
{
    ioButton.setLookAndFeel(&inLookAndFeel);
    ioButton.setColour(juce::TextButton::buttonColourId, juce::Colours::green);
    ioButton.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
}

// The product's variations when its entry is an effect whose variations the browser does not list.
const InstrumentVariationInfo* HiddenProductVariations(int32_t inProductKey)
{
    const auto key = static_cast<uint32_t>(std::max(inProductKey, 0));
    if (!IsEffectInstrument(key))
        return nullptr;
    const InstrumentVariationInfo* variations = FindInstrumentVariations(key);
    return variations != nullptr && !variations->mSeparateEntries ? variations : nullptr;
}

} // namespace

TabUtils::TabUtils(SoundDesignerModeController& inController) : mParameterName(inController), mController(inController)
{
    const auto label = [this](juce::Label& ioLabel, const char* inText)
    {
        ioLabel.setText(inText, juce::dontSendNotification);
        addAndMakeVisible(ioLabel);
    };
    const auto centred = [this](juce::ComboBox& ioBox)
    {
        ioBox.setJustificationType(juce::Justification::centred);
        addAndMakeVisible(ioBox);
    };
    const auto button = [this](juce::TextButton& ioButton)
    {
        addAndMakeVisible(ioButton);
        ioButton.addListener(this);
    };

    label(mAffixLabel, "Add/Remove affix");
    addAndMakeVisible(mAffixField);
    mAffixPosition.addItem("Prefix", 1);
    mAffixPosition.addItem("Suffix", 2);
    mAffixPosition.setSelectedId(1, juce::dontSendNotification);
    centred(mAffixPosition);
    mAffixAction.addItem("Add", 1);
    mAffixAction.addItem("Remove", 2);
    mAffixAction.setSelectedId(1, juce::dontSendNotification);
    centred(mAffixAction);
    MakeGreen(mAffixButton, mLookAndFeel);
    button(mAffixButton);

    label(mFormatLabel, "Format Name");
    MakeGreen(mFormatButton, mLookAndFeel);
    button(mFormatButton);
    mCheckButton.setLookAndFeel(&mLookAndFeel);
    mCheckButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF47464D));
    mCheckButton.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    button(mCheckButton);

    label(mParameterLabel, "Get/Set Parameter");
    mParameterName.mPartFilter = 0;
    addAndMakeVisible(mParameterName);
    mOperator.addSectionHeading("Get");
    int id = 1;
    for (const char* comparison : {"==", ">=", "<=", ">", "<", "!="})
        mOperator.addItem(comparison, id++);
    mOperator.addSeparator();
    mOperator.addSectionHeading("Set");
    mOperator.addItem("=", 7);
    mOperator.addItem("New", 8);
    mOperator.setSelectedId(1, juce::dontSendNotification);
    centred(mOperator);
    mOperator.addListener(this);
    mValueField.setInputRestrictions(kValueLength, kValueCharacters);
    addAndMakeVisible(mValueField);
    MakeGreen(mGetSetButton, mLookAndFeel);
    button(mGetSetButton);
    mRefreshButton.setLookAndFeel(&mLookAndFeel);
    mRefreshButton.setColour(juce::TextButton::buttonColourId, juce::Colours::orange);
    mRefreshButton.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    button(mRefreshButton);

    label(mInstrumentLabel, "Set Instrument ID");
    mInstrument.setTextWhenNothingSelected("Instrument");
    // Every entry but the last; key 0 has no name, so the selection of id 1 finds nothing.
    for (uint32_t key = 0; key + 1 < kInstrumentCount; ++key)
        if (const std::string_view name = InstrumentTable[key].mName; !name.empty())
            mInstrument.addItem(ToJuceText(name), static_cast<int>(key) + 1);
    mInstrument.setSelectedId(1, juce::dontSendNotification);
    centred(mInstrument);
    MakeGreen(mInstrumentButton, mLookAndFeel);
    button(mInstrumentButton);

    label(mResetMacrosLabel, "Reset Macros");
    label(mRenameMacrosLabel, "Rename Macros");
    for (size_t i = 0; i < mResetMacrosButtons.size(); ++i)
        for (juce::TextButton* macroButton : {&mResetMacrosButtons[i], &mRenameMacrosButtons[i]})
        {
            macroButton->setButtonText(kMacroButtonNames[i]);
            MakeGreen(*macroButton, mLookAndFeel);
            button(*macroButton);
        }
    MakeGreen(mReformatButton, mLookAndFeel);
    button(mReformatButton);

    if (const InstrumentVariationInfo* variations = HiddenProductVariations(mController.GetInstrumentKey()))
    {
        label(mVariationLabel, "Target variation : ");
        int variationId = 1;
        for (const auto& name : variations->mVariationNames)
            mVariation.addItem(ToJuceText(name), variationId++);
        addAndMakeVisible(mVariation);
        mVariationButton.setButtonText("Convert to variation");
        button(mVariationButton);
    }

    label(mDesignersLabel, "Designers");
    mDesigners.addItem("ALL", 1);
    mDesigners.addSeparator();
    // Without a browser the list stays at "ALL": a tab must not fail its window.
    try
    {
        std::set<std::string> designers;
        for (const PresetDataId& preset : mController.GetAllPresets())
            designers.insert(preset.mSoundDesigner);
        int designerId = 2;
        for (const std::string& designer : designers)
            mDesigners.addItem(ToJuceText(designer), designerId++);
    }
    catch (const std::exception& inError)
    {
        mController.SetStatus(inError.what(), kStatusError);
    }
    addAndMakeVisible(mDesigners);
    mDesigners.addListener(this);

    mStartOperation = [this](const UtilityOperation& inOperation, bool inOnWorker)
    { StartOnController(inOperation, inOnWorker); };
    mController.AddObserver(this);
}

TabUtils::~TabUtils()
{
    mController.RemoveObserver(this);
    for (juce::Component* child : getChildren())
        child->setLookAndFeel(nullptr);
}

void TabUtils::paint(juce::Graphics& ioGraphics)
{
    ioGraphics.fillAll(mBackground);
    ioGraphics.setColour(juce::Colours::white);
    const float y = static_cast<float>(getHeight()) * 0.125f;
    ioGraphics.drawLine(0.0f, y, static_cast<float>(getWidth()), y, static_cast<float>(mSeparatorThickness));
}

void TabUtils::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int r = h / 32;
    // Every box keeps to what remains of the tab.
    const auto place = [w, h](juce::Component& ioComponent, int inX, int inY, int inWidth, int inHeight) {
        ioComponent.setBounds(inX, inY, std::max(0, std::min(inWidth, w - inX)),
                              std::max(0, std::min(inHeight, h - inY)));
    };
    const int fifth = w / 5;
    const int tenth = w / 10;
    const int x = fifth + (fifth + tenth);

    place(mAffixLabel, 0, 0, fifth, r);
    place(mAffixField, fifth, 0, fifth + tenth, r);
    place(mAffixPosition, x, 0, fifth, r);
    place(mAffixAction, x + fifth, 0, fifth, r);
    place(mAffixButton, x + 2 * fifth, 0, tenth, r);

    place(mFormatLabel, 0, 2 * r, fifth, r);
    place(mFormatButton, x, 2 * r, tenth, r);

    place(mInstrumentLabel, 0, 4 * r, fifth, r);
    place(mInstrument, x, 4 * r, 2 * fifth, r);
    place(mInstrumentButton, x + 2 * fifth, 4 * r, tenth, r);

    const int quarter = w / 4;
    const int macroX[] = {quarter, quarter + w / 20, quarter + tenth, quarter + (3 * tenth) / 2, quarter + 2 * tenth};
    for (const auto& [row, labelComponent, buttons] : {std::tuple{8, &mResetMacrosLabel, &mResetMacrosButtons},
                                                       std::tuple{10, &mRenameMacrosLabel, &mRenameMacrosButtons}})
    {
        place(*labelComponent, 10, row * r, quarter, r);
        for (size_t i = 0; i < buttons->size(); ++i)
            place((*buttons)[i], macroX[i], row * r, w / 20, r);
    }
    place(mReformatButton, quarter + 3 * tenth, 10 * r, (3 * tenth) / 2, r);

    place(mParameterLabel, 0, 12 * r, w, r + 2 * mSeparatorThickness);
    const int parameterY = 13 * r + 2 * mSeparatorThickness;
    place(mCheckButton, 0, parameterY, tenth, r);
    place(mParameterName, tenth, parameterY, fifth, r);
    place(mOperator, tenth + fifth, parameterY, fifth, r);
    place(mValueField, tenth + 2 * fifth, parameterY, fifth, r);
    place(mGetSetButton, tenth + 3 * fifth, parameterY, tenth, r);
    place(mRefreshButton, 2 * tenth + 3 * fifth, parameterY, tenth, r);

    const int variationY = 17 * r + 2 * mSeparatorThickness;
    place(mVariationLabel, 0, variationY, fifth, r);
    place(mVariation, fifth, variationY, fifth + tenth, r);
    place(mVariationButton, x, variationY, fifth, r);

    place(mDesignersLabel, 0, variationY + 2 * r, fifth, r);
    place(mDesigners, fifth, variationY + 2 * r, fifth, r);
}

UtilityOperation TabUtils::MakeOperation(UtilityOperationKind inKind) const
{
    UtilityOperation operation;
    operation.mKind = inKind;
    operation.mAffix = mAffixField.getText().toStdString();
    operation.mParameterName = mParameterName.GetText();
    operation.mValueText = mValueField.getText().toStdString();
    operation.mOperatorText = mOperator.getText().toStdString();
    operation.mInstrumentText = mInstrument.getText().toStdString();
    operation.mVariationText = mVariation.getText().toStdString();
    operation.mDesignerText = mDesigners.getText().toStdString();
    return operation;
}

void TabUtils::StartOnController(const UtilityOperation& inOperation, bool inOnWorker)
{
    auto task = [&controller = mController, inOperation] { RunUtilityOperation(controller, inOperation); };
    if (inOnWorker)
    {
        mController.RunTask(std::move(task), true);
        return;
    }
    // At once on the message thread, only while no job runs, refused as the runner refuses.
    const int state = mController.mTaskState.load();
    if (state == Running)
    {
        mController.SetStatus(kTaskRunningText, kStatusNotice);
        mController.RefreshInfoBar();
        return;
    }
    if (state == Idle)
        mController.RunTask(std::move(task), false);
}

void TabUtils::comboBoxChanged(juce::ComboBox* inBox)
{
    if (inBox == &mOperator)
    {
        const juce::String text = mOperator.getText();
        const bool set = text == "=" || text == "New";
        mGetSetButton.setButtonText(set ? "SET" : "GET");
        if (set)
            mValueField.setInputRestrictions(0, {});
        else
            mValueField.setInputRestrictions(kValueLength, kValueCharacters);
        mGetSetButton.repaint();
    }
    else if (inBox == &mDesigners)
        mStartOperation(MakeOperation(UtilityOperationKind::FilterByDesigner), true);
}

void TabUtils::buttonClicked(juce::Button* inButton)
{
    // Nothing a handler raises may leave a JUCE callback: it becomes the status.
    try
    {
        Click(inButton);
    }
    catch (const std::exception& inError)
    {
        mController.SetStatus(inError.what(), kStatusError);
        mController.RefreshInfoBar();
    }
}

void TabUtils::Click(juce::Button* inButton)
{
    using Kind = UtilityOperationKind;
    for (size_t i = 0; i < mResetMacrosButtons.size(); ++i)
        for (const auto& [macroButton, kind, onWorker] :
             {std::tuple{&mResetMacrosButtons[i], Kind::ResetMacros, false},
              std::tuple{&mRenameMacrosButtons[i], Kind::RenameMacros, true}})
            if (inButton == macroButton)
            {
                UtilityOperation operation = MakeOperation(kind);
                operation.mMacroIndex = i == 0 ? 0 : static_cast<int>(i) - 1;
                operation.mSingle = i != 0;
                mStartOperation(operation, onWorker);
                return;
            }
    if (inButton == &mAffixButton)
    {
        UtilityOperation operation = MakeOperation(Kind::AddOrRemoveNameAffix);
        operation.mPrefix = mAffixPosition.getSelectedId() != 2;
        operation.mAdd = mAffixAction.getSelectedId() != 2;
        mStartOperation(operation, true);
    }
    else if (inButton == &mFormatButton)
        mStartOperation(MakeOperation(Kind::FormatNameCase), true);
    else if (inButton == &mReformatButton)
        mStartOperation(MakeOperation(Kind::ReformatMacroNames), true);
    else if (inButton == &mVariationButton)
        mStartOperation(MakeOperation(Kind::ConvertToVariation), true);
    else if (inButton == &mInstrumentButton)
        mStartOperation(MakeOperation(Kind::SetInstrumentId), true);
    else if (inButton == &mRefreshButton)
        // The browser's own filter result again, after an operation replaced the list: the query
        // runs again (without it the view would show the replaced rows), no row is reselected.
        mController.GetPresetManager().GetPresetBrowserController()->filterPresetList(true, false);
    else if (inButton == &mCheckButton)
        CheckInstruments();
    else if (inButton == &mGetSetButton)
        ClickParameterButton();
}

void TabUtils::ClickParameterButton()
{
    mController.GetPresetManager().GetPresetBrowserController()->filterPresetList(true, false);
    const std::string operatorText = mOperator.getText().toStdString();
    if (operatorText == "=" || operatorText == "New")
    {
        mStartOperation(MakeOperation(UtilityOperationKind::SetParameterValue), true);
        return;
    }
    const std::string value = mValueField.getText().toStdString();
    if (value.empty() || !IsFloatString(value))
    {
        mController.SetStatus("Wrong value", kStatusError);
        mController.RefreshInfoBar();
        mController.NotifyTaskEnded();
        return;
    }
    static constexpr std::pair<const char*, ParameterComparison> kComparisons[] = {
        {"==", Equal}, {">=", GreaterOrEqual}, {"<=", LessOrEqual}, {">", Greater}, {"<", Less}, {"!=", NotEqual}};
    for (const auto& [text, comparison] : kComparisons)
        if (operatorText == text)
        {
            UtilityOperation operation = MakeOperation(UtilityOperationKind::FilterByParameter);
            operation.mComparison = comparison;
            mStartOperation(operation, true);
            return;
        }
}

void TabUtils::CheckInstruments()
{
    IPresetManager& manager = mController.GetPresetManager();
    const std::vector<PresetDataId> presets = mController.GetWorkingSet();
    if (presets.empty())
    {
        mController.mSingleInstrument = true;
        mController.mMultiInstrument = false;
        mController.SetStatus("All presets shared the same instrument", kStatusSuccess);
        return;
    }
    const std::vector<std::string> paths = mController.GetPresetFilePaths(presets);
    int32_t previous = 0;
    for (size_t index = 0; index < presets.size(); ++index)
    {
        const PresetDataId& id = presets[index];
        PresetData preset;
        const std::string& path = paths[index];
        // An unreadable preset has no instrument to compare: the presets are not known to share one.
        if (path.empty() || !manager.ReadPresetFile(path, preset, kReadPresetUpgrade))
        {
            mController.mSingleInstrument = false;
            mController.mMultiInstrument = false;
            mController.SetStatus("Can't read preset " + (path.empty() ? id.mName : path), kStatusError);
            return;
        }
        const int32_t key = preset.mId.mInstrumentKey;
        if (previous != 0 && previous != key)
        {
            mController.mSingleInstrument = false;
            mController.mMultiInstrument = false;
            mController.SetStatus("All presets doesnt share the same instrument", kStatusError);
            return;
        }
        previous = key;
    }
    mController.mSingleInstrument = true;
    mController.mMultiInstrument = previous == static_cast<int32_t>(kPresetPlayerInstrumentKey);
    mController.SetStatus("All presets shared the same instrument", kStatusSuccess);
}

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager
