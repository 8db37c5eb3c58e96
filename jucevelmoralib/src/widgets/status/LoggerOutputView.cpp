#include "jucevelmoralib/src/widgets/status/LoggerOutputView.h"

#include "jucevelmoralib/src/text/JuceText.h"

#include <array>
#include <string_view>

namespace Velmora::JuceVelmoraLib {

namespace {
struct LevelColour
{
    std::string_view name;
    uint32_t colour;
};
constexpr std::array<LevelColour, 7> kLevels{{{"debug", 0xFF0000FFu},
                                              {"info", 0xFF000000u},
                                              {"notice", 0xFF000000u},
                                              {"warning", 0xFFFFA500u},
                                              {"error", 0xFFFF0000u},
                                              {"except", 0xFF800080u},
                                              {"assert", 0xFFFF0000u}}};
} // namespace

int LoggerOutputView::CodeTok::readNextToken(juce::CodeDocument::Iterator& ioSource)
{
    juce::String line;
    while (!ioSource.isEOF() && ioSource.peekNextChar() != '\n')
        line += ioSource.nextChar();
    for (size_t i = 0; i < kLevels.size(); ++i)
        if (line.contains(juce::String(kLevels[i].name.data(), kLevels[i].name.size())))
            mCurrentLevel = static_cast<int32_t>(i);
    ioSource.skip();
    return mCurrentLevel;
}

juce::CodeEditorComponent::ColourScheme LoggerOutputView::CodeTok::getDefaultColourScheme()
{
    juce::CodeEditorComponent::ColourScheme scheme;
    for (const auto& level : kLevels)
        scheme.set(juce::String(level.name.data(), level.name.size()), juce::Colour(level.colour));
    return scheme;
}

LoggerOutputView::LoggerOutputView(const std::string& inName) : SmartComponent(inName)
{
    mEditor = std::make_unique<juce::CodeEditorComponent>(mDocument, &mTokeniser);
    // The level colours are drawn for a light page.
    mEditor->setColour(juce::CodeEditorComponent::backgroundColourId, juce::Colours::white);
    addAndMakeVisible(*mEditor);
}

LoggerOutputView::~LoggerOutputView()
{
    // Waits for a write in progress; a later view may have taken the output over.
    CLog::GetInstance().ClearOutputIf(this);
    cancelPendingUpdate();
    mEditor.reset();
}

std::unique_ptr<LoggerOutputView> LoggerOutputView::Create(const std::string& inName)
{
    auto view = std::make_unique<LoggerOutputView>(inName);
    CLog::GetInstance().SetOutput(view.get());
    return view;
}

void LoggerOutputView::Write(std::string_view inLine)
{
    {
        std::lock_guard lock(mPendingMutex);
        if (mPending.size() >= kMaxPendingLines)
        {
            mPending.pop_front();
            ++mDropped;
        }
        mPending.emplace_back(inLine);
    }
    triggerAsyncUpdate();
}

size_t LoggerOutputView::GetDroppedLineCount() const
{
    std::lock_guard lock(mPendingMutex);
    return mDropped;
}

void LoggerOutputView::InsertPendingLines()
{
    std::deque<std::string> lines;
    {
        std::lock_guard lock(mPendingMutex);
        lines.swap(mPending);
    }
    if (lines.empty() || mEditor == nullptr)
        return;
    for (const auto& line : lines)
        mEditor->insertTextAtCaret(ToJuceText(line));
    const int excess = mDocument.getNumLines() - kMaxDocumentLines;
    if (excess > 0)
        mDocument.deleteSection(0, juce::CodeDocument::Position(mDocument, excess, 0).getPosition());
    mDocument.clearUndoHistory();
}

void LoggerOutputView::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    if (mEditor != nullptr)
        mEditor->setBounds(0, 0, getWidth(), getHeight());
}

} // namespace Velmora::JuceVelmoraLib
