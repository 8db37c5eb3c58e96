#include "HostOptions.h"

#include "jucevelmoralib/src/text/JuceText.h"

#include "RoadAutomation.h"
#include "RoadSteps.h"

#include "basictools/SafeInput.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace VelmoraHost {

namespace {

const std::set<std::string> kCommands = {"list", "play", "roundtrip", "run", "editor", "road", "view"};
const std::set<std::string> kExpectations = {"buses", "sound", "level",   "state", "midi",
                                             "text",  "probe", "silence", "onsets"};

template <typename T> bool ParseNumber(const std::string& inText, T& outValue)
{
    const char* end = inText.data() + inText.size();
    const auto [next, error] = std::from_chars(inText.data(), end, outValue);
    return error == std::errc() && next == end;
}

} // namespace

std::string HostUsage()
{
    return "usage: velmora_host list BUNDLE\n"
           "       velmora_host play BUNDLE [--midi FILE] --out OUT.wav [--rate 48000] [--block 512]\n"
           "              [--blocks SIZE,...|random] (the host's blocks under --block, the last repeated)\n"
           "              [--offline] (the VST3 offline process mode) [--entry vst3|vst2] (the entry the host plays)\n"
           "              [--flush-releases] (each note-off in a block without samples before its block)\n"
           "       velmora_host roundtrip BUNDLE [--out OUT.wav] [--rate 48000] [--block 512]\n"
           "       velmora_host run BUNDLE [--midi FILE] [--out OUT.wav] [--rate 48000] [--block 512]\n"
           "       velmora_host editor BUNDLE --png OUT.png [--reopen] [--opengl] [--size WxH] [--probe "
           "X,Y,RRGGBB]...\n"
           "              [--click X,Y]... [--type TEXT]... [--key NAME]... [--set NAME=VALUE]... [--drag "
           "X,Y,DX,DY]...\n"
           "              [--drag-with KEYS,X,Y,DX,DY]... (a drag with the keys held, X key names joined by \"+\")\n"
           "              [--drop X,Y,DX,DY]... [--cc CHANNEL,CC,VALUE]... [--wheel X,Y,NOTCHES]...\n"
           "              [--changes X,Y,W,H]... (after any step: the box looks different once the step has run)\n"
           "              [--compare REF.png [--tolerance 2] [--max-diff 0]] [--openings N] [--rest SECONDS]\n" +
           RoadStepUsage() +
           "              [--automate NAME[+NAME...],COUNT,MILLISECONDS [--changes X,Y,W,H]... [--answer X,Y,W,H]]...\n"
           "              [--session-state CC=NAME] (the state kept, restored, and hosted through the VST2 entry)\n"
           "       velmora_host view BUNDLE (what a host reads: units, program lists, values, unit texts, a program\n"
           "              change, and the VST2 scan's version)\n"
           "       velmora_host road BUNDLE --road preset|saveas|instances|reopen|undo|size|firststart|paces|opening\n"
           "              --png OUT.png --pictures DIR\n"
           "options: --tail SECONDS (release tail, default 1)\n"
           "         --screen WxH (editor, road: the display's screen must have this size)\n"
           "         --pace fast|real-time|pauses|loaded (editor: the host plays the instance meanwhile)\n"
           "         --expect buses,sound,level,state,midi,text,probe,silence,onsets (the features checked)\n"
           "         --text NAME[@VALUE]|LISTED|TYPED[|SHOWN] (run, roundtrip: the parameter lists LISTED\n"
           "           at its default or at VALUE, and shows SHOWN, default TYPED, once set from TYPED)\n";
}

