#include "jucevelmoralib/src/presets/PresetBrowser/SmartSearchBar.h"

#include "jucevelmoralib/src/core/DeclarativeUI/SignalConnector.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include <limits>

namespace Velmora::JuceVelmoraLib {

std::unique_ptr<SmartSearchBar> SmartSearchBar::Create(const XmlNode& inNode, const std::string& inName,
                                                       DeclarativeUI::SShared& ioShared)
{
    STextBoxAttribute attributes = GetTextBoxAttribute(inNode, ioShared);
    attributes.mEditable = true;
    auto bar = std::make_unique<SmartSearchBar>(inName, attributes);
    const WidgetAttributeReader reader(inNode, ioShared);
    bar->SetRefreshDelay(XMLUtils::GetIntAttribute("refresh-delay", &inNode, reader.GetStyle(), 400,
                                                   ioShared.GetDoubleConstants(), XMLUtils::kNoIntMaximum));
    return bar;
}

SmartSearchBar::SmartSearchBar(const std::string& inName, const STextBoxAttribute& inAttributes)
    : TextBox(inName, inAttributes)
{
    AddEditorKeyListener(this);
    SetEditorInputFilter(
        std::make_unique<juce::TextEditor::LengthAndCharacterRestriction>(kMaxLength, kAllowedCharacters));
}

SmartSearchBar::~SmartSearchBar()
{
    stopTimer(kRefreshTimer);
    stopTimer(kReturnTimer);
    RemoveEditorKeyListener(this);
}

bool SmartSearchBar::RegisterSignalImpl(const std::string& inName)
{
    if (inName == "SearchChanged")
        RegisterSignal(inName, DeclarativeUI::e_void_void, &mSearchChanged);
    else if (inName == "SearchChangedString")
        RegisterSignal(inName, DeclarativeUI::e_void_string, &mSearchChangedString);
    else if (inName == "IsEmpty")
        RegisterSignal(inName, DeclarativeUI::e_void_int, &mIsEmpty);
    else
        return TextBox::RegisterSignalImpl(inName);
    return true;
}

bool SmartSearchBar::RegisterSlotImpl(const std::string& inName)
{
    if (inName != "ClearSearchBar")
        return TextBox::RegisterSlotImpl(inName);
    RegisterSlot<void()>(
        inName, DeclarativeUI::e_void_void, [this] { ClearSearchBar(); }, getName().toStdString());
    return true;
}

void SmartSearchBar::OnTextUpdated()
{
    stopTimer(kRefreshTimer);
    startTimer(kRefreshTimer, mRefreshDelay);
    mIsEmpty(GetShownText().empty() ? 1 : 0);
}

void SmartSearchBar::textEditorTextChanged(juce::TextEditor& inEditor)
{
    TextBox::textEditorTextChanged(inEditor);
    if (IsImmediateTextUpdate())
        OnTextUpdated();
}

void SmartSearchBar::SetTextBoxText(const std::string& inText)
{
    mSettingText = true;
    TextBox::SetTextBoxText(inText);
    mSettingText = false;
    OnTextUpdated();
}

void SmartSearchBar::FilterInputText(const std::string& inText)
{
    const std::string before = GetNormalDrawable().GetText();
    TextBox::FilterInputText(inText);
    if (!mSettingText && !IsImmediateTextUpdate() && GetNormalDrawable().GetText() != before)
        OnTextUpdated();
}

void SmartSearchBar::ClearWithoutSearch()
{
    mSettingText = true;
    TextBox::SetTextBoxText({});
    mSettingText = false;
    mIsEmpty(1);
}

void SmartSearchBar::textEditorReturnKeyPressed(juce::TextEditor& inEditor)
{
    // The delay may be the largest the attribute allows: no room is left for the extra 5 ms.
    constexpr int kLongest = std::numeric_limits<int>::max();
    startTimer(kReturnTimer, mRefreshDelay > kLongest - 5 ? kLongest : mRefreshDelay + 5);
    TextBox::textEditorReturnKeyPressed(inEditor);
}

bool SmartSearchBar::keyPressed(const juce::KeyPress& inKey, juce::Component* /*inOrigin*/)
{
    return SmartComponent::keyPressed(inKey);
}

void SmartSearchBar::timerCallback(int inTimerId)
{
    stopTimer(inTimerId);
    if (inTimerId == kRefreshTimer)
    {
        OnSearchChanged();
        mSearchChanged();
        mSearchChangedString(GetShownText());
    }
    else if (inTimerId == kReturnTimer)
    {
        OnReturnDelayElapsed();
    }
}

void SmartSearchBar::ClearSearchBar()
{
    SetTextBoxText("");
    mIsEmpty(1);
    startTimer(kRefreshTimer, mRefreshDelay);
}

} // namespace Velmora::JuceVelmoraLib
