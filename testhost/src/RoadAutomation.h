#pragma once

#include "Editor.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace juce {
class AudioPluginInstance;
class Image;
} // namespace juce

namespace VelmoraHost {

// What a burst needs of the open editor's window.
struct EditorWindowAccess
{
    // The whole window as an image.
    std::function<bool(juce::Image&, std::string&)> mGrab;
    // The window's top rows only (cheap enough to poll for an answer), rows top down, and its width.
    std::function<bool(int inRows, std::vector<uint32_t>& outPixels, int& outWidth)> mGrabTop;
    // The pointer to a point of the editor.
    std::function<bool(int inX, int inY)> mMoveTo;
};

// "NAME[+NAME...],COUNT,MILLISECONDS": COUNT host changes of the named parameters in turn over
// MILLISECONDS; false when the text is not one.
bool ParseEditorAutomation(const std::string& inText, EditorStep& outStep);

// Host automation while the editor is open, as a host plays it back: a thread of its own processes
// blocks at the block rate and writes each change that is due before its block, while the message
// loop runs. Halfway through, a click at the centre of the answer box (when there is one) must change
// its look within a second (the time from the release to the answer is reported). Afterwards every
// parameter holds its last value for the host, the plug-in began no gesture on them, the answer box
// is clicked again (back to how it was), and every box of the step shows what the host's one write
// of the last values shows (a lost final value leaves a knob elsewhere). The line says what was seen,
// with the figures.
std::pair<bool, std::string> RunAutomationBurst(juce::AudioPluginInstance& ioInstance, const EditorStep& inStep,
                                                const EditorWindowAccess& inWindow);

} // namespace VelmoraHost
