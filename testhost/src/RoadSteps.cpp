#include "RoadSteps.h"

#include "Checks.h"
#include "Render.h"
#include "Snapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace VelmoraHost {

namespace {

std::function<std::unique_ptr<juce::AudioPluginInstance>()> gMakeInstance;
std::string gOutBase = "road";
int gLooks = 0;

juce::AudioProcessorParameter* FindNamed(juce::AudioPluginInstance& ioInstance, const std::string& inName)
{
    for (juce::AudioProcessorParameter* parameter : ioInstance.getParameters())
        if (parameter->getName(1024).toStdString() == inName)
            return parameter;
    return nullptr;
}

std::vector<std::string> SplitNames(const std::string& inText)
{
    std::vector<std::string> names;
    std::istringstream list(inText);
    std::string name;
    while (std::getline(list, name, ','))
        names.push_back(name);
    return names;
}

} // namespace

juce::MidiMessageSequence ProbeNote()
{
    juce::MidiMessageSequence sequence;
    sequence.addEvent(juce::MidiMessage::noteOn(1, 57, static_cast<juce::uint8>(100)), 0.0);
    sequence.addEvent(juce::MidiMessage::noteOff(1, 57), 0.3);
    sequence.updateMatchedPairs();
    return sequence;
}

juce::AudioBuffer<float> PlayProbeNote(juce::AudioPluginInstance& ioInstance)
{
    RenderResult result;
    std::thread audio(
        [&] { result = Render(ioInstance, ProbeNote(), ioInstance.getSampleRate(), ioInstance.getBlockSize(), 0.2); });
    audio.join();
    return result.mAudio;
}

std::string ProbeNoteUnheard(const juce::AudioBuffer<float>& inNote, juce::AudioPluginInstance& inInstance)
{
    if (!Analyse(inNote).mFinite)
        return "NaN or infinity in the note";
    std::string unheard;
    for (const Finding& finding :
         CheckHeard(inNote, ProbeNote(), inInstance.getSampleRate(), inInstance.getLatencySamples(), Pitches::kPreset))
        if (!finding.mPassed)
            unheard += (unheard.empty() ? "the note not " : "; not ") +
                       std::string(finding.mCheck == "heard" ? "heard: " : "at its pitch: ") + finding.mDetail;
    return unheard;
}

