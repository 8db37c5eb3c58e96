#pragma once

// The browser's search field: a text box that publishes its text once the user has paused typing
// for the refresh delay, tells at once whether it is empty, and can be cleared by a slot. Message
// thread only.

#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include <boost/signals2/signal.hpp>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace Velmora::JuceVelmoraLib {

class SmartSearchBar : public TextBox, public juce::MultiTimer, public juce::KeyListener
{
public:
    enum TimerId : int
    {
        kRefreshTimer = 0,
        kReturnTimer = 1,
    };
    static constexpr int kMaxLength = 32;
    static constexpr const char* kAllowedCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";

    // The creator of "smartsearchbar".
    static std::unique_ptr<SmartSearchBar> Create(const XmlNode& inNode, const std::string& inName,
                                                  DeclarativeUI::SShared& ioShared);

    SmartSearchBar(const std::string& inName, const STextBoxAttribute& inAttributes);
    ~SmartSearchBar() override;

    void textEditorTextChanged(juce::TextEditor& inEditor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& inEditor) override;
    void SetTextBoxText(const std::string& inText) override;
    using juce::Component::keyPressed;
    bool keyPressed(const juce::KeyPress& inKey, juce::Component* inOrigin) override;
    void timerCallback(int inTimerId) override;
    // What a bar of its own does after the typing pause and after Return; the plain bar only signals.
    virtual void OnSearchChanged() {}
    virtual void OnReturnDelayElapsed() {}

    void ClearSearchBar();
    // Emptied without starting a search; "IsEmpty" still tells of it.
    void ClearWithoutSearch();
    void SetRefreshDelay(int inMilliseconds) noexcept { mRefreshDelay = inMilliseconds; }
    int GetRefreshDelay() const noexcept { return mRefreshDelay; }
    std::string GetShownText() const { return GetEditorText().toStdString(); }

    bool RegisterSignalImpl(const std::string& inName) override;
    bool RegisterSlotImpl(const std::string& inName) override;

protected:
    // Without "immediate-text-update", typing changes the shown text only once it is taken over,
    // at Return or when the focus leaves.
    void FilterInputText(const std::string& inText) override;
    void OnTextUpdated();
    void EmitIsEmpty(int inEmpty) { mIsEmpty(inEmpty); }

private:
    int mRefreshDelay = 400;
    // Set while the text is set, which tells of the change itself, or emptied without a search.
    bool mSettingText = false;
    boost::signals2::signal<void()> mSearchChanged;
    boost::signals2::signal<void(const std::string&)> mSearchChangedString;
    boost::signals2::signal<void(int)> mIsEmpty;
};

} // namespace Velmora::JuceVelmoraLib
