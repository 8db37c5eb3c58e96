#pragma once

// Text boxes of the GUI description: the parameter-bound box, which shows a data parameter's text
// or a discrete parameter's index as a number and writes what is entered inside one gesture per
// editing session, and the code box, which shows a text in coloured runs.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class IMidiAssignmentManager;

class TextBoxControlled : public TextBox, public DeclarativeUI::IViewControlled
{
public:
    TextBoxControlled(const std::string& inName, const STextBoxAttribute& inAttributes,
                      DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId);
    ~TextBoxControlled() override;

    // The creator of the tag "textbox": a plain box without "param".
    static std::unique_ptr<TextBox> Create(const XmlNode& inNode, const std::string& inName,
                                           IMidiAssignmentManager* inMidiManager, DeclarativeUI::SShared& ioShared);

    bool RegisterSignalImpl(const std::string& inName) override;
    void NotifyTextValidated(bool inValidated) override;
    void EncodeText() override;
    void textEditorFocusLost(juce::TextEditor& inEditor) override;
    // The element's attributes replaced the text part that the creation filled: it shows the
    // parameter's text again.
    void InitAfterBuild() override;
    // Parameter to display.
    virtual void DecodeText();
    void OnParamChanged(uint32_t) override { DecodeText(); }

    bool IsGestureOpen() const noexcept { return mGestureOpen; }

private:
    void EndGesture();

    bool mGestureOpen = false;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mTextUpdatedSignal;
};

class CodeBox : public TextBox
{
public:
    static constexpr uint32_t kPlainColour = 0xFFADD8E6u;
    static constexpr uint32_t kSyntaxColour = 0xFF808080u;
    static constexpr uint32_t kQuotedColour = 0xFFFF8C00u;

    CodeBox(const std::string& inName, const STextBoxAttribute& inAttributes);

    static std::unique_ptr<CodeBox> Create(const XmlNode& inNode, const std::string& inName,
                                           DeclarativeUI::SShared& ioShared);

    // The text in runs of one colour each, in order.
    std::vector<std::pair<std::string, juce::Colour>> SplitColouredRuns(const std::string& inText) const;
    // Replaces the editor's content by the text in coloured runs.
    void SetColouredText(const std::string& inText);

private:
    std::string mSyntaxCharacters;
};

} // namespace Velmora::JuceVelmoraLib