namespace {

// The edited instance's note must be heard at its pitch, match the reference instance's bit for
// bit and differ from the defaults'.
std::pair<bool, std::string> NoteVerdict(const std::string& inSeen, juce::AudioPluginInstance& inEditedInstance,
                                         const juce::AudioBuffer<float>& inEdited,
                                         const juce::AudioBuffer<float>& inReference,
                                         const juce::AudioBuffer<float>& inDefault, const std::string& inReferenceName)
{
    const std::string unheard = ProbeNoteUnheard(inEdited, inEditedInstance);
    if (!unheard.empty())
        return {false, inSeen + unheard};
    if (!BitIdentical(inEdited, inReference))
        return {false, inSeen + "the note differs from " + inReferenceName};
    if (BitIdentical(inEdited, inDefault))
        return {false, inSeen + "the note sounds as at the default values"};
    return {true, inSeen + "the note, heard at its pitch, matches " + inReferenceName +
                      ", bit for bit, and differs from the defaults'"};
}

std::pair<bool, std::string> EngineFollows(const EditorStep& inStep, juce::AudioPluginInstance& ioInstance)
{
    if (!gMakeInstance)
        return {false, "engine follows: the host makes no further instance here"};
    const std::vector<std::string> names = SplitNames(inStep.mText);
    std::string values;
    for (const std::string& name : names)
    {
        juce::AudioProcessorParameter* parameter = FindNamed(ioInstance, name);
        if (parameter == nullptr)
            return {false, "engine follows: no parameter named " + name};
        values += (values.empty() ? "" : ", ") + name + " = " + parameter->getCurrentValueAsText().toStdString();
    }
    // The same values given by the host to a new instance: what the engine must have received.
    std::unique_ptr<juce::AudioPluginInstance> given = gMakeInstance();
    std::unique_ptr<juce::AudioPluginInstance> plain = gMakeInstance();
    if (given == nullptr || plain == nullptr)
        return {false, "engine follows: no further instance"};
    for (const std::string& name : names)
        FindNamed(*given, name)->setValueNotifyingHost(FindNamed(ioInstance, name)->getValue());
    const juce::AudioBuffer<float> edited = PlayProbeNote(ioInstance);
    const juce::AudioBuffer<float> byHost = PlayProbeNote(*given);
    const juce::AudioBuffer<float> byDefault = PlayProbeNote(*plain);
    given->releaseResources();
    plain->releaseResources();

    return NoteVerdict("engine follows " + values + ": ", ioInstance, edited, byHost, byDefault,
                       "a new instance's given the same values by the host");
}

// Values the plug-in sets itself (a macro's targets) reach the host only through the state: a new
// instance restored from it must play as this one does, and not as at the defaults.
std::pair<bool, std::string> EngineRestored(const EditorStep& inStep, juce::AudioPluginInstance& ioInstance)
{
    if (!gMakeInstance)
        return {false, "engine restored: the host makes no further instance here"};
    juce::MemoryBlock state;
    ioInstance.getStateInformation(state);
    std::unique_ptr<juce::AudioPluginInstance> restored = gMakeInstance();
    std::unique_ptr<juce::AudioPluginInstance> plain = gMakeInstance();
    if (restored == nullptr || plain == nullptr)
        return {false, "engine restored: no further instance"};
    restored->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    // What the host shows of the restored instance: the values the state gave it.
    std::string values;
    for (const std::string& name : SplitNames(inStep.mText))
    {
        juce::AudioProcessorParameter* parameter = FindNamed(*restored, name);
        if (parameter == nullptr)
            return {false, "engine restored: no parameter named " + name};
        values += (values.empty() ? "" : ", ") + name + " = " + parameter->getCurrentValueAsText().toStdString();
    }
    const juce::AudioBuffer<float> edited = PlayProbeNote(ioInstance);
    const juce::AudioBuffer<float> byState = PlayProbeNote(*restored);
    const juce::AudioBuffer<float> byDefault = PlayProbeNote(*plain);
    restored->releaseResources();
    plain->releaseResources();

    return NoteVerdict("engine follows the state, restored " + values + ": ", ioInstance, edited, byState, byDefault,
                       "a new instance's restored from the state");
}

// A look allows what another compiler's rounding of the antialiasing may move (each channel within 2,
// up to 20 pixels); a different text, ring or row moves hundreds.
constexpr int kLookMaxDiffering = 20;

// Grabs the window every tenth of a second until what it shows does (inDone) or the time is up;
// the reason when a grab fails or the area lies outside the window, else "".
std::string GrabUntil(const RoadWindow& inWindow, const juce::Rectangle<int>& inArea,
                      std::chrono::steady_clock::time_point inUntil,
                      const std::function<bool(const juce::Image&)>& inDone)
{
    for (;;)
    {
        juce::Image window;
        std::string error;
        if (!inWindow.mGrab(window, error))
            return "grab: " + error;
        if (!window.getBounds().contains(inArea))
            return "outside the window";
        if (inDone(window) || std::chrono::steady_clock::now() >= inUntil)
            return {};
        inWindow.mPump(100);
    }
}

std::pair<bool, std::string> Look(const EditorStep& inStep, const RoadWindow& inWindow)
{
    const EditorBox& box = inStep.mBoxes.front();
    const std::string what = "look at " + std::to_string(box.mX) + "," + std::to_string(box.mY) + " " +
                             std::to_string(box.mWidth) + "x" + std::to_string(box.mHeight);
    const juce::Rectangle<int> area(box.mX, box.mY, box.mWidth, box.mHeight);
    // A waiting look (mValue seconds at most) takes the first picture that matches: what the plug-in
    // does of itself, on a busy machine late.
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(static_cast<int>(std::max(inStep.mValue, 0.0f) * 1000.0f));
    juce::Image part;
    const std::string error = GrabUntil(inWindow, area, until,
                                        [&](const juce::Image& inWindowPixels)
                                        {
                                            part = inWindowPixels.getClippedImage(area).createCopy();
                                            return MatchesPicture(part, inStep.mText, 2, inStep.mDx);
                                        });
    if (!error.empty())
        return {false, what + ": " + error};
    const std::string mismatch =
        ComparePicture(part, inStep.mText, gOutBase + "-look" + std::to_string(++gLooks), 2, inStep.mDx);
    return {mismatch.empty(), what + (mismatch.empty() ? ": matches " + inStep.mText : ": " + mismatch)};
}

// A line drawn in the colour: at least this many pixels of the box near it...
constexpr int kTraceMinPixels = 20;
// ...each channel within this much (the antialiased edges of the line, Mesa's and the toolkit's)...
constexpr int kTraceTolerance = 48;
// ...and at most a quarter of the box (a filled block is no line). A frame may come a moment late.
constexpr auto kTraceWait = std::chrono::seconds(3);

int PixelsNear(const juce::Image& inImage, const juce::Rectangle<int>& inArea, juce::Colour inColour)
{
    int count = 0;
    for (int y = inArea.getY(); y < inArea.getBottom(); ++y)
        for (int x = inArea.getX(); x < inArea.getRight(); ++x)
        {
            const juce::Colour seen = inImage.getPixelAt(x, y);
            count += std::abs(seen.getRed() - inColour.getRed()) <= kTraceTolerance &&
                             std::abs(seen.getGreen() - inColour.getGreen()) <= kTraceTolerance &&
                             std::abs(seen.getBlue() - inColour.getBlue()) <= kTraceTolerance
                         ? 1
                         : 0;
        }
    return count;
}

// What the screen shows: the window's pixels as the X server has them, not a snapshot of the
// components, so that what the OpenGL renderer draws over or under them counts.
std::pair<bool, std::string> Trace(const EditorStep& inStep, const RoadWindow& inWindow)
{
    const EditorBox& box = inStep.mBoxes.front();
    const juce::Colour colour(static_cast<juce::uint32>(0xFF000000u | static_cast<juce::uint32>(inStep.mDx)));
    const std::string what = "trace at " + std::to_string(box.mX) + "," + std::to_string(box.mY) + " " +
                             std::to_string(box.mWidth) + "x" + std::to_string(box.mHeight) + " in " +
                             colour.toDisplayString(false).toStdString();
    const juce::Rectangle<int> area(box.mX, box.mY, box.mWidth, box.mHeight);
    const int most = box.mWidth * box.mHeight / 4;
    int seen = 0;
    const std::string error = GrabUntil(inWindow, area, std::chrono::steady_clock::now() + kTraceWait,
                                        [&](const juce::Image& inWindowPixels)
                                        {
                                            seen = PixelsNear(inWindowPixels, area, colour);
                                            return seen >= kTraceMinPixels && seen <= most;
                                        });
    if (!error.empty())
        return {false, what + ": " + error};
    const std::string count = ": " + std::to_string(seen) + " pixel(s) of the colour";
    if (seen < kTraceMinPixels)
        return {false, what + count + ", want at least " + std::to_string(kTraceMinPixels)};
    if (seen > most)
        return {false, what + count + ", more than a quarter of the box: a filled block, not a line"};
    return {true, what + count};
}

// The pointer comes to a point of the window as a hand does, over a few pixels.
bool Approach(const RoadWindow& inWindow, int inX, int inY)
{
    bool sent = true;
    for (int i = 4; sent && i >= 0; --i)
    {
        sent = MovePointer(inWindow.mScreenX + inX - 3 * i, inWindow.mScreenY + inY);
        inWindow.mPump(40);
    }
    return sent;
}

// One block with the control change, on the audio thread; then the host's loop hands what the block
// changed to the edit controller.
void PlayControlChange(juce::AudioPluginInstance& ioInstance, int inChannel, int inController, int inValue)
{
    juce::MidiMessageSequence sequence;
    sequence.addEvent(juce::MidiMessage::controllerEvent(inChannel, inController, inValue), 0.0);
    const double block = ioInstance.getBlockSize() / ioInstance.getSampleRate();
    std::thread audio([&]
                      { Render(ioInstance, sequence, ioInstance.getSampleRate(), ioInstance.getBlockSize(), block); });
    audio.join();
}

// A new instance restored from this one's state is given inAct; a third instance is then restored
// from what the second one saves: a host learns what the plug-in set by itself (its MIDI mapping, a
// macro's targets) only through the state. Null, with outError, when an instance cannot be made or
// inAct fails.
std::unique_ptr<juce::AudioPluginInstance> ActOnRestoredInstance(
    const RoadWindow& inWindow, const std::function<std::string(juce::AudioPluginInstance&)>& inAct,
    std::string& outError)
{
    juce::MemoryBlock state;
    inWindow.mInstance.getStateInformation(state);
    std::unique_ptr<juce::AudioPluginInstance> restored = gMakeInstance();
    if (restored == nullptr)
    {
        outError = "no further instance";
        return nullptr;
    }
    restored->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    inWindow.mPump(200);
    outError = inAct(*restored);
    if (outError.empty())
    {
        inWindow.mPump(200);
        juce::MemoryBlock after;
        restored->getStateInformation(after);
        restored->releaseResources();
        restored.reset();
        std::unique_ptr<juce::AudioPluginInstance> reader = gMakeInstance();
        if (reader == nullptr)
        {
            outError = "no further instance";
            return nullptr;
        }
        reader->setStateInformation(after.getData(), static_cast<int>(after.getSize()));
        inWindow.mPump(200);
        return reader;
    }
    restored->releaseResources();
    return nullptr;
}

// Each (name, text) of inChecks against what inInstance shows.
std::pair<bool, std::string> ShowsTexts(juce::AudioPluginInstance& inInstance,
                                        const std::vector<std::pair<std::string, std::string>>& inChecks)
{
    bool held = true;
    std::string shown;
    for (const auto& [name, want] : inChecks)
    {
        juce::AudioProcessorParameter* parameter = FindNamed(inInstance, name);
        const std::string text = parameter != nullptr ? parameter->getCurrentValueAsText().toStdString() : "(none)";
        const bool same = text == want;
        held = held && same;
        shown += (shown.empty() ? ", shows " : ", ") + name + " = \"" + text + "\"" +
                 (same ? "" : ", want \"" + want + "\"");
    }
    return {held, shown};
}

std::pair<bool, std::string> RestoredControlChange(const EditorStep& inStep, const RoadWindow& inWindow)
{
    std::string values = std::to_string(inStep.mDx);
    for (const int later : inStep.mLaterValues)
        values += ", " + std::to_string(later);
    const std::string what = "a new instance restored from the state, given control change " +
                             std::to_string(inStep.mY) + " = " + values + " on channel " + std::to_string(inStep.mX);
    if (!gMakeInstance)
        return {false, what + ": the host makes no further instance here"};
    std::string error;
    std::unique_ptr<juce::AudioPluginInstance> reader = ActOnRestoredInstance(
        inWindow,
        [&](juce::AudioPluginInstance& ioRestored)
        {
            PlayControlChange(ioRestored, inStep.mX, inStep.mY, inStep.mDx);
            // The controller hears the value of each block once the message thread runs.
            for (const int later : inStep.mLaterValues)
            {
                inWindow.mPump(200);
                PlayControlChange(ioRestored, inStep.mX, inStep.mY, later);
            }
            return std::string();
        },
        error);
    if (reader == nullptr)
        return {false, what + ": " + error};
    const auto [held, shown] = ShowsTexts(*reader, {{inStep.mParameter, inStep.mText}});
    reader->releaseResources();
    return {held, what + shown};
}

// The host moves one parameter of a new instance restored from this one's state (as its automation
// would); what it then shows of the others is what the restored instance made of the move.
std::pair<bool, std::string> RestoredSet(const EditorStep& inStep, const RoadWindow& inWindow)
{
    std::string what = "a new instance restored from the state, given " + inStep.mParameter + " = " +
                       std::to_string(inStep.mValue).substr(0, 4) + " by the host";
    if (!gMakeInstance)
        return {false, what + ": the host makes no further instance here"};
    std::string error;
    std::unique_ptr<juce::AudioPluginInstance> reader = ActOnRestoredInstance(
        inWindow,
        [&](juce::AudioPluginInstance& ioRestored)
        {
            juce::AudioProcessorParameter* moved = FindNamed(ioRestored, inStep.mParameter);
            if (moved == nullptr)
                return "no parameter named " + inStep.mParameter;
            moved->beginChangeGesture();
            moved->setValueNotifyingHost(inStep.mValue);
            moved->endChangeGesture();
            return std::string();
        },
        error);
    if (reader == nullptr)
        return {false, what + ": " + error};
    std::vector<std::pair<std::string, std::string>> checks;
    for (const std::string& check : SplitNames(inStep.mText))
    {
        const size_t equal = check.find('=');
        checks.emplace_back(check.substr(0, equal),
                            equal == std::string::npos ? std::string() : check.substr(equal + 1));
    }
    const auto [held, shown] = ShowsTexts(*reader, checks);
    reader->releaseResources();
    return {held, what + shown};
}

// The note on in the first block, then silence in, block after block in time on a thread of its
// own as a host's audio thread plays them, while the editor's loop runs: what the editor shows of
// a sounding note (the meters, the scope) arrives as it would in a host.
std::pair<bool, std::string> PlayNote(const EditorStep& inStep, const RoadWindow& inWindow)
{
    juce::AudioPluginInstance& instance = inWindow.mInstance;
    const int blockSize = std::max(instance.getBlockSize(), 1);
    const double rate = instance.getSampleRate() > 0.0 ? instance.getSampleRate() : 48000.0;
    const auto blockTime = std::chrono::duration<double>(static_cast<double>(blockSize) / rate);
    const int blocks = std::max(1, static_cast<int>(inStep.mDx / 1000.0 * rate / blockSize));
    std::atomic<bool> finished{false};
    // What the blocks played, for a listener's check once they end.
    juce::AudioBuffer<float> played(2, blocks * blockSize);
    played.clear();
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(
                std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), blockSize);
            juce::MidiBuffer midi;
            midi.addEvent(juce::MidiMessage::noteOn(1, inStep.mX, static_cast<juce::uint8>(inStep.mY)), 0);
            const auto start = std::chrono::steady_clock::now();
            for (int block = 0; block < blocks; ++block)
            {
                buffer.clear();
                instance.processBlock(buffer, midi);
                midi.clear();
                for (int channel = 0; channel < std::min(buffer.getNumChannels(), 2); ++channel)
                    played.copyFrom(channel, block * blockSize, buffer, channel, 0, blockSize);
                std::this_thread::sleep_until(
                    start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(blockTime * (block + 1)));
            }
            finished = true;
        });
    while (!finished)
        inWindow.mPump(2);
    audio.join();
    inWindow.mPump(200);
    // The note is held through the blocks: heard at its pitch from its start to their end.
    juce::MidiMessageSequence held;
    held.addEvent(juce::MidiMessage::noteOn(1, inStep.mX, static_cast<juce::uint8>(inStep.mY)), 0.0);
    held.addEvent(juce::MidiMessage::noteOff(1, inStep.mX), static_cast<double>(blocks * blockSize) / rate);
    held.updateMatchedPairs();
    std::string heard;
    bool sounded = true;
    for (const Finding& finding : CheckHeard(played, held, rate, instance.getLatencySamples(), Pitches::kPreset))
    {
        sounded = sounded && finding.mPassed;
        heard += "; " + finding.mCheck + ": " + finding.mDetail;
    }
    return {sounded, "note " + std::to_string(inStep.mX) + " at velocity " + std::to_string(inStep.mY) + " for " +
                         std::to_string(inStep.mDx) + " ms (" + std::to_string(blocks) + " blocks)" + heard};
}

} // namespace

