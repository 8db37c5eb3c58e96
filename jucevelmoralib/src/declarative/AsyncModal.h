#pragma once

// The one way this system shows a menu, a file chooser or a modal window, or waits for a task: no
// nested message loop ever runs (JUCE_MODAL_LOOPS_PERMITTED is 0), because a plug-in inside a host's
// call must not run the loop the host runs, and a component can be deleted under its own loop.
// Where a blocking call would wait, the call starts the wait here and returns at once; what the
// blocking call would have returned (the item picked, the files chosen, true or false) reaches a
// completion on the message thread, which runs the rest of the caller's steps in their order. A
// completion is called once, or not at all when its wait is dropped (its owner destroyed).
// Tests replace the menu and chooser runners with ones that answer for the user.

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace Velmora::JuceVelmoraLib {

// What a call that blocked would have returned: true or false.
using ResultDone = std::function<void(bool)>;

inline void Deliver(const ResultDone& inDone, bool inResult)
{
    if (inDone)
        inDone(inResult);
}

// ---- Popup menus

// The item id picked, 0 when the menu was dismissed.
using MenuPickDone = std::function<void(int)>;
using MenuPickRunner = std::function<void(const juce::PopupMenu&, const juce::PopupMenu::Options&, MenuPickDone)>;

// Installs a runner (an empty one brings JUCE's showMenuAsync back) and returns the one it replaces.
MenuPickRunner SetMenuPickRunner(MenuPickRunner inRunner);
void PickFromMenu(const juce::PopupMenu& inMenu, const juce::PopupMenu::Options& inOptions, MenuPickDone inDone);

// ---- Native file choosers

struct FileChooserRequest
{
    std::string mTitle;
    juce::File mStart;
    // "*.wav;*.aif"; empty: any file.
    std::string mPatterns;
    int mFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
};

// The chosen files; empty when the user cancelled.
using FileChooserDone = std::function<void(const juce::Array<juce::File>&)>;
using FileChooserRunner = std::function<void(const FileChooserRequest&, FileChooserDone)>;

// Installs a runner (an empty one brings JUCE's launchAsync back) and returns the one it replaces.
FileChooserRunner SetFileChooserRunner(FileChooserRunner inRunner);
void LaunchFileChooser(const FileChooserRequest& inRequest, FileChooserDone inDone);

// ---- Modal states and alerts

// The component takes the modal state without a loop of its own; the result its exitModalState gives
// reaches the completion, when there is one, once the state has ended.
void EnterModalState(juce::Component& ioComponent, bool inTakeFocus, std::function<void(int)> inDone = {});
// The toolkit's OK and Cancel alert; true for OK.
void ShowOkCancelAlert(juce::MessageBoxIconType inIcon, const juce::String& inTitle, const juce::String& inMessage,
                       const juce::String& inOkText, const juce::String& inCancelText, ResultDone inDone);

// ---- Waiting for a task or a program

// Polls on a message-thread timer until the poll gives an answer, then hands it to the completion,
// once. Destroying the wait ends it without an answer. The completion may destroy the wait.
template <class Answer> class PolledWait : private juce::Timer
{
public:
    using Poll = std::function<std::optional<Answer>()>;
    using Done = std::function<void(Answer)>;

    PolledWait(Poll inPoll, Done inDone, int inIntervalMs) : mPoll(std::move(inPoll)), mDone(std::move(inDone))
    {
        startTimer(inIntervalMs);
    }
    ~PolledWait() override { stopTimer(); }
    PolledWait(const PolledWait&) = delete;
    PolledWait& operator=(const PolledWait&) = delete;

    bool IsWaiting() const noexcept { return mDone != nullptr; }

    // Polls at once; true when the answer has been given (now or before).
    bool PollNow()
    {
        if (mDone == nullptr)
            return true;
        std::optional<Answer> answer = mPoll();
        if (!answer)
            return false;
        stopTimer();
        Done done = std::exchange(mDone, nullptr);
        done(std::move(*answer));
        return true;
    }

private:
    void timerCallback() override { PollNow(); }

    Poll mPoll;
    Done mDone;
};

} // namespace Velmora::JuceVelmoraLib
