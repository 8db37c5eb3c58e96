#pragma once

#include <functional>
#include <string>
#include <vector>

namespace juce {
class AudioPluginInstance;
class Image;
} // namespace juce

namespace VelmoraHost {

// A colour the editor's snapshot must show at a point (editor coordinates).
struct ColourProbe
{
    int mX = 0;
    int mY = 0;
    unsigned mRgb = 0; // 0xRRGGBB
};

// "X,Y,RRGGBB"; false when the text is not one.
bool ParseColourProbe(const std::string& inText, ColourProbe& outProbe);

// What one opening of the editor showed.
struct EditorOpening
{
    bool mOpened = false;
    int mWidth = 0; // the host window's size, which follows the view's getSize
    int mHeight = 0;
    bool mPainted = false;
    std::vector<std::string> mProbeFailures;
};

// Opens the instance's editor in a window of its own (the plug-in embeds itself into the host's
// X11 window and runs on the host's run loop), pumps until its size is stable and the probes see
// the skin (or a timeout), grabs the window's area with XGetImage into outImage, and closes it.
EditorOpening OpenEditorOnce(juce::AudioPluginInstance& ioInstance, const std::vector<ColourProbe>& inProbes,
                             juce::Image& outImage);

// Writes the image as PNG; false when the file cannot be written.
bool WritePng(const juce::Image& inImage, const std::string& inPath);

} // namespace VelmoraHost