bool IsRoadStep(EditorStep::Kind inKind)
{
    return inKind == EditorStep::kHover || inKind == EditorStep::kLook || inKind == EditorStep::kHostText ||
           inKind == EditorStep::kEngineFollows || inKind == EditorStep::kRightClick ||
           inKind == EditorStep::kRestoredControlChange || inKind == EditorStep::kRestoredSet ||
           inKind == EditorStep::kEngineRestored || inKind == EditorStep::kNote || inKind == EditorStep::kTrace ||
           inKind == EditorStep::kWheel;
}

std::string RoadStepUsage()
{
    return "              [--hover X,Y]... [--right-click X,Y]... [--wheel X,Y,NOTCHES]... [--look "
           "X,Y,W,H,REF.png]...\n"
           "              [--wait-look X,Y,W,H,REF.png]...\n"
           "              [--loose-look X,Y,W,H,PIXELS,REF.png]... [--trace X,Y,W,H,RRGGBB]... [--host-text "
           "NAME=TEXT]...\n"
           "              [--note NOTE,VELOCITY,MS]... [--engine-follows NAME[,NAME]...]... [--restored-cc "
           "CHANNEL,CC,VALUE[,VALUE]...,NAME=TEXT]...\n"
           "              [--restored-set NAME=VALUE,NAME=TEXT[,NAME=TEXT]...]... [--engine-restored "
           "NAME[,NAME]...]...\n";
}

