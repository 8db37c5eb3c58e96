// The text slider's keyboard entry and its mouse callbacks, which also see every other component's
// events once the slider listens on the desktop.
#include "jucevelmoralib/src/widgets/sliders/views/TextSlider.h"

#include "basictools/mapping/MappingDisplay.h"

#include <algorithm>
#include <cmath>

namespace Velmora::DeclarativeUI {

void TextSlider::ShowTextEditor(bool inShow)
{
    mEditing = inShow;
    ADrawable& drawable = GetNormalDrawable();
    if (drawable.IsTextDisplayed() == inShow)
    {
        drawable.SetTextDisplayed(!inShow);
        RepaintPaintArea();
    }
    mValueEditor.setWantsKeyboardFocus(inShow);
    mValueEditor.setVisible(inShow);
    mValueEditor.setInterceptsMouseClicks(inShow, inShow);
    mValueEditor.setCaretVisible(inShow);
    if (inShow)
        mValueEditor.grabKeyboardFocus();
    else
    {
        mValueEditor.clear();
        StopListeningGlobally();
        mHasKeyboardFocus = false;
    }
    repaint();
}

void TextSlider::StopListeningGlobally()
{
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
    mGlobalListener = false;
}

bool TextSlider::HandleMouseEvent(int inKind, const juce::MouseEvent& /*inEvent*/, uint32_t& /*ioParamId*/)
{
    if (inKind != MouseEventKind::Down || !mKbdEditable)
        return false;
    if (mHasKeyboardFocus)
    {
        const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
        if (focused != nullptr && (focused == this || isParentOf(focused)))
            return false;
    }
    mValueEditor.clear();
    grabKeyboardFocus();
    mHasKeyboardFocus = true;
    repaint();
    return false;
}

bool TextSlider::keyPressed(const juce::KeyPress& inKey)
{
    if (!mKbdEditable || !mHasKeyboardFocus || mEditing)
        return SmartComponent::keyPressed(inKey);
    const juce::juce_wchar character = inKey.getTextCharacter();
    const std::string typed =
        character > 0 && character < 128 ? NumberCharactersOf(std::string(1, static_cast<char>(character))) : "";
    const bool plainReturn =
        inKey.getKeyCode() == juce::KeyPress::returnKey && !inKey.getModifiers().isAnyModifierKeyDown();
    if (!typed.empty() || inKey.getKeyCode() == juce::KeyPress::escapeKey || plainReturn)
        return mValueEditor.keyPressed(inKey);
    ShowTextEditor(false);
    return SmartComponent::keyPressed(inKey);
}

void TextSlider::focusGained(FocusChangeType inCause)
{
    mHasKeyboardFocus = true;
    SmartComponent::focusGained(inCause);
}

void TextSlider::focusLost(FocusChangeType inCause)
{
    mHasKeyboardFocus = false;
    SmartComponent::focusLost(inCause);
}

void TextSlider::textEditorTextChanged(juce::TextEditor& /*ioEditor*/)
{
    if (!mHasKeyboardFocus || mEditing)
        return;
    const juce::Rectangle<float> area = GetNormalDrawable().GetTextPart().GetPixelBounds();
    mValueEditor.setBounds(area.getSmallestIntegerContainer());
    juce::Font font = GetNormalDrawable().GetTextPart().GetScaledFont();
    font.setHeight(
        std::clamp(std::min(static_cast<float>(mValueEditor.getHeight()) + 2.0f, font.getHeight()), 0.1f, 10000.0f));
    mValueEditor.applyFontToAllText(font, true);
    ShowTextEditor(true);
}

bool TextSlider::ValueForTypedNumber(uint32_t inParamId, float inNumber, float& outValue)
{
    auto& controller = GetParamController(inParamId);
    if (controller.IsDiscrete())
    {
        const int32_t n = controller.GetItemCount();
        const auto spread = [&](int64_t inIndex)
        { return n > 1 ? static_cast<float>(inIndex) / static_cast<float>(n - 1) : 0.0f; };
        if (!mItemNamesNumeric)
        {
            outValue = spread(std::max<int64_t>(0, static_cast<int64_t>(std::trunc(inNumber))));
            return true;
        }
        const std::vector<std::string> names = controller.GetItems();
        if (names.empty())
            return false;
        std::vector<float> numbers;
        numbers.reserve(names.size());
        for (const auto& name : names)
            numbers.push_back(LeadingNumber(name));
        size_t index = 0;
        switch (mItemNamesOrder)
        {
        case ItemOrder::Ascending:
            index = static_cast<size_t>(std::lower_bound(numbers.begin(), numbers.end(), inNumber) - numbers.begin());
            break;
        case ItemOrder::Descending:
            index = static_cast<size_t>(
                std::lower_bound(numbers.begin(), numbers.end(), inNumber, std::greater<float>()) - numbers.begin());
            break;
        case ItemOrder::Unordered:
        {
            const auto found = std::find(numbers.begin(), numbers.end(), inNumber);
            if (found == numbers.end())
                return false;
            index = static_cast<size_t>(found - numbers.begin());
            break;
        }
        }
        index = std::min(index, names.size() - 1);
        outValue = spread(static_cast<int64_t>(index));
        return true;
    }
    outValue = MappingTools::MappedToNormalized(GetMappingFor(inParamId), inNumber);
    return true;
}

void TextSlider::textEditorReturnKeyPressed(juce::TextEditor& ioEditor)
{
    if (!mEditing)
        return;
    // The number is for the parameter whose text was shown: the painted one.
    const uint32_t painted = PaintedParamId();
    const float typed = LeadingNumber(ioEditor.getText().toStdString());
    float value = 0.0f;
    if (!ValueForTypedNumber(painted, typed, value))
        return;
    // ApplyValue takes the slider's orientation; the typed number is the parameter's own value.
    auto& controller = GetParamController(painted);
    controller.BeginEdit();
    ApplyValue(painted, GetMappingFor(painted), false, ToSliderValue(value));
    controller.EndEdit();
    ShowTextEditor(false);
}

void TextSlider::textEditorEscapeKeyPressed(juce::TextEditor& /*ioEditor*/)
{
    ShowTextEditor(false);
}

void TextSlider::textEditorFocusLost(juce::TextEditor& /*ioEditor*/)
{
    ShowTextEditor(false);
}

// ---- mouse ----

bool TextSlider::IsDesktopRepeat(int inKind, const juce::MouseEvent& inEvent)
{
    const bool repeat = mGlobalListener && inKind == mLastEventKind && inEvent.eventTime == mLastEventTime &&
                        inEvent.position == mLastEventPosition;
    mLastEventKind = inKind;
    mLastEventTime = inEvent.eventTime;
    mLastEventPosition = inEvent.position;
    return repeat;
}

void TextSlider::mouseDown(const juce::MouseEvent& inEvent)
{
    if (inEvent.eventComponent != this)
    {
        // A click anywhere else ends the entry.
        if (mKbdEditable && inEvent.eventComponent != &mValueEditor)
            ShowTextEditor(false);
        return;
    }
    if (IsDesktopRepeat(MouseEventKind::Down, inEvent))
        return;
    const auto& text = GetNormalDrawable().GetTextPart();
    const juce::Rectangle<float> bounds = text.GetTextBounds(GetNormalDrawable().GetText(), true);
    mMouseDownOnText = bounds.contains(inEvent.position);
    ISlider::mouseDown(inEvent);
    // The slider may be gone by the time the call runs.
    juce::MessageManager::callAsync(
        [safe = juce::Component::SafePointer<TextSlider>(this)]
        {
            if (safe == nullptr)
                return;
            juce::Desktop::getInstance().addGlobalMouseListener(safe.getComponent());
            safe->mGlobalListener = true;
        });
}

void TextSlider::mouseUp(const juce::MouseEvent& inEvent)
{
    if (inEvent.eventComponent != this || IsDesktopRepeat(MouseEventKind::Up, inEvent))
        return;
    if (mShowTextEditorOnClick && mKbdEditable && !inEvent.mouseWasDraggedSinceMouseDown() &&
        inEvent.getLengthOfMousePress() >= kEditorClickMs)
        textEditorTextChanged(mValueEditor);
    ISlider::mouseUp(inEvent);
}

void TextSlider::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (inEvent.eventComponent == this && !IsDesktopRepeat(MouseEventKind::Drag, inEvent))
        ISlider::mouseDrag(inEvent);
}

