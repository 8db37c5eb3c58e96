#pragma once

// What the roads through the editor and the host share: the steps a hand makes, the host's loop
// between them, the parameters' values, and a host session that loads the bundle, makes instances
// and checks what they show.

#include "Checks.h"
#include "Editor.h"
#include "HostOptions.h"
#include "Phrase.h"
#include "Render.h"
#include "RoadSteps.h" // kWaitLookSeconds

#include <juce_audio_processors/juce_audio_processors.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace juce {
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace VelmoraHost {

// Places of the 100 % editor (1000 x 640) that more than one road clicks.
constexpr int kBarY = 24;
constexpr int kBrowsePageX = 338;
constexpr int kSettingsPageX = 414;
// The toolbar's previous and next.
constexpr int kPreviousX = 486, kNextX = 512;
constexpr int kBassTileX = 62, kBassTileY = 130;
constexpr int kFirstRowY = 186;
constexpr int kSecondRowX = 287, kSecondRowY = 212;
// The cutoff knob.
constexpr int kCutoffX = 623, kCutoffY = 152;
// The preset toolbar's settings menu.
constexpr int kSettingsMenuX = 772, kSettingsMenuY = 23;
// The message popup's first button, the delete question's "Ok".
constexpr int kDeleteOkX = 623, kDeleteOkY = 358;
// A click on the empty status line takes the pointer off the list.
constexpr int kRestX = 700, kRestY = 628;
// The preset's name in the toolbar.
constexpr EditorBox kToolbarName{528, 11, 175, 26};
// A new instance's load of its default preset ends within this, on the host's loop.
constexpr int kFirstLoadWaitMs = 4000;
// The phrase's tail in the roads' renders.
constexpr double kSoundTail = 0.5;

inline EditorStep Click(int inX, int inY)
{
    EditorStep step;
    step.mX = inX;
    step.mY = inY;
    return step;
}

// A click with keys held ("Control_L").
inline EditorStep ClickWith(int inX, int inY, std::string inHeld)
{
    EditorStep step = Click(inX, inY);
    step.mText = std::move(inHeld);
    return step;
}

// A step of kind inKind at a point: the pointer resting there (kHover), the popup click
// (kRightClick), a drag by (inDx, inDy) (kDrag) or the wheel turned by inDy notches (kWheel).
inline EditorStep At(EditorStep::Kind inKind, int inX, int inY, int inDx = 0, int inDy = 0)
{
    EditorStep step;
    step.mKind = inKind;
    step.mX = inX;
    step.mY = inY;
    step.mDx = inDx;
    step.mDy = inDy;
    return step;
}

// The box of the window must look as the reference picture of the pictures' folder.
inline EditorStep Look(const HostOptions& inOptions, const EditorBox& inBox, const std::string& inReference)
{
    EditorStep step;
    step.mKind = EditorStep::kLook;
    step.mBoxes = {inBox};
    step.mText = (std::filesystem::path(inOptions.mPictures) / inReference).string();
    return step;
}

inline EditorStep Keys(EditorStep::Kind inKind, std::string inText)
{
    EditorStep step;
    step.mKind = inKind;
    step.mText = std::move(inText);
    return step;
}

inline EditorStep Call(std::function<std::pair<bool, std::string>()> inCall)
{
    EditorStep step;
    step.mKind = EditorStep::kCall;
    step.mCall = std::move(inCall);
    return step;
}

inline std::vector<EditorStep> operator+(std::vector<EditorStep> inFirst, const std::vector<EditorStep>& inSecond)
{
    inFirst.insert(inFirst.end(), inSecond.begin(), inSecond.end());
    return inFirst;
}

// The host's message loop run for a while, as between two user actions.
inline void WaitFor(std::chrono::milliseconds inDuration)
{
    const auto end = std::chrono::steady_clock::now() + inDuration;
    while (std::chrono::steady_clock::now() < end)
    {
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The host's message loop run until the condition holds, at most for the given time: what a click
// started may come after the settling pause that follows it on a busy machine. The last answer.
inline bool WaitUntil(const std::function<bool()>& inCondition, std::chrono::milliseconds inLimit)
{
    const auto end = std::chrono::steady_clock::now() + inLimit;
    for (;;)
    {
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
        if (inCondition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The host's loop for so many milliseconds, as RenderPaced runs it.
inline void HostLoopFor(int inMilliseconds)
{
    WaitFor(std::chrono::milliseconds(inMilliseconds));
}

// Files of the program data named inName (any extension), where a saved preset would go.
inline std::vector<std::filesystem::path> FilesNamed(const std::string& inName)
{
    std::vector<std::filesystem::path> found;
    const char* data = std::getenv("XDG_DATA_HOME");
    std::error_code error;
    if (data == nullptr)
        return found;
    for (std::filesystem::recursive_directory_iterator it(data, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error) && it->path().stem().string() == inName)
            found.push_back(it->path());
    return found;
}

// The instance's parameter the host lists by that name; none when there is none.
inline juce::AudioProcessorParameter* Named(juce::AudioPluginInstance& inInstance, const std::string& inName)
{
    for (juce::AudioProcessorParameter* parameter : inInstance.getParameters())
        if (parameter->getName(1024).toStdString() == inName)
            return parameter;
    return nullptr;
}

using Values = std::vector<float>;

inline Values ValuesOf(juce::AudioPluginInstance& inInstance)
{
    Values values;
    for (juce::AudioProcessorParameter* parameter : inInstance.getParameters())
        values.push_back(parameter->getValue());
    return values;
}

// The longest a click's preset load may take to reach the host.
constexpr std::chrono::milliseconds kLoadLimit{10000};

// Once the host's values are no longer inFrom (a preset load ends on the message thread, on a busy
// machine after the click's settling pause), until they hold still over a tenth of a second: the
// whole preset, not a part. False when they never moved.
inline bool WaitForLoad(juce::AudioPluginInstance& inInstance, const Values& inFrom)
{
    if (!WaitUntil([&] { return ValuesOf(inInstance) != inFrom; }, kLoadLimit))
        return false;
    Values last = ValuesOf(inInstance);
    WaitUntil(
        [&]
        {
            WaitFor(std::chrono::milliseconds(100));
            Values now = ValuesOf(inInstance);
            const bool still = now == last;
            last = std::move(now);
            return still;
        },
        kLoadLimit);
    return true;
}

// The parameters whose values differ, by name (the first few), and how many.
inline std::string Differences(juce::AudioPluginInstance& inInstance, const Values& inA, const Values& inB,
                               int& outCount)
{
    outCount = 0;
    std::string names;
    const auto& parameters = inInstance.getParameters();
    for (size_t i = 0; i < inA.size() && i < inB.size(); ++i)
        if (inA[i] != inB[i] && ++outCount <= 4)
            names += (outCount > 1 ? ", " : "") + parameters[static_cast<int>(i)]->getName(256).toStdString();
    if (outCount > 4)
        names += ", …";
    return std::to_string(outCount) + " parameter(s) differ" + (names.empty() ? "" : " (" + names + ")");
}

// A stage's name as a part of a file name: "loaded (real time)" gives "loaded-real-time".
inline std::string FileNamePart(const std::string& inStage)
{
    std::string name;
    for (const char c : inStage)
        if (std::isalnum(static_cast<unsigned char>(c)) != 0)
            name += c;
        else if (!name.empty() && name.back() != '-')
            name += '-';
    while (!name.empty() && name.back() == '-')
        name.pop_back();
    return name;
}

class Road
{
public:
    explicit Road(const HostOptions& inOptions) : mOptions(inOptions) {}

    void Check(bool inHeld, const std::string& inWhat, const std::string& inSeen)
    {
        mFailed = mFailed || !inHeld;
        std::cout << (inHeld ? "ok    " : "FAIL  ") << inWhat << ": " << inSeen << std::endl;
    }
    bool Failed() const { return mFailed; }

    // The module and its instrument class; false after a failure line.
    bool Load()
    {
        mTypes.clear();
        mFormat = std::make_unique<juce::VST3PluginFormat>();
        const juce::String path =
            juce::File::getCurrentWorkingDirectory().getChildFile(mOptions.mBundle).getFullPathName();
        mFormat->findAllTypesForFile(mTypes, path);
        for (juce::PluginDescription* type : mTypes)
            if (type->isInstrument)
                return true;
        Check(false, "load", "no instrument class in " + mOptions.mBundle);
        return false;
    }
    void Unload()
    {
        mTypes.clear();
        mFormat.reset();
    }

    // A new instance, met once its default preset has loaded, as a user meets it (inWait false: at
    // once, as a host that plays right after it made the instance).
    std::unique_ptr<juce::AudioPluginInstance> Create(bool inWait = true)
    {
        for (juce::PluginDescription* type : mTypes)
            if (type->isInstrument)
            {
                juce::String error;
                auto instance =
                    mFormat->createInstanceFromDescription(*type, mOptions.mSampleRate, mOptions.mBlockSize, error);
                if (instance == nullptr)
                {
                    Check(false, "create", error.toStdString());
                    return nullptr;
                }
                instance->enableAllBuses();
                instance->prepareToPlay(mOptions.mSampleRate, mOptions.mBlockSize);
                // The new instance loads its default preset; a user meets the editor after that
                // (a page chosen before the first load ends goes back to the first page).
                if (inWait)
                    WaitFor(std::chrono::milliseconds(kFirstLoadWaitMs));
                return instance;
            }
        return nullptr;
    }

    // One opening of the instance's editor with its steps; every step is a check of its own. The
    // editor's picture as it was left.
    juce::Image Open(juce::AudioPluginInstance& ioInstance, const std::string& inStage,
                     const std::vector<EditorStep>& inSteps, int* outWidth = nullptr)
    {
        juce::Image image;
        const EditorOpening seen = OpenEditorOnce(ioInstance, {}, image, inSteps);
        Check(seen.mOpened && seen.mPainted, inStage + " editor",
              seen.mPainted ? "window " + std::to_string(seen.mWidth) + "x" + std::to_string(seen.mHeight)
                            : "no painted editor");
        for (const auto& [held, text] : seen.mSteps)
            Check(held, inStage + " step", text);
        if (outWidth != nullptr)
            *outWidth = seen.mWidth;
        return image;
    }

    // The picture against its reference; it is kept beside the report either way.
    void Picture(const juce::Image& inImage, const std::string& inStage, const std::string& inReference)
    {
        const std::string base = OutBase() + "-" + inStage;
        if (!inImage.isValid())
        {
            Check(false, inStage + " picture", "no picture");
            return;
        }
        WritePng(inImage, base + ".png");
        const std::string reference = (std::filesystem::path(mOptions.mPictures) / inReference).string();
        const std::string mismatch = ComparePicture(inImage, reference, base, 2, 40);
        Check(mismatch.empty(), inStage + " picture", mismatch.empty() ? "matches " + inReference : mismatch);
    }

    // The built-in phrase played through the instance at the pace.
    juce::AudioBuffer<float> Sound(juce::AudioPluginInstance& ioInstance, Pace inPace = Pace::kFast)
    {
        return RenderPaced(ioInstance, BuiltInPhrase(), mOptions.mSampleRate, mOptions.mBlockSize, kSoundTail, inPace,
                           HostLoopFor)
            .mAudio;
    }

    // What a listener hears of the phrase played through the instance: "<stage> sound", every note
    // heard and, with inOther, not as that render (named inOtherName); "<stage> pitch", the notes at
    // their pitches (the default preset's phrase as played, another preset's in its octaves).
    void CheckSound(const std::string& inStage, juce::AudioPluginInstance& inInstance,
                    const juce::AudioBuffer<float>& inSound, Pitches inPitches,
                    const juce::AudioBuffer<float>* inOther = nullptr, const std::string& inOtherName = "")
    {
        const std::vector<Finding> findings =
            CheckHeard(inSound, BuiltInPhrase(), mOptions.mSampleRate, inInstance.getLatencySamples(), inPitches);
        const bool same = inOther != nullptr && BitIdentical(inSound, *inOther);
        Check(findings[0].mPassed && !same, inStage + " sound",
              findings[0].mDetail + (inOther == nullptr ? ""
                                     : same             ? "; sounds as " + inOtherName
                                                        : "; other than " + inOtherName));
        const bool pitched = findings.size() < 2 || findings[1].mPassed;
        if (findings.size() > 1)
            Check(pitched, inStage + " pitch", findings[1].mDetail);
        // What was heard, for a listener's ear, when it was not what it should be.
        std::string error;
        if ((!findings[0].mPassed || same || !pitched) &&
            !WriteWav(OutBase() + "-" + FileNamePart(inStage) + ".wav", inSound, mOptions.mSampleRate, error))
            Check(false, inStage + " wav", error);
    }

    const HostOptions& mOptions;

private:
    // Where the road's files go: the --png path without its ".png".
    std::string OutBase() const
    {
        return mOptions.mPng.substr(0, mOptions.mPng.size() - (mOptions.mPng.ends_with(".png") ? 4 : 0));
    }

    bool mFailed = false;
    std::unique_ptr<juce::VST3PluginFormat> mFormat;
    juce::OwnedArray<juce::PluginDescription> mTypes;
};

// The module loaded for a while, as a host session: its end lets the module go.
class Cycle
{
public:
    explicit Cycle(Road& ioRoad) : mRoad(ioRoad) { mLoaded = mRoad.Load(); }
    ~Cycle() { mRoad.Unload(); }
    bool Loaded() const { return mLoaded; }

private:
    Road& mRoad;
    const juce::ScopedJuceInitialiser_GUI mJuce;
    bool mLoaded = false;
};

inline juce::MemoryBlock StateOf(juce::AudioPluginInstance& inInstance)
{
    juce::MemoryBlock state;
    inInstance.getStateInformation(state);
    return state;
}

// One row of a road's table: a control and what the hand does with it, then what the user sees,
// each box against its reference picture ("<prefix><name>-100.png").
struct LookRow
{
    std::string mName;
    std::vector<EditorStep> mSteps;
    std::vector<std::pair<EditorBox, std::string>> mLooks;
};

// The rows' steps, each row's name written first; before its looks the pointer rests at the quiet
// point, and each look waits (a list scrolls to its selection in steps of its own).
inline std::vector<EditorStep> LookRowSteps(const Road& inRoad, const std::vector<LookRow>& inRows,
                                            const std::string& inPrefix, int inQuietX, int inQuietY)
{
    std::vector<EditorStep> steps;
    for (const LookRow& row : inRows)
    {
        steps.push_back(Call([name = row.mName] { return std::pair<bool, std::string>{true, "row: " + name}; }));
        steps.insert(steps.end(), row.mSteps.begin(), row.mSteps.end());
        if (row.mLooks.empty())
            continue;
        steps.push_back(At(EditorStep::kHover, inQuietX, inQuietY));
        for (const auto& [box, look] : row.mLooks)
        {
            steps.push_back(Look(inRoad.mOptions, box, inPrefix + look + "-100.png"));
            steps.back().mValue = kWaitLookSeconds;
        }
    }
    return steps;
}

// The roads of their own files (RoadUndo.cpp, RoadLibrary.cpp, RoadBrowser.cpp, RoadPlaylists.cpp).
void UndoRoad(Road& ioRoad);
void SizeRoad(Road& ioRoad);
void SynthModRoad(Road& ioRoad);
void HeldLibraryRoad(Road& ioRoad);
void BrowserRoad(Road& ioRoad);
void BanksRoad(Road& ioRoad);
void PlaylistsRoad(Road& ioRoad);
void SettingsRoad(Road& ioRoad);

} // namespace VelmoraHost
