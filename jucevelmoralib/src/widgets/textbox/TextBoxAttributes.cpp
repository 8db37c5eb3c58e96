// The text box out of the GUI description: the attribute record and the attribute map.

#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CException.h"
#include "basictools/SafeInput.h"

#include <utility>

namespace Velmora::JuceVelmoraLib {

namespace {

using Record = TextBox::STextBoxAttribute;

std::string UnknownDataType(std::string_view inLabel, std::string_view, std::string_view inText)
{
    return std::string(inLabel) + ": unknown data type '" + std::string(inText) + "'";
}

// The plain rows in the order they are read, in runs: the password, the cursor, the lines and the
// colours, which depend on other attributes or refuse values, are read between the runs.
const AttributeTable<Record>* TextBoxRuns()
{
    using R = Record;
    static const AttributeNames<TextBox::DataType> dataTypes{{{"string", TextBox::kString},
                                                              {"filename", TextBox::kFileName},
                                                              {"limited-string", TextBox::kLimitedString},
                                                              {"dec", TextBox::kDecimal},
                                                              {"hex", TextBox::kHexadecimal}},
                                                             UnknownDataType};
    static const AttributeTable<R> runs[] = {
        AttributeTable<R>{{"data-type", &R::mDataType, dataTypes, TextBox::kString}},
        AttributeTable<R>{{"editable", &R::mEditable, AttributeParse::Flag, false}},
        AttributeTable<R>{
            {"fit-to-text", &R::mFitToText, AttributeParse::Flag, false},
            {"show-scrollbar", &R::mShowScrollBar, AttributeParse::Flag, false},
            {"scrollbar-width", &R::mScrollBarWidth, AttributeParse::Number, -1},
            {"max-length", &R::mMaxLength, AttributeParse::Number, 0},
        },
        AttributeTable<R>{{"immediate-text-update", &R::mImmediateTextUpdate, AttributeParse::Flag, true}},
        AttributeTable<R>{
            {"empty-text", &R::mEmptyText, AttributeParse::Text, ""},
            {"dont-edit-on-simple-click", &R::mDontEditOnSimpleClick, AttributeParse::Flag, false},
            {"discrete-offset", &R::mDiscreteOffset, AttributeParse::Number, 0},
            {"justify-text-editor", &R::mJustifyTextEditor, AttributeParse::Flag, false},
            {"hide-editor-if-not-focused", &R::mHideEditorIfNotFocused, AttributeParse::Flag, false},
            {"force-empty-text", &R::mForceEmptyText, AttributeParse::Flag, false},
        },
    };
    return runs;
}

} // namespace

TextBox::STextBoxAttribute TextBox::GetTextBoxAttribute(const XmlNode& inNode, DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    const std::string tag = reader.Tag();
    STextBoxAttribute record;
    const AttributeTable<Record>* runs = TextBoxRuns();
    runs[0].Read(reader, record);
    if (reader.Has("password-char"))
    {
        const std::string text = reader.Text("password-char");
        // A malformed text is refused before the toolkit decodes it.
        const juce::String decoded = IsValidUtf8(text) ? ToJuceText(text) : juce::String();
        if (decoded.length() != 1 || decoded[0] > 0xFFFF)
            throw CException(tag + ": password-char: must be only one unicode character.", "GetTextBoxAttribute",
                             __LINE__);
        record.mPasswordChar = decoded[0];
    }
    runs[1].Read(reader, record);
    if (record.mEditable)
        record.mUseIBeamCursor = reader.Flag("use-ibeam-cursor", false);
    runs[2].Read(reader, record);
    if (reader.Has("multiline"))
    {
        record.mMultiline = reader.Flag("multiline", false);
        record.mReturnStartsNewLine = reader.Flag("return-starts-new-line", false);
    }
    runs[3].Read(reader, record);
    // Transparent white means "no colour", so it cannot be given as one.
    for (const auto& [name, member] : {std::pair{"highlight-color", &Record::mHighlightColour},
                                       std::pair{"highlighted-text-color", &Record::mHighlightedTextColour},
                                       std::pair{"focused-border-color", &Record::mFocusedBorderColour}})
    {
        std::optional<juce::Colour>& colour = record.*member;
        colour = reader.Colour(name);
        if (colour && colour->getARGB() == 0x00FFFFFFu)
            throw CException(std::string("Cannot use transparentwhite colour for attribute ") + name +
                                 " on component " + tag + " as it is the default value",
                             "GetTextBoxAttribute", __LINE__);
    }
    runs[4].Read(reader, record);
    return record;
}

class TextBoxAttributes
{
public:
    using Self = TextBox;

    static AttributesMap Build(const AttributesMap& inParent)
    {
        AttributesMap map("textbox", inParent);
        const auto def =
            [&map]<class T>(std::string_view inName, AttributeValue inDefault, auto inGet, void (*inSet)(Self&, T))
        {
            map.Def(inName, AttributeTypeOf<T>(), std::move(inDefault),
                    AttributesMap::WrapGetter<Self>(inGet, classic_function_tag{}),
                    AttributesMap::WrapSetter<Self, T>(inSet, classic_function_tag{}));
        };
        const auto editorColour = [&](std::string_view inName, int inId)
        {
            map.Def(
                inName, AttributeType::Colour, juce::Colour(0x00FFFFFFu),
                [inId](const AttributesHolder& inHolder)
                { return AttributeValue(dynamic_cast<const Self&>(inHolder).GetEditorColour(inId)); },
                [inId](AttributesHolder& ioHolder, const AttributeValue& inValue)
                { dynamic_cast<Self&>(ioHolder).SetEditorColour(inId, AttributeCast<juce::Colour>(inValue)); });
        };
        def(
            "editable", false, [](const Self& inSelf) { return inSelf.IsEditableAndEnabled(); },
            +[](Self& ioSelf, bool inOn) { ioSelf.SetEditable(inOn); });
        map.DefReadWrite("show-scrollbar", &Self::mShowScrollBar, false);
        editorColour("highlight-color", juce::TextEditor::highlightColourId);
        editorColour("highlighted-text-color", juce::TextEditor::highlightedTextColourId);
        def(
            "focused-border-color", juce::Colour(0x00FFFFFFu),
            [](const Self& inSelf) { return inSelf.mFocusedBorderColour.value_or(juce::Colour(0x00FFFFFFu)); },
            +[](Self& ioSelf, juce::Colour inColour)
            {
                // Transparent white is "no colour": the border and the caret fall back as unset.
                ioSelf.mFocusedBorderColour =
                    inColour.getARGB() == 0x00FFFFFFu ? std::nullopt : std::optional<juce::Colour>(inColour);
            });
        def(
            "multiline", false, [](const Self& inSelf) { return inSelf.mMultiline; },
            +[](Self& ioSelf, bool inOn) { ioSelf.SetEditorMultiLine(inOn); });
        def(
            "return-starts-new-line", false, [](const Self& inSelf) { return inSelf.mReturnStartsNewLine; },
            +[](Self& ioSelf, bool inOn) { ioSelf.SetEditorReturnStartsNewLine(inOn); });
        map.DefReadWrite("immediate-text-update", &Self::mImmediateTextUpdate, true);
        def(
            "empty-text", std::string(), [](const Self& inSelf) { return inSelf.mEmptyText; },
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
