#pragma once

#include "jucevelmoralib/src/widgets/sliders/ISlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::DeclarativeUI {

// A slider that shows its value as a line of text (drawn by the component's text part) and, when
// keyboard-editable, takes a typed number through an in-place editor. A click gives it the focus;
// a digit, '-' or '.' opens the editor; Return applies, Escape or a click elsewhere drops the entry.
// Message thread only.
class TextSlider : public ISlider, public juce::TextEditor::Listener
{
public:
    static constexpr std::string_view kViewName = "textslider";
    // What the editor and the typed-key filter accept.
    static constexpr const char* kNumberCharacters = "-0.123456789";
    static constexpr int kMaxTypedCharacters = 6;
    // A press at least this long opens the editor on release (with "show-text-editor-on-click").
    static constexpr int kEditorClickMs = 134;

    enum class ItemOrder : int32_t
    {
        Unordered = 0,
        Ascending = 1,
        Descending = 2,
    };

    TextSlider(const std::string& inName, const ISliderAttribute& inAttribute,
               IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inParamIds);
    ~TextSlider() override;

    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel) override;
    void mouseMagnify(const juce::MouseEvent& inEvent, float inScale) override;
    void enablementChanged() override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    void focusGained(FocusChangeType inCause) override;
    void focusLost(FocusChangeType inCause) override;

    void UpdateAfterChildrenLoading() override;
    void Paint(juce::Graphics& ioGraphics) override;
    const AttributesMap& GetAttributesMap() const override;
    void UpdateFromParam(uint32_t inParamId) override;
    void SetParamIdxToPaint(size_t inIndex) override;
    void OnParamControllerRecreated(size_t inIndex, uint32_t inParamId) override;
    void PaintValueSpan(juce::Graphics& ioGraphics, juce::Colour inA, juce::Colour inB, bool inMirrored, float inFrom,
                        float inLength) override;
    void PaintValueMarker(juce::Graphics& ioGraphics, juce::Colour inA, juce::Colour inB, uint32_t inParamId,
                          float inValue) override;
    void PaintRange(juce::Graphics& ioGraphics, const FeedbackRange& inRange, juce::Colour inColour,
                    juce::Colour inSecond, uint32_t inParamId) override;
    void SetSpecificAttributes(const rapidxml::xml_node<>& inNode, SShared& ioShared) override;
    void SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, SShared& ioShared) override;
    bool HandleMouseEvent(int inKind, const juce::MouseEvent& inEvent, uint32_t& ioParamId) override;
    bool CanFeaturesHandleMouse() const override { return !mMouseDownOnText; }
    std::string_view GetViewName() const override { return kViewName; }

    void textEditorTextChanged(juce::TextEditor& ioEditor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& ioEditor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& ioEditor) override;
    void textEditorFocusLost(juce::TextEditor& ioEditor) override;

    void ShowTextEditor(bool inShow);
    // Whether the painted list's value names are all numbers, and their order.
    void ScanItemNames();
    // The text for the painted parameter by the display rules (prefix included).
    std::string MakeValueText(uint32_t inParamId);
    // The normalized value a typed number stands for; false when it picks no value.
    bool ValueForTypedNumber(uint32_t inParamId, float inNumber, float& outValue);
    // The text area's width with the arrows beside it.
    void NarrowTextForArrows();
    juce::TextEditor& GetEditor() noexcept { return mValueEditor; }
    bool IsEditing() const noexcept { return mEditing; }
    bool IsFocused() const noexcept { return mHasKeyboardFocus; }
    bool IsGlobalMouseListener() const noexcept { return mGlobalListener; }

    // "Leading number, rest ignored, 0 when none".
    static float LeadingNumber(const std::string& inText);
    // The characters of the text that a typed number may contain.
    static std::string NumberCharactersOf(const std::string& inText);

    bool mDisplayTooltip = false;
    bool mDisplayMapping = true;
    bool mDisplayUnit = false;
    std::string mUnit;
    bool mDisplayParamText = false;
    bool mAdaptPrecision = false;
    bool mShowTextEditorOnClick = false;
    std::vector<ParameterInfo> mTooltipEntries;
    int32_t mPrecisionDisplayed = 3;
    bool mKbdEditable = true;
    bool mItemNamesNumeric = false;
    ItemOrder mItemNamesOrder = ItemOrder::Unordered;
    std::map<float, std::string> mTextForValue;
    float mSpanHeight = 0.2f;
    bool mRoundedSpan = false;
    bool mBipolarSpanEqualThickness = false;
    bool mValueMarker = false;
    bool mFuzzyMarkerSpan = false;
    bool mDisplayArrows = false;
    juce::Colour mArrowsColour{0x00000000u};
    juce::Colour mArrowsHoverColour{0x00000000u};
    juce::Font mArrowsFont;
    std::string mArrowIcon;
    float mArrowsSize = -1.0f;
    bool mMouseDownOnText = false;
    std::string mTextPrefix;

private:
    // The desktop delivers the slider's own events a second time while it listens globally.
    bool IsDesktopRepeat(int inKind, const juce::MouseEvent& inEvent);
    void StopListeningGlobally();
    void UpdateValueText(uint32_t inParamId, bool inForced);
    int32_t MarkerTopHeight() const { return mValueMarker ? (getHeight() + 1) / 2 : getHeight(); }
    float ArrowPixelSize() const;

    juce::TextEditor mValueEditor;
    bool mEditing = false;
    bool mHasKeyboardFocus = false;
    bool mGlobalListener = false;
    int mLastEventKind = -1;
    juce::Time mLastEventTime;
    juce::Point<float> mLastEventPosition;
};

} // namespace Velmora::DeclarativeUI