bool ParseHostOptions(int inArgc, const char* const* inArgv, HostOptions& outOptions, std::string& outError)
{
    std::vector<std::string> args(inArgv + 1, inArgv + inArgc);
    if (args.size() < 2)
    {
        outError = "a command and a bundle are needed";
        return false;
    }
    // Paths and texts reach JUCE's strings, whose copy of a broken sequence runs past its buffer; a
    // replaced path would name another file.
    for (const std::string& arg : args)
        if (!Velmora::IsValidUtf8(arg))
        {
            outError = "an argument is not valid UTF-8: " + arg;
            return false;
        }
    HostOptions options;
    options.mCommand = args[0];
    if (kCommands.count(options.mCommand) == 0)
    {
        outError = "unknown command: " + options.mCommand;
        return false;
    }
    options.mBundle = args[1];
    for (size_t i = 2; i < args.size(); ++i)
    {
        const std::string& name = args[i];
        if (name == "--reopen" || name == "--opengl" || name == "--offline")
        {
            (name == "--reopen" ? options.mReopen : name == "--opengl" ? options.mOpenGL : options.mOffline) = true;
            continue;
        }
        if (name == "--flush-releases")
        {
            options.mReleasesApart = true;
            continue;
        }
        if (i + 1 >= args.size())
        {
            outError = "option without a value: " + name;
            return false;
        }
        const std::string& value = args[++i];
        if (name == "--midi")
            options.mMidiFile = value;
        else if (name == "--out")
            options.mOutWav = value;
        else if (name == "--rate")
        {
            if (!ParseNumber(value, options.mSampleRate) ||
                !(options.mSampleRate >= 8000.0 && options.mSampleRate <= 768000.0))
            {
                outError = "--rate wants a sample rate between 8000 and 768000: " + value;
                return false;
            }
        }
        else if (name == "--block")
        {
            if (!ParseNumber(value, options.mBlockSize) || options.mBlockSize < 1 || options.mBlockSize > 8192)
            {
                outError = "--block wants a block size between 1 and 8192: " + value;
                return false;
            }
        }
        else if (name == "--blocks")
        {
            options.mBlocks.clear();
            options.mRandomBlocks = value == "random";
            std::istringstream list(value);
            std::string item;
            while (!options.mRandomBlocks && std::getline(list, item, ','))
            {
                int size = 0;
                if (!ParseNumber(item, size) || size < 1)
                {
                    outError = "--blocks wants sizes of at least 1, comma-separated, or random: " + value;
                    return false;
                }
                options.mBlocks.push_back(size);
            }
            if (!options.mRandomBlocks && options.mBlocks.empty())
            {
                outError = "--blocks wants sizes of at least 1, comma-separated, or random: " + value;
                return false;
            }
        }
        else if (name == "--entry")
        {
            if (value != "vst3" && value != "vst2")
            {
                outError = "--entry wants vst3 or vst2: " + value;
                return false;
            }
            options.mVst2 = value == "vst2";
        }
        else if (name == "--png")
            options.mPng = value;
        else if (name == "--probe")
        {
            ColourProbe probe;
            if (!ParseColourProbe(value, probe))
            {
                outError = "--probe wants X,Y,RRGGBB: " + value;
                return false;
            }
            options.mProbes.push_back(probe);
        }
        else if (name == "--click" || name == "--drag" || name == "--drop" || name == "--set" || name == "--cc")
        {
            EditorStep step;
            const bool read = name == "--click"                      ? ParseEditorPoint(value, step)
                              : name == "--drag" || name == "--drop" ? ParseEditorDrag(value, step)
                              : name == "--cc"                       ? ParseEditorControlChange(value, step)
                                                                     : ParseEditorSet(value, step);
            if (!read)
            {
                outError = name +
                           (name == "--click"                      ? " wants X,Y: "
                            : name == "--drag" || name == "--drop" ? " wants X,Y,DX,DY: "
                            : name == "--cc"                       ? " wants CHANNEL,CC,VALUE (1-16, 0-127, 0-127): "
                                                                   : " wants NAME=VALUE: ") +
                           value;
                return false;
            }
            if (name == "--drop")
                step.mKind = EditorStep::kDrop;
            options.mSteps.push_back(step);
        }
        else if (name == "--drag-with")
        {
            const size_t comma = value.find(',');
            EditorStep step;
            if (comma == 0 || comma == std::string::npos || !ParseEditorDrag(value.substr(comma + 1), step))
            {
                outError = "--drag-with wants KEYS,X,Y,DX,DY: " + value;
                return false;
            }
            step.mText = value.substr(0, comma);
            options.mSteps.push_back(step);
        }
        else if (name == "--automate")
        {
            EditorStep step;
            if (!ParseEditorAutomation(value, step))
            {
                outError = "--automate wants NAME[+NAME...],COUNT,MILLISECONDS: " + value;
                return false;
            }
            options.mSteps.push_back(step);
        }
        else if (name == "--answer")
        {
            EditorBox box;
            if (options.mSteps.empty() || options.mSteps.back().mKind != EditorStep::kAutomate ||
                !ParseEditorBox(value, box))
            {
                outError = "--answer wants X,Y,W,H after an --automate: " + value;
                return false;
            }
            options.mSteps.back().mHasAnswer = true;
            options.mSteps.back().mAnswer = box;
        }
        else if (name == "--type" || name == "--key")
        {
            EditorStep step;
            step.mKind = name == "--type" ? EditorStep::kType : EditorStep::kKey;
            step.mText = value;
            if (value.empty() ||
                !std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c <= 0x7E; }))
            {
                outError = name + " wants a text of printable ASCII characters: " + value;
                return false;
            }
            options.mSteps.push_back(step);
        }
        else if (name == "--changes")
        {
            EditorBox box;
            if (options.mSteps.empty() || !ParseEditorBox(value, box))
            {
                outError = "--changes wants X,Y,W,H after a step: " + value;
                return false;
            }
            // A burst checks its boxes its own way: moved by the burst, following each later write.
            EditorStep& step = options.mSteps.back();
            (step.mKind == EditorStep::kAutomate ? step.mBoxes : step.mChanged).push_back(box);
        }
        else if (EditorStep road; ParseRoadStep(name, value, road, outError))
        {
            if (!outError.empty())
                return false;
            options.mSteps.push_back(road);
        }
        else if (name == "--openings")
        {
            if (!ParseNumber(value, options.mOpenings) || options.mOpenings < 1 || options.mOpenings > 100)
            {
                outError = "--openings wants a count between 1 and 100: " + value;
                return false;
            }
        }
        else if (name == "--rest")
        {
            if (!ParseNumber(value, options.mRestSeconds) ||
                !(options.mRestSeconds > 0.0 && options.mRestSeconds <= 60.0))
            {
                outError = "--rest wants seconds between 0 and 60: " + value;
                return false;
            }
        }
        else if (name == "--session-state")
        {
            const size_t equal = value.find('=');
            if (equal == std::string::npos || equal + 1 >= value.size() ||
                !ParseNumber(value.substr(0, equal), options.mSessionController) || options.mSessionController < 0 ||
                options.mSessionController > 127)
            {
                outError = "--session-state wants CC=NAME (a controller 0-127 and a parameter): " + value;
                return false;
            }
            options.mSessionParameter = value.substr(equal + 1);
        }
        else if (name == "--compare")
            options.mReference = value;
        else if (name == "--road")
            options.mRoad = value;
        else if (name == "--pictures")
            options.mPictures = value;
        else if (name == "--tolerance" || name == "--max-diff")
        {
            int& number = name == "--tolerance" ? options.mTolerance : options.mMaxDiffering;
            if (!ParseNumber(value, number) || number < 0)
            {
                outError = name + " wants a number of at least 0: " + value;
                return false;
            }
        }
        else if (name == "--size" || name == "--screen")
        {
            int& width = name == "--size" ? options.mExpectWidth : options.mScreenWidth;
            int& height = name == "--size" ? options.mExpectHeight : options.mScreenHeight;
            const size_t x = value.find('x');
            if (x == std::string::npos || !ParseNumber(value.substr(0, x), width) ||
                !ParseNumber(value.substr(x + 1), height) || width <= 0 || height <= 0)
            {
                outError = name + " wants WIDTHxHEIGHT: " + value;
                return false;
            }
        }
        else if (name == "--pace")
        {
            Pace pace = Pace::kFast;
            if (!ParsePace(value, pace))
            {
                outError = "--pace wants fast, real-time, pauses or loaded: " + value;
                return false;
            }
            options.mPace = pace;
        }
        else if (name == "--tail")
        {
            if (!ParseNumber(value, options.mTailSeconds) ||
                !(options.mTailSeconds >= 0.0 && options.mTailSeconds <= 60.0))
            {
                outError = "--tail wants seconds between 0 and 60: " + value;
                return false;
            }
        }
        else if (name == "--expect")
        {
            std::istringstream list(value);
            std::string item;
            while (std::getline(list, item, ','))
            {
                if (kExpectations.count(item) == 0)
                {
                    outError =
                        "--expect knows buses, sound, level, state, midi, text, probe, silence and onsets, not: " +
                        item;
                    return false;
                }
                options.mExpect.insert(item);
            }
        }
        else if (name == "--text")
        {
            TextCheck check;
            if (!ParseTextCheck(value, check, outError))
                return false;
            options.mTexts.push_back(std::move(check));
        }
        else
        {
            outError = "unknown option: " + name;
            return false;
        }
    }
    if (options.mCommand == "editor" && options.mPng.empty())
    {
        outError = "editor needs --png OUT.png";
        return false;
    }
    if (options.mCommand == "road" && (options.mRoad.empty() || options.mPng.empty() || options.mPictures.empty()))
    {
        outError = "road needs --road NAME, --png OUT.png and --pictures DIR";
        return false;
    }
    // The editor's instance has one audio thread: the pace's, or the steps' that play it.
    const auto plays = [](const EditorStep& inStep)
    {
        return inStep.mKind == EditorStep::kControlChange || inStep.mKind == EditorStep::kNote ||
               inStep.mKind == EditorStep::kEngineFollows || inStep.mKind == EditorStep::kEngineRestored ||
               inStep.mKind == EditorStep::kAutomate;
    };
    if (options.mPace && (std::any_of(options.mSteps.begin(), options.mSteps.end(), plays) ||
                          options.mSessionController >= 0 || options.Expects("silence")))
    {
        outError = "--pace plays the editor's instance: no step, session check or --expect silence may play it too";
        return false;
    }
    if (options.mCommand == "play" && options.mOutWav.empty())
    {
        outError = "play needs --out OUT.wav";
        return false;
    }
    // A host never sends more than it declared.
    for (const int size : options.mBlocks)
        if (size > options.mBlockSize)
        {
            outError = "--blocks holds " + std::to_string(size) + ", more than the declared --block " +
                       std::to_string(options.mBlockSize);
            return false;
        }
    if (options.mCommand != "play" && (!options.mBlocks.empty() || options.mRandomBlocks || options.mOffline ||
                                       options.mVst2 || options.mReleasesApart))
    {
        outError = "--blocks, --offline, --entry and --flush-releases are for play";
        return false;
    }
    if (options.mVst2 && options.mOffline)
    {
        outError = "--offline is the VST3 entry's process mode: the VST2 entry has none";
        return false;
    }
    outOptions = std::move(options);
    return true;
}

