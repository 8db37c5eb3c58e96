#pragma once

#include <functional>
#include <string>
#include <utility>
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

// A box in editor coordinates.
struct EditorBox
{
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
};

// One step on the open editor. kClick: a click at (mX, mY), the keys named in mText (as kKey names them) held. kSet:
// the host sets the parameter mParameter to mValue (normalised) through its own interface. kDrag: the left button goes
// down at (mX, mY), moves by (mDx, mDy) in steps and comes up, the keys named in mText held meanwhile; the plug-in
// must report one gesture on one parameter, begun, performed and ended. kType: mText typed on the keyboard into the
// control that has the focus (a click gives it first). kKey: the key named mText (an X key symbol name, the keys named
// before it joined by "+" held) pressed and released there. kControlChange: one block processed with a MIDI control
// change (channel mX 1 to 16, controller mY, value mDx 0 to 127), as a hardware controller's knob would send it. kDrop:
// a drag and drop from (mX, mY) by (mDx, mDy), held still at both ends as a hand does, which reports every parameter
// the plug-in changed meanwhile with its text (one that changes none holds only with boxes in mChanged). kWheel: the
// wheel turned by mDy notches over (mX, mY) (RoadSteps.h). kAutomate: a burst of host automation (RoadAutomation.h).
// kCall: the host's own code, run between two steps while the editor stays open (another instance's editor opened over
// it, say); it says whether it held and what it saw.
struct EditorStep
{
    enum Kind
    {
        kClick,
        kSet,
        kDrag,
        kType,
        kKey,
        kControlChange,
        kDrop,
        // The road steps (RoadSteps.h).
        kHover,
        kLook,
        kHostText,
        kEngineFollows,
        kRightClick,
        kRestoredControlChange,
        kRestoredSet,
        kEngineRestored,
        kAutomate,
        kCall,
        kNote,
        kTrace,
        kWheel
    };
    Kind mKind = kClick;
    int mX = 0;
    int mY = 0;
    int mDx = 0;
    int mDy = 0;
    std::string mParameter;
    float mValue = 0.0f;
    std::string mText;
    // The boxes a road step looks at, or that an automation burst must move (RoadAutomation.h).
    std::vector<EditorBox> mBoxes;
    // Any step: the boxes that must look different once it has run than just before it.
    std::vector<EditorBox> mChanged;
    // kAutomate (RoadAutomation.h): the box whose look must answer a click at its centre during the burst.
    bool mHasAnswer = false;
    EditorBox mAnswer;
    std::function<std::pair<bool, std::string>()> mCall;
    // kRestoredControlChange: the values the same control sends after mDx, in order (a hand that
    // first meets the parameter's value, then turns).
    std::vector<int> mLaterValues;
};

// "X,Y", "X,Y,DX,DY", "NAME=VALUE" and "X,Y,W,H"; false when the text is not one.
bool ParseEditorPoint(const std::string& inText, EditorStep& outStep);
bool ParseEditorDrag(const std::string& inText, EditorStep& outStep);
bool ParseEditorSet(const std::string& inText, EditorStep& outStep);
// "X,Y,NOTCHES": the wheel turned over the point, towards the user (down the page) when positive.
bool ParseEditorWheel(const std::string& inText, EditorStep& outStep);
// "CHANNEL,CC,VALUE" for a control change.
bool ParseEditorControlChange(const std::string& inText, EditorStep& outStep);
// "CHANNEL,CC,VALUE[,VALUE]...": the values after the first in mLaterValues.
bool ParseEditorControlChanges(const std::string& inText, EditorStep& outStep);
bool ParseEditorBox(const std::string& inText, EditorBox& outBox);

// What one opening of the editor showed.
struct EditorOpening
{
    bool mOpened = false;
    int mWidth = 0; // the host window's size, which follows the view's getSize
    int mHeight = 0;
    bool mPainted = false;
    std::vector<std::string> mProbeFailures;
    // Milliseconds from asking for the editor to having it (the plug-in's view made) and to its first
    // painted pixels on the screen; negative when not seen.
    double mCreateMs = -1.0;
    double mFirstPaintMs = -1.0;
    // With a rest asked for: the process's CPU time over the rest's wall time, in percent of one core.
    double mRestCpuPercent = -1.0;
    // The same rest once the editor has closed, the host's window still up.
    double mClosedRestCpuPercent = -1.0;
    // One line per step: true when it held, with what was seen.
    std::vector<std::pair<bool, std::string>> mSteps;
};

// Opens the instance's editor in a window of its own (the plug-in embeds itself into the host's
// X11 window and runs on the host's run loop), pumps until its size is stable and the probes see
// the skin (or a timeout), grabs the window's area with XGetImage into outImage, and closes it.
EditorOpening OpenEditorOnce(juce::AudioPluginInstance& ioInstance, const std::vector<ColourProbe>& inProbes,
                             juce::Image& outImage, const std::vector<EditorStep>& inSteps = {},
                             double inRestSeconds = 0.0);

// Compares a snapshot with a reference picture (as in the UI library's picture tests): every
// channel within inTolerance, at most inMaxDiffering pixels beyond. On a mismatch, and when the
// reference is missing, writes inBase + ".actual.png" and inBase + ".diff.png" (differing pixels
// red over the dimmed reference) and returns the reason; "" when it matches. With
// VELMORA_UPDATE_PICTURES=1 the reference is rewritten instead.
std::string ComparePicture(const juce::Image& inImage, const std::string& inReference, const std::string& inBase,
                           int inTolerance, int inMaxDiffering);
// Whether the image matches the reference as ComparePicture finds it, writing nothing.
bool MatchesPicture(const juce::Image& inImage, const std::string& inReference, int inTolerance, int inMaxDiffering);

// One block processed with a MIDI control change (channel 1 to 16) at its start, on a thread of its
// own as a host's audio thread.
void ProcessControlChange(juce::AudioPluginInstance& ioInstance, int inChannel, int inController, int inValue);

// Pixels of the box that differ between two snapshots of the same size.
int DifferingPixels(const juce::Image& inBefore, const juce::Image& inAfter, const EditorBox& inBox);

// Writes the image as PNG; false when the file cannot be written.
bool WritePng(const juce::Image& inImage, const std::string& inPath);

} // namespace VelmoraHost
