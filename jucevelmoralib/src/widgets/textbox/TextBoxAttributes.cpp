// The text box out of the GUI description: the attribute record and the attribute map.

#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CException.h"

#include <algorithm>
#include <iterator>

namespace Velmora::JuceVelmoraLib {

TextBox::STextBoxAttribute TextBox::GetTextBoxAttribute(const XmlNode& inNode, DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    const std::string tag = reader.Tag();
    STextBoxAttribute record;
    if (reader.Has("data-type"))
    {
        static constexpr const char* kTypes[] = {"string", "filename", "limited-string", "dec", "hex"};
        const std::string type = reader.Text("data-type");
        const auto found = std::find(std::begin(kTypes), std::end(kTypes), type);
        if (found == std::end(kTypes))
            throw CException(tag + ": unknown data type '" + type + "'", "GetTextBoxAttribute", __LINE__);
        record.mDataType = static_cast<int32_t>(found - std::begin(kTypes));
    }
    if (reader.Has("password-char"))
    {
        const std::string text = reader.Text("password-char");
        // A malformed text is refused before the toolkit decodes it.
        const juce::String decoded = IsWholeUtf8(text) ? ToJuceText(text) : juce::String();
        if (decoded.length() != 1 || decoded[0] > 0xFFFF)
            throw CException(tag + ": password-char: must be only one unicode character.", "GetTextBoxAttribute",
                             __LINE__);
        record.mPasswordChar = decoded[0];
    }
    record.mEditable = reader.Flag("editable", false);
    if (record.mEditable)
        record.mUseIBeamCursor = reader.Flag("use-ibeam-cursor", false);
    record.mFitToText = reader.Flag("fit-to-text", false);
    record.mShowScrollBar = reader.Flag("show-scrollbar", false);
    record.mScrollBarWidth = reader.Integer("scrollbar-width", -1);
    record.mMaxLength = reader.Integer("max-length", 0);
    if (reader.Has("multiline"))
    {
        record.mMultiline = reader.Flag("multiline", false);
        record.mReturnStartsNewLine = reader.Flag("return-starts-new-line", false);
    }
    record.mImmediateTextUpdate = reader.Flag("immediate-text-update", true);
    const auto colour = [&](const char* inName, std::optional<juce::Colour>& outColour)
    {
        outColour = reader.Colour(inName);
        if (outColour && outColour->getARGB() == 0x00FFFFFFu)
            throw CException(std::string("Cannot use transparentwhite colour for attribute ") + inName +
                                 " on component " + tag + " as it is the default value",
                             "GetTextBoxAttribute", __LINE__);
    };
    colour("highlight-color", record.mHighlightColour);
    colour("highlighted-text-color", record.mHighlightedTextColour);
    colour("focused-border-color", record.mFocusedBorderColour);
    record.mEmptyText = reader.Text("empty-text");
    record.mDontEditOnSimpleClick = reader.Flag("dont-edit-on-simple-click", false);
    record.mDiscreteOffset = reader.Integer("discrete-offset", 0);
    record.mJustifyTextEditor = reader.Flag("justify-text-editor", false);
    record.mHideEditorIfNotFocused = reader.Flag("hide-editor-if-not-focused", false);
    record.mForceEmptyText = reader.Flag("force-empty-text", false);
    return record;
}

class TextBoxAttributes
{
public:
    using Self = TextBox;

    static AttributesMap Build(const AttributesMap& inParent)
    {
        AttributesMap map("textbox", inParent);
        const auto def = [&map]<class T>(std::string_view inName, AttributeValue inDefault, auto inGet,
                                         void (*inSet)(Self&, T))
        {
            map.Def(inName, AttributeTypeOf<T>(), std::move(inDefault),
                    AttributesMap::WrapGetter<Self>(inGet, classic_function_tag{}),
                    AttributesMap::WrapSetter<Self, T>(inSet, classic_function_tag{}));
        };
        const auto editorColour = [&](std::string_view inName, int inId)
        {
            map.Def(inName, AttributeType::Colour, juce::Colour(0x00FFFFFFu),
                    [inId](const AttributesHolder& inHolder)
                    { return AttributeValue(dynamic_cast<const Self&>(inHolder).GetEditorColour(inId)); },
                    [inId](AttributesHolder& ioHolder, const AttributeValue& inValue)
                    { dynamic_cast<Self&>(ioHolder).SetEditorColour(inId, AttributeCast<juce::Colour>(inValue)); });
        };
        def("editable", false, [](const Self& inSelf) { return inSelf.IsEditableAndEnabled(); },
            +[](Self& ioSelf, bool inOn) { ioSelf.SetEditable(inOn); });
        map.DefReadWrite("show-scrollbar", &Self::mShowScrollBar, false);
        editorColour("highlight-color", juce::TextEditor::highlightColourId);
        editorColour("highlighted-text-color", juce::TextEditor::highlightedTextColourId);
        def("focused-border-color", juce::Colour(0x00FFFFFFu),
            [](const Self& inSelf) { return inSelf.mFocusedBorderColour.value_or(juce::Colour(0x00FFFFFFu)); },
            +[](Self& ioSelf, juce::Colour inColour) { ioSelf.mFocusedBorderColour = inColour; });
        def("multiline", false, [](const Self& inSelf) { return inSelf.mMultiline; },
            +[](Self& ioSelf, bool inOn) { ioSelf.SetEditorMultiLine(inOn); });
        def("return-starts-new-line", false, [](const Self& inSelf) { return inSelf.mReturnStartsNewLine; },
            +[](Self& ioSelf, bool inOn) { ioSelf.SetEditorReturnStartsNewLine(inOn); });
        map.DefReadWrite("immediate-text-update", &Self::mImmediateTextUpdate, true);
        def("empty-text", std::string(), [](const Self& inSelf) { return inSelf.mEmptyText; },
            +[](Self& ioSelf, std::string inText) { ioSelf.SetEmptyText(inText); });
        map.DefReadWrite("discrete-offset", &Self::mDiscreteOffset, int32_t{0});
        return map;
    }
};

const AttributesMap& TextBox::GetAttributesMap() const
{
    static const AttributesMap sMap = TextBoxAttributes::Build(SmartComponent::GetAttributesMap());
    return sMap;
}

} // namespace Velmora::JuceVelmoraLib
