#include "jucevelmoralib/src/widgets/textbox/TextBoxControlled.h"

#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/buttons/ButtonControlled.h"

#include "basictools/CException.h"
#include "basictools/stlutils/Numbers.h"

#include <algorithm>
#include <cstring>

namespace Velmora::JuceVelmoraLib {

namespace {

bool IsNumberType(int32_t inType)
{
    return inType == TextBox::kDecimal || inType == TextBox::kHexadecimal;
}

} // namespace

TextBoxControlled::TextBoxControlled(const std::string& inName, const STextBoxAttribute& inAttributes,
                                     DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId)
    : TextBox(inName, inAttributes), IViewControlled(inGenerator, {inParamId}, this)
{
}

TextBoxControlled::~TextBoxControlled()
{
    // A box destroyed while editing leaves no gesture open in the host.
    EndGesture();
}

std::unique_ptr<TextBox> TextBoxControlled::Create(const XmlNode& inNode, const std::string& inName,
                                                   IMidiAssignmentManager* /*inMidiManager*/,
                                                   DeclarativeUI::SShared& ioShared)
{
    const STextBoxAttribute attributes = GetTextBoxAttribute(inNode, ioShared);
    if (!AttributeReader(&inNode, ioShared, false).Has("param"))
        return std::make_unique<TextBox>(inName, attributes);
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    auto box = std::make_unique<TextBoxControlled>(inName, attributes, ioShared.GetParameterControllerGenerator(),
                                                   params.mParamId);
    DeclarativeUI::IParameterController& controller = box->GetParamController();
    if (!controller.IsDataParam())
    {
        if (!controller.IsDiscrete())
            throw CException(inName + ": TextBox parameter must be data or discrete.", "TextBoxControlled", __LINE__);
        if (!IsNumberType(attributes.mDataType))
            throw CException(inName + ": TextBox with discrete param must have data-type=\"dec\" or data-type=\"hex\".",
                             "TextBoxControlled", __LINE__);
    }
    box->DecodeText();
    return box;
}

void TextBoxControlled::InitAfterBuild()
{
    TextBox::InitAfterBuild();
    DecodeText();
}

void TextBoxControlled::DecodeText()
{
    DeclarativeUI::IParameterController& controller = GetParamController();
    const bool hexadecimal = GetDataType() == kHexadecimal;
    std::string text;
    if (controller.IsDataParam())
    {
        const auto data = controller.GetDataValue();
        const auto* bytes = static_cast<const unsigned char*>(data.mData);
        if (IsNumberType(GetDataType()))
        {
            uint32_t value = 0;
            for (size_t i = 0; i < std::min<size_t>(data.mSize, 4) && bytes != nullptr; ++i)
                value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
            text = FormatNumber(value, hexadecimal);
        }
        else if (bytes != nullptr)
            // The block is padded with zero bytes after the text.
            text.assign(reinterpret_cast<const char*>(bytes),
                        strnlen(reinterpret_cast<const char*>(bytes), data.mSize));
    }
    else
    {
        const int32_t index = DiscreteIndexOf(controller.GetValue(), controller.GetItemCount());
        // A negative offset may show numbers below 0.
        const int64_t shown = static_cast<int64_t>(index) + GetDiscreteOffset();
        text = shown < 0 ? "-" + FormatNumber(static_cast<uint64_t>(-shown), hexadecimal)
                         : FormatNumber(static_cast<uint64_t>(shown), hexadecimal);
    }
    if (text.empty() && IsForceEmptyText() && !IsEditing())
        text = GetEmptyText();
    if (text != GetNormalDrawable().GetText())
    {
        SetText(text);
        if (IsEllipsizing())
            SetFullText(text);
        SetEditorContent(ToJuceText(text));
        if (IsHideMode() && !IsEditing())
            ShowEditorForText();
        RepaintPaintArea();
    }
    if (mTextUpdatedSignal != nullptr)
        (*mTextUpdatedSignal)(GetNormalDrawable().GetText());
}

void TextBoxControlled::EncodeText()
{
    TextBox::EncodeText();
    DeclarativeUI::IParameterController& controller = GetParamController();
    if (!mGestureOpen && AreNotificationsOn())
    {
        controller.BeginEdit();
        mGestureOpen = true;
    }
    const std::string& shown = GetNormalDrawable().GetText();
    const bool hexadecimal = GetDataType() == kHexadecimal;
    if (controller.IsDataParam())
    {
        std::vector<char> bytes;
        if (IsNumberType(GetDataType()))
        {
            if (const auto value = ParseNumber(shown, hexadecimal, "EncodeText"))
                for (int i = 0; i < 4; ++i)
                    bytes.push_back(static_cast<char>((*value >> (8 * i)) & 0xFFu));
        }
        else
            bytes.assign(shown.begin(), shown.end());
        bytes.resize(controller.GetDataSize(), 0);
        controller.SetDataValue(bytes.data(), bytes.size(), true);
        return;
    }
    const int32_t count = controller.GetItemCount();
    // Typed text that is no number (or too long to be an index) brings the shown value back.
    const auto entered =
        shown.size() >= 10 ? std::nullopt : WholeNumber<long long>::Value(shown, hexadecimal ? 16 : 10);
    if (!entered)
    {
        DecodeText();
        return;
    }
    long long index = *entered - GetDiscreteOffset();
    const bool echo = index < 0 || index >= count;
    index = std::clamp<long long>(index, 0, std::max(count - 1, 0));
    SetValue(count > 1 ? static_cast<float>(index) / static_cast<float>(count - 1) : 0.0f, echo);
}

void TextBoxControlled::EndGesture()
{
    if (!mGestureOpen)
        return;
    GetParamController().EndEdit();
    mGestureOpen = false;
}

void TextBoxControlled::NotifyTextValidated(bool inValidated)
{
    TextBox::NotifyTextValidated(inValidated);
    EndGesture();
}

void TextBoxControlled::textEditorFocusLost(juce::TextEditor& inEditor)
{
    TextBox::textEditorFocusLost(inEditor);
    // Focus leaving without validation (Tab away, another widget) still ends the session.
    EndGesture();
}

bool TextBoxControlled::RegisterSignalImpl(const std::string& inName)
{
    using namespace DeclarativeUI;
    if (inName != "TextUpdated")
        return TextBox::RegisterSignalImpl(inName);
    // Kept when asked for again: earlier connections stay valid.
    if (mTextUpdatedSignal == nullptr)
        mTextUpdatedSignal = std::make_unique<boost::signals2::signal<void(const std::string&)>>();
    RegisterSignal(inName, e_void_string, mTextUpdatedSignal.get());
    return true;
}

CodeBox::CodeBox(const std::string& inName, const STextBoxAttribute& inAttributes)
    : TextBox(inName, inAttributes), mSyntaxCharacters("/<=>")
{
}

std::unique_ptr<CodeBox> CodeBox::Create(const XmlNode& inNode, const std::string& inName,
                                         DeclarativeUI::SShared& ioShared)
{
    return std::make_unique<CodeBox>(inName, GetTextBoxAttribute(inNode, ioShared));
}

std::vector<std::pair<std::string, juce::Colour>> CodeBox::SplitColouredRuns(const std::string& inText) const
{
    std::vector<std::pair<std::string, juce::Colour>> runs;
    const auto add = [&](std::string inRun, uint32_t inColour)
    {
        if (!inRun.empty())
            runs.emplace_back(std::move(inRun), juce::Colour(inColour));
    };
    size_t start = 0;
    size_t i = 0;
    while (i < inText.size())
    {
        const char c = inText[i];
        if (mSyntaxCharacters.find(c) != std::string::npos)
        {
            add(inText.substr(start, i - start), kPlainColour);
            add(std::string(1, c), kSyntaxColour);
            start = ++i;
        }
        else if (c == '"')
        {
            add(inText.substr(start, i - start), kPlainColour);
            const size_t close = inText.find('"', i + 1);
            const size_t stop = close == std::string::npos ? inText.size() : close + 1;
            add(inText.substr(i, stop - i), kQuotedColour);
            start = i = stop;
        }
        else
            ++i;
    }
    add(inText.substr(start), kPlainColour);
    return runs;
}

void CodeBox::SetColouredText(const std::string& inText)
{
    juce::TextEditor& editor = GetEditor();
    // Shown first, so that the editor's change message finds the same text and keeps the runs.
    SetText(inText);
    editor.clear();
    for (const auto& [run, colour] : SplitColouredRuns(inText))
    {
        editor.setColour(juce::TextEditor::textColourId, colour);
        editor.moveCaretToEnd();
        editor.insertTextAtCaret(ToJuceText(run));
    }
    editor.setColour(juce::TextEditor::textColourId, juce::Colour(kPlainColour));
}

} // namespace Velmora::JuceVelmoraLib
