#pragma once

// Every native file chooser of the popups opens here, asynchronously (JUCE's launchAsync): no loop
// runs while the user chooses, and the answer reaches a callback on the message thread. Tests
// replace the runner with scripted answers, so that no chooser program is ever started.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace Velmora::JuceVelmoraLib {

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

// Installs a runner (an empty one brings JUCE's back) and returns the one it replaces.
FileChooserRunner SetFileChooserRunner(FileChooserRunner inRunner);
void LaunchFileChooser(const FileChooserRequest& inRequest, FileChooserDone inDone);

} // namespace Velmora::JuceVelmoraLib
