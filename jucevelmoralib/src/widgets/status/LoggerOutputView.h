#pragma once

// "logger_output": the program's log lines as they are written, each coloured by its level. The
// logger calls it from whatever thread logs: a writer only appends to a bounded queue under the
// view's own mutex, and the message thread inserts the lines; the document is capped and keeps no
// undo history.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include "basictools/CLog.h"

#include <juce_events/juce_events.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace Velmora::JuceVelmoraLib {

class LoggerOutputView : public DeclarativeUI::SmartComponent, public CLog::Output, private juce::AsyncUpdater
{
public:
    // Lines waiting for the message thread beyond this are dropped (the oldest first).
    static constexpr size_t kMaxPendingLines = 4096;
    // The document keeps the newest lines.
    static constexpr int kMaxDocumentLines = 5000;

    // One token per line; a line's level is the last level name found in it in table order, or the
    // previous line's when it names none.
    class CodeTok : public juce::CodeTokeniser
    {
    public:
        int readNextToken(juce::CodeDocument::Iterator& ioSource) override;
        juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;
        int32_t GetCurrentLevel() const noexcept { return mCurrentLevel; }

    private:
        int32_t mCurrentLevel = 0;
    };

    explicit LoggerOutputView(const std::string& inName);
    ~LoggerOutputView() override;

    // Builds the view and makes it the logger's output.
    static std::unique_ptr<LoggerOutputView> Create(const std::string& inName);

    void Write(std::string_view inLine) override;
    void LayoutChildren() override;
    // The message thread's half: inserts the queued lines (tests call it directly).
    void InsertPendingLines();

    juce::CodeDocument& GetDocument() noexcept { return mDocument; }
    juce::CodeEditorComponent& GetEditor() noexcept { return *mEditor; }
    CodeTok& GetTokeniser() noexcept { return mTokeniser; }
    size_t GetDroppedLineCount() const;

private:
    void handleAsyncUpdate() override { InsertPendingLines(); }

    CodeTok mTokeniser;
    juce::CodeDocument mDocument;
    std::unique_ptr<juce::CodeEditorComponent> mEditor;
    mutable std::mutex mPendingMutex;
    std::deque<std::string> mPending;
    size_t mDropped = 0;
};

} // namespace Velmora::JuceVelmoraLib