HostBlocks HostOptions::Blocks() const
{
    HostBlocks blocks = mRandomBlocks ? HostBlocks::Random(mBlockSize) : HostBlocks(mBlockSize, mBlocks);
    blocks.SetReleasesApart(mReleasesApart);
    return blocks;
}

namespace {

fs::path TrimmedBundle(const std::string& inPath)
{
    std::string trimmed = inPath;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    return fs::path(trimmed);
}

} // namespace

std::string BundleBinaryPath(const std::string& inBundle)
{
    const fs::path bundle = TrimmedBundle(inBundle);
    return (bundle / "Contents" / "x86_64-linux" / (bundle.stem().string() + ".so")).string();
}

std::string CheckBundlePath(const std::string& inPath)
{
    std::error_code error;
    const fs::path bundle = TrimmedBundle(inPath);
    if (!fs::exists(bundle, error))
        return "missing bundle: " + inPath + " does not exist";
    if (!fs::is_directory(bundle, error) || bundle.extension() != ".vst3")
        return "not a bundle: " + inPath + " is not a folder ending in .vst3";
    if (!fs::is_regular_file(BundleBinaryPath(inPath), error))
        return "not a bundle: " + inPath + " holds no Contents/x86_64-linux/" + bundle.stem().string() + ".so";
    return {};
}

} // namespace VelmoraHost
