#include "jucevelmoralib/src/widgets/dialogs/FileChooserSeam.h"

#include "jucevelmoralib/src/text/JuceText.h"

#include <memory>

namespace Velmora::JuceVelmoraLib {

namespace {

void RunJuceChooser(const FileChooserRequest& inRequest, FileChooserDone inDone)
{
    auto chooser = std::make_shared<juce::FileChooser>(ToJuceText(inRequest.mTitle),
                                                       inRequest.mStart,
                                                       ToJuceText(inRequest.mPatterns));
    // The chooser lives until its answer: the callback holds it, and JUCE drops the callback once run.
    chooser->launchAsync(inRequest.mFlags, [chooser, done = std::move(inDone)](const juce::FileChooser& inChooser)
                         { done(inChooser.getResults()); });
}

FileChooserRunner& Runner()
{
    static FileChooserRunner sRunner = RunJuceChooser;
    return sRunner;
}

} // namespace

FileChooserRunner SetFileChooserRunner(FileChooserRunner inRunner)
{
    FileChooserRunner previous = std::move(Runner());
    Runner() = inRunner ? std::move(inRunner) : FileChooserRunner(RunJuceChooser);
    return previous;
}

void LaunchFileChooser(const FileChooserRequest& inRequest, FileChooserDone inDone)
{
    Runner()(inRequest, std::move(inDone));
}

} // namespace Velmora::JuceVelmoraLib
