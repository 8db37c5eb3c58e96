#include "jucevelmoralib/src/declarative/AsyncModal.h"

#include "jucevelmoralib/src/text/JuceText.h"

#include <memory>

namespace Velmora::JuceVelmoraLib {

namespace {

void RunJuceMenu(const juce::PopupMenu& inMenu, const juce::PopupMenu::Options& inOptions, MenuPickDone inDone)
{
    juce::PopupMenu menu(inMenu);
    menu.showMenuAsync(inOptions,
                       [done = std::move(inDone)](int inResult)
                       {
                           if (done)
                               done(inResult);
                       });
}

MenuPickRunner& MenuRunner()
{
    static MenuPickRunner sRunner = RunJuceMenu;
    return sRunner;
}

void RunJuceChooser(const FileChooserRequest& inRequest, FileChooserDone inDone)
{
    auto chooser = std::make_shared<juce::FileChooser>(ToJuceText(inRequest.mTitle), inRequest.mStart,
                                                       ToJuceText(inRequest.mPatterns));
    // The chooser lives until its answer: the callback holds it, and JUCE drops the callback once run.
    chooser->launchAsync(inRequest.mFlags, [chooser, done = std::move(inDone)](const juce::FileChooser& inChooser)
                         { done(inChooser.getResults()); });
}

FileChooserRunner& ChooserRunner()
{
    static FileChooserRunner sRunner = RunJuceChooser;
    return sRunner;
}

} // namespace

MenuPickRunner SetMenuPickRunner(MenuPickRunner inRunner)
{
    MenuPickRunner previous = std::move(MenuRunner());
    MenuRunner() = inRunner ? std::move(inRunner) : MenuPickRunner(RunJuceMenu);
    return previous;
}

void PickFromMenu(const juce::PopupMenu& inMenu, const juce::PopupMenu::Options& inOptions, MenuPickDone inDone)
{
    MenuRunner()(inMenu, inOptions, std::move(inDone));
}

FileChooserRunner SetFileChooserRunner(FileChooserRunner inRunner)
{
    FileChooserRunner previous = std::move(ChooserRunner());
    ChooserRunner() = inRunner ? std::move(inRunner) : FileChooserRunner(RunJuceChooser);
    return previous;
}

void LaunchFileChooser(const FileChooserRequest& inRequest, FileChooserDone inDone)
{
    ChooserRunner()(inRequest, std::move(inDone));
}

void EnterModalState(juce::Component& ioComponent, bool inTakeFocus, std::function<void(int)> inDone)
{
    juce::ModalComponentManager::Callback* callback =
        inDone ? juce::ModalCallbackFunction::create([done = std::move(inDone)](int inResult) { done(inResult); })
               : nullptr;
    ioComponent.enterModalState(inTakeFocus, callback, false);
}

void ShowOkCancelAlert(juce::MessageBoxIconType inIcon, const juce::String& inTitle, const juce::String& inMessage,
                       const juce::String& inOkText, const juce::String& inCancelText, ResultDone inDone)
{
    juce::AlertWindow::showOkCancelBox(inIcon, inTitle, inMessage, inOkText, inCancelText, nullptr,
                                       juce::ModalCallbackFunction::create([done = std::move(inDone)](int inResult)
                                                                           { Deliver(done, inResult != 0); }));
}

} // namespace Velmora::JuceVelmoraLib
