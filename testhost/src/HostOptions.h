#pragma once

#include "Editor.h"
#include "ParamTexts.h"
#include "Render.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace VelmoraHost {

// What the command line asks for.
struct HostOptions
{
    std::string mCommand;  // "list", "play", "roundtrip", "run", "editor", "road" or "view"
    std::string mBundle;   // Name.vst3 folder
    std::string mMidiFile; // a standard MIDI file to play instead of the built-in phrase
    std::string mOutWav;   // where "play" writes (and "run" bases its files on)
    double mSampleRate = 48000.0;
    int mBlockSize = 512; // the largest block the host declares, and the one it plays without --blocks
    // --blocks (play): the sizes of the host's blocks in order, the last repeated, each at most
    // mBlockSize; or sizes at random up to it (--blocks random). Empty: mBlockSize throughout.
    std::vector<int> mBlocks;
    bool mRandomBlocks = false;
    // --offline (play): the VST3 instance processes in the offline mode, as a host's export does.
    bool mOffline = false;
    // --entry vst2 (play): the binary played through its VST2 entry, as a VST2 host plays it.
    bool mVst2 = false;
    // --flush-releases (play): every note-off comes in a block without samples of its own, before
    // the block it falls in, as a host's flush or transport stop sends it.
    bool mReleasesApart = false;
    double mTailSeconds = 1.0;
    // Checks that only hold once the plug-in has the matching feature: "buses", "sound" (the
    // phrase's peak, offset, notes heard at their pitches and final silence), "state", "midi" (the
    // built-in phrase's control change moves "Cutoff"), "text" (every parameter shows its values as texts that read
    // back), "probe" (the test engine's probe shows the note-ons' samples), "silence" (editor: the
    // phrase played on the editor's instance must stay silent, as at an unsupported rate), "onsets"
    // (every note starts, after silence, at its note-on's sample plus the latency the host was
    // given, and the latency does not change while the host plays).
    std::set<std::string> mExpect;
    // Named parameters' texts (--text), checked by "run" and "roundtrip".
    std::vector<TextCheck> mTexts;
    // "editor": where the snapshot goes, a second opening, the OpenGL renderer left on, the size the
    // editor must have and the colours it must show.
    std::string mPng;
    bool mReopen = false;
    int mOpenings = 0;         // --openings N: the editor opened N times (0: once, twice with --reopen)
    double mRestSeconds = 0.0; // --rest S: the open editor left alone S seconds, its CPU use measured
    bool mOpenGL = false;
    int mExpectWidth = 0;
    int mExpectHeight = 0;
    // --screen WxH: the size the display's screen must have (the settings page offers the editor's
    // sizes that fit the screen, and the reference pictures show what one screen offers); 0: any.
    int mScreenWidth = 0;
    int mScreenHeight = 0;
    // --pace NAME (editor): the host's audio device plays the instance at that pace on a thread of
    // its own while the editor opens, works and closes (none: a host that plays nothing).
    std::optional<Pace> mPace;
    std::vector<ColourProbe> mProbes;
    // Steps run on the open editor, in order: clicks (editor coordinates), host parameter changes
    // (name and normalised value, each with the boxes that must then show a change) and drags.
    std::vector<EditorStep> mSteps;
    // The snapshot compared with a reference picture: at most mTolerance apart per channel, on at
    // most mMaxDiffering pixels; on failure the actual picture and the difference are written.
    std::string mReference;
    int mTolerance = 2;
    int mMaxDiffering = 0;

    // --session-state CC=NAME: after the steps, the session's state (with controller CC learned on the
    // parameter NAME) kept, restored, and hosted again through the VST2 entry (RoadSession.h).
    int mSessionController = -1;
    std::string mSessionParameter;
    // "road": the user's road to take (see Roads.h) and the folder of its reference pictures; mPng
    // is the base of the pictures it writes.
    std::string mRoad;
    std::string mPictures;

    bool Expects(const std::string& inWhat) const { return mExpect.count(inWhat) != 0; }
    // The host blocks "play" sends.
    HostBlocks Blocks() const;
};

// Reads argv into outOptions; false with one line in outError when the line is wrong.
bool ParseHostOptions(int inArgc, const char* const* inArgv, HostOptions& outOptions, std::string& outError);

std::string HostUsage();

// "" when the path names a Linux VST3 bundle (Name.vst3/Contents/x86_64-linux/Name.so),
// else the one line that says what is wrong.
std::string CheckBundlePath(const std::string& inPath);

// The binary inside a bundle: Name.vst3/Contents/x86_64-linux/Name.so.
std::string BundleBinaryPath(const std::string& inBundle);

} // namespace VelmoraHost