bool ParseRoadStep(const std::string& inName, const std::string& inValue, EditorStep& outStep, std::string& outError)
{
    EditorStep step;
    if (inName == "--hover" || inName == "--right-click")
    {
        if (!ParseEditorPoint(inValue, step))
            outError = inName + " wants X,Y: " + inValue;
        step.mKind = inName == "--hover" ? EditorStep::kHover : EditorStep::kRightClick;
    }
    else if (inName == "--wheel")
    {
        if (!ParseEditorWheel(inValue, step))
            outError = "--wheel wants X,Y,NOTCHES (NOTCHES not 0): " + inValue;
    }
    else if (inName == "--look" || inName == "--loose-look" || inName == "--wait-look")
    {
        // The box's four numbers (and the loose look's allowance), then the picture's path (which
        // may hold commas).
        const bool loose = inName == "--loose-look";
        const int numbers = loose ? 5 : 4;
        size_t comma = 0;
        for (int i = 0; i < numbers && comma != std::string::npos; ++i)
            comma = inValue.find(',', i == 0 ? 0 : comma + 1);
        EditorBox box;
        const size_t boxEnd = loose && comma != std::string::npos ? inValue.rfind(',', comma - 1) : comma;
        char end = 0;
        int allowance = kLookMaxDiffering;
        const bool allowanceRead = !loose || (boxEnd != std::string::npos &&
                                              std::sscanf(inValue.substr(boxEnd + 1, comma - boxEnd - 1).c_str(),
                                                          "%d%c", &allowance, &end) == 1 &&
                                              allowance >= 0);
        if (comma == std::string::npos || comma + 1 == inValue.size() || !allowanceRead ||
            !ParseEditorBox(inValue.substr(0, boxEnd), box))
            outError = loose ? "--loose-look wants X,Y,W,H,PIXELS,REF.png: " + inValue
                             : inName + " wants X,Y,W,H,REF.png: " + inValue;
        step.mKind = EditorStep::kLook;
        step.mValue = inName == "--wait-look" ? kWaitLookSeconds : 0.0f;
        step.mBoxes.push_back(box);
        step.mDx = allowance;
        step.mText = comma == std::string::npos ? std::string() : inValue.substr(comma + 1);
    }
    else if (inName == "--trace")
    {
        // The box's four numbers, then the colour.
        const size_t comma = inValue.rfind(',');
        EditorBox box;
        unsigned rgb = 0;
        const std::string hex = comma == std::string::npos ? std::string() : inValue.substr(comma + 1);
        const auto [next, error] = std::from_chars(hex.data(), hex.data() + hex.size(), rgb, 16);
        if (comma == std::string::npos || hex.size() != 6 || error != std::errc() || next != hex.data() + hex.size() ||
            !ParseEditorBox(inValue.substr(0, comma), box))
            outError = "--trace wants X,Y,W,H,RRGGBB: " + inValue;
        step.mKind = EditorStep::kTrace;
        step.mBoxes.push_back(box);
        step.mDx = static_cast<int>(rgb);
    }
    else if (inName == "--host-text")
    {
        const size_t equal = inValue.find('=');
        if (equal == std::string::npos || equal == 0 || equal + 1 == inValue.size())
            outError = "--host-text wants NAME=TEXT: " + inValue;
        step.mKind = EditorStep::kHostText;
        step.mParameter = inValue.substr(0, std::min(equal, inValue.size()));
        step.mText = equal == std::string::npos ? std::string() : inValue.substr(equal + 1);
    }
    else if (inName == "--restored-cc")
    {
        // CHANNEL,CC,VALUE as --cc reads it, maybe further values, then NAME=TEXT.
        const size_t equal = inValue.find('=');
        const size_t comma = equal == std::string::npos ? std::string::npos : inValue.rfind(',', equal);
        if (comma == std::string::npos || !ParseEditorControlChanges(inValue.substr(0, comma), step) ||
            equal == comma + 1 || equal + 1 == inValue.size())
            outError = "--restored-cc wants CHANNEL,CC,VALUE[,VALUE]...,NAME=TEXT (1-16, 0-127, 0-127): " + inValue;
        step.mKind = EditorStep::kRestoredControlChange;
        if (comma != std::string::npos)
        {
            step.mParameter = inValue.substr(comma + 1, equal - comma - 1);
            step.mText = inValue.substr(equal + 1);
        }
    }
    else if (inName == "--restored-set")
    {
        // NAME=VALUE as --set reads it, then one NAME=TEXT or more.
        const size_t comma = inValue.find(',');
        const std::vector<std::string> checks = SplitNames(comma == std::string::npos ? "" : inValue.substr(comma + 1));
        const bool checksRead = !checks.empty() && std::all_of(checks.begin(), checks.end(),
                                                               [](const std::string& inCheck)
                                                               {
                                                                   const size_t equal = inCheck.find('=');
                                                                   return equal != std::string::npos && equal != 0 &&
                                                                          equal + 1 != inCheck.size();
                                                               });
        if (comma == std::string::npos || !ParseEditorSet(inValue.substr(0, comma), step) || !checksRead)
            outError = "--restored-set wants NAME=VALUE,NAME=TEXT[,NAME=TEXT]... (VALUE from 0 to 1): " + inValue;
        step.mKind = EditorStep::kRestoredSet;
        if (comma != std::string::npos)
            step.mText = inValue.substr(comma + 1);
    }
    else if (inName == "--note")
    {
        // NOTE,VELOCITY,MS as three numbers: the point's two and the drag's first.
        char end = 0;
        if (std::sscanf(inValue.c_str(), "%d,%d,%d%c", &step.mX, &step.mY, &step.mDx, &end) != 3 || step.mX < 0 ||
            step.mX > 127 || step.mY < 1 || step.mY > 127 || step.mDx < 1 || step.mDx > 10000)
            outError = "--note wants NOTE,VELOCITY,MILLISECONDS (0-127, 1-127, 1-10000): " + inValue;
        step.mKind = EditorStep::kNote;
    }
    else if (inName == "--engine-restored")
    {
        const std::vector<std::string> names = SplitNames(inValue);
        if (names.empty() ||
            std::any_of(names.begin(), names.end(), [](const std::string& inName) { return inName.empty(); }))
            outError = "--engine-restored wants parameter names split by \",\": " + inValue;
        step.mKind = EditorStep::kEngineRestored;
        step.mText = inValue;
    }
    else if (inName == "--engine-follows")
    {
        const std::vector<std::string> names = SplitNames(inValue);
        if (names.empty() ||
            std::any_of(names.begin(), names.end(), [](const std::string& inName) { return inName.empty(); }))
            outError = "--engine-follows wants parameter names split by \",\": " + inValue;
        step.mKind = EditorStep::kEngineFollows;
        step.mText = inValue;
    }
    else
        return false;
    if (outError.empty())
        outStep = step;
    return true;
}

