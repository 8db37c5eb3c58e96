#pragma once

// Steps of the editor runs that follow a user's action along its whole road: where the pointer
// rests, what a part of the window shows, the texts the host shows, and what the engine received.

#include "Editor.h" // EditorStep, and the toolkit's classes declared

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <memory>
#include <string>

namespace VelmoraHost {

// Reads one of the options below into outStep: true when inName is one of them (outError set when
// its value is wrong), false when it is another option.
//   --hover X,Y              the pointer comes to the point and rests there (a value popup opens)
//   --look X,Y,W,H,REF.png   that box of the window matches the reference picture
//   --wait-look X,Y,W,H,REF.png
//                            the same once it does, within 30 s: what the plug-in does of itself
//                            (the preset library it opens) shows when it is done
//   --loose-look X,Y,W,H,PIXELS,REF.png
//                            the same with up to PIXELS pixels apart: a trace that moves by a
//                            fraction of a pixel from one run to the next (the scope's)
//   --trace X,Y,W,H,RRGGBB   that box of the screen shows a line of the colour (a display's curve):
//                            some of its pixels near the colour, not most of them
//   --host-text NAME=TEXT    the host shows TEXT as the parameter's value
//   --engine-follows NAMES   the engine received the parameters' values (names split by ",")
//   --right-click X,Y        a click of the right button (the popup click)
//   --note NOTE,VELOCITY,MS  the note starts and sounds for MS milliseconds of blocks played in
//                            time on an audio thread, the editor's loop running meanwhile; it is
//                            left held
//   --restored-cc CH,CC,VALUE,NAME=TEXT
//                            a new instance restored from this one's state, given the control
//                            change, has the host show TEXT as the parameter's value
//   --engine-restored NAMES  the engine received what the state holds: a new instance restored
//                            from this one's state (its values of NAMES shown) plays a note
//                            bit-identically
//   --restored-set NAME=VALUE,NAME=TEXT[,NAME=TEXT]...
//                            a new instance restored from this one's state, given the normalised
//                            VALUE of the first parameter by the host, keeps a state that shows
//                            each TEXT (read in a third instance, as --restored-cc does)
bool ParseRoadStep(const std::string& inName, const std::string& inValue, EditorStep& outStep, std::string& outError);
// How long a waiting look (a kLook step's mValue) waits for its picture, in seconds.
constexpr float kWaitLookSeconds = 30.0f;
bool IsRoadStep(EditorStep::Kind inKind);
std::string RoadStepUsage();

// What the road steps need of the host: fresh instances of the plug-in, prepared as the first one,
// and where failed looks write their pictures (a path without its ".png").
void SetRoadHost(std::function<std::unique_ptr<juce::AudioPluginInstance>()> inMakeInstance, std::string inOutBase);

// The open editor's window as the steps reach it.
struct RoadWindow
{
    juce::AudioPluginInstance& mInstance;
    int mScreenX = 0; // the window's place on the screen
    int mScreenY = 0;
    std::function<bool(juce::Image&, std::string&)> mGrab; // the window's pixels now
    std::function<void(int)> mPump;                        // the host's loop for so many milliseconds
};

// The note every engine check plays: A3 at velocity 100, held 0.3 s.
juce::MidiMessageSequence ProbeNote();
// The probe note with a tail, played on a thread of its own as a host's audio thread plays it, while
// the calling thread waits.
juce::AudioBuffer<float> PlayProbeNote(juce::AudioPluginInstance& ioInstance);
// What a listener misses in a render of the probe note: "" when it is heard at its pitch (in the
// octave the preset plays it), else what was not.
std::string ProbeNoteUnheard(const juce::AudioBuffer<float>& inNote, juce::AudioPluginInstance& inInstance);

// Runs a road step: whether it held, with what was seen.
std::pair<bool, std::string> RunRoadStep(const EditorStep& inStep, const RoadWindow& inWindow);

} // namespace VelmoraHost