void TextSlider::mouseMove(const juce::MouseEvent& inEvent)
{
    if (inEvent.eventComponent == this && !IsDesktopRepeat(MouseEventKind::Move, inEvent))
        ISlider::mouseMove(inEvent);
}

void TextSlider::mouseEnter(const juce::MouseEvent& inEvent)
{
    if (inEvent.eventComponent == this)
        ISlider::mouseEnter(inEvent);
}

void TextSlider::mouseExit(const juce::MouseEvent& inEvent)
{
    if (inEvent.eventComponent == this)
        ISlider::mouseExit(inEvent);
}

void TextSlider::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    if (inEvent.eventComponent == this && !IsDesktopRepeat(MouseEventKind::DoubleClick, inEvent))
        ISlider::mouseDoubleClick(inEvent);
}

void TextSlider::mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel)
{
    if (inEvent.eventComponent == this && !IsDesktopRepeat(MouseEventKind::WheelDrag, inEvent))
        ISlider::mouseWheelMove(inEvent, inWheel);
}

void TextSlider::mouseMagnify(const juce::MouseEvent& inEvent, float inScale)
{
    if (inEvent.eventComponent != this)
        return;
    if (auto* parent = getParentComponent())
        parent->mouseMagnify(inEvent.getEventRelativeTo(parent), inScale);
}

} // namespace Velmora::DeclarativeUI