void SetRoadHost(std::function<std::unique_ptr<juce::AudioPluginInstance>()> inMakeInstance, std::string inOutBase)
{
    gMakeInstance = std::move(inMakeInstance);
    gOutBase = std::move(inOutBase);
    gLooks = 0;
}

std::pair<bool, std::string> RunRoadStep(const EditorStep& inStep, const RoadWindow& inWindow)
{
    const std::string at = std::to_string(inStep.mX) + "," + std::to_string(inStep.mY);
    switch (inStep.mKind)
    {
    case EditorStep::kHover:
    {
        // Still until the popup opened.
        const bool sent = Approach(inWindow, inStep.mX, inStep.mY);
        inWindow.mPump(800);
        return {sent, sent ? "hover at " + at : "no synthetic input on this display"};
    }
    case EditorStep::kRightClick:
    {
        bool sent = Approach(inWindow, inStep.mX, inStep.mY);
        inWindow.mPump(100);
        sent = sent && PressButton(3, true);
        inWindow.mPump(80);
        sent = sent && PressButton(3, false);
        inWindow.mPump(400);
        return {sent, sent ? "right click at " + at : "no synthetic input on this display"};
    }
    case EditorStep::kWheel:
    {
        // X's wheel is two buttons: 4 turns it away from the user, 5 towards.
        bool sent = Approach(inWindow, inStep.mX, inStep.mY);
        inWindow.mPump(100);
        const int button = inStep.mDy > 0 ? 5 : 4;
        for (int notch = 0; sent && notch < std::abs(inStep.mDy); ++notch)
        {
            sent = PressButton(button, true) && PressButton(button, false);
            inWindow.mPump(60);
        }
        inWindow.mPump(400);
        return {sent, sent ? "wheel at " + at + " by " + std::to_string(inStep.mDy) + " notch(es)"
                           : "no synthetic input on this display"};
    }
    case EditorStep::kNote:
        return PlayNote(inStep, inWindow);
    case EditorStep::kRestoredControlChange:
        return RestoredControlChange(inStep, inWindow);
    case EditorStep::kRestoredSet:
        return RestoredSet(inStep, inWindow);
    case EditorStep::kLook:
        return Look(inStep, inWindow);
    case EditorStep::kTrace:
        return Trace(inStep, inWindow);
    case EditorStep::kHostText:
    {
        juce::AudioProcessorParameter* parameter = FindNamed(inWindow.mInstance, inStep.mParameter);
        if (parameter == nullptr)
            return {false, "no parameter named " + inStep.mParameter};
        const std::string shown = parameter->getCurrentValueAsText().toStdString();
        return {shown == inStep.mText, "the host shows " + inStep.mParameter + " = \"" + shown + "\"" +
                                           (shown == inStep.mText ? "" : ", want \"" + inStep.mText + "\"")};
    }
    case EditorStep::kEngineFollows:
        return EngineFollows(inStep, inWindow.mInstance);
    case EditorStep::kEngineRestored:
        return EngineRestored(inStep, inWindow.mInstance);
    default:
        return {false, "not a road step"};
    }
}

} // namespace VelmoraHost
