#include "Editor.h"

#include "Gestures.h"
#include "RoadAutomation.h"
#include "RoadSteps.h"
#include "Snapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <thread>
#include <utility>

#include <sys/resource.h>

namespace juce {
// JUCE's Linux message loop step; the host pumps it itself (no modal loops in this build).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace VelmoraHost {

namespace {

using Clock = std::chrono::steady_clock;

// Runs the host's message loop for a while; the plug-in's descriptors and timer tick come with it.
void Pump(std::chrono::milliseconds inDuration)
{
    const auto end = Clock::now() + inDuration;
    while (Clock::now() < end)
    {
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool Near(uint32_t inA, uint32_t inB)
{
    for (int shift : {0, 8, 16})
    {
        const int a = static_cast<int>((inA >> shift) & 0xFF);
        const int b = static_cast<int>((inB >> shift) & 0xFF);
        if (std::abs(a - b) > 2)
            return false;
    }
    return true;
}

std::string Hex(uint32_t inRgb)
{
    std::ostringstream text;
    text << std::hex << std::uppercase;
    text.width(6);
    text.fill('0');
    text << inRgb;
    return text.str();
}

// The probes that the pixels fail, as texts; none when all pass.
std::vector<std::string> FailedProbes(const std::vector<uint32_t>& inPixels, int inWidth, int inHeight,
                                      const std::vector<ColourProbe>& inProbes)
{
    std::vector<std::string> failures;
    for (const ColourProbe& probe : inProbes)
    {
        std::ostringstream line;
        line << probe.mX << "," << probe.mY << " wants " << Hex(probe.mRgb);
        if (probe.mX < 0 || probe.mY < 0 || probe.mX >= inWidth || probe.mY >= inHeight)
        {
            line << ", outside the " << inWidth << "x" << inHeight << " editor";
            failures.push_back(line.str());
            continue;
        }
        const uint32_t seen =
            inPixels[static_cast<size_t>(probe.mY) * static_cast<size_t>(inWidth) + static_cast<size_t>(probe.mX)];
        if (!Near(seen, probe.mRgb))
        {
            line << ", saw " << Hex(seen);
            failures.push_back(line.str());
        }
    }
    return failures;
}

// Comma-separated integers, at least one.
bool ReadNumberList(const std::string& inText, std::vector<int>& outNumbers)
{
    outNumbers.clear();
    size_t from = 0;
    while (from <= inText.size())
    {
        const size_t comma = std::min(inText.find(',', from), inText.size());
        int value = 0;
        const char* begin = inText.data() + from;
        const char* end = inText.data() + comma;
        const auto [next, error] = std::from_chars(begin, end, value);
        if (error != std::errc() || next != end || begin == end)
            return false;
        outNumbers.push_back(value);
        from = comma + 1;
    }
    return true;
}

// Comma-separated integers, exactly inCount of them.
bool ReadNumbers(const std::string& inText, size_t inCount, std::vector<int>& outNumbers)
{
    return ReadNumberList(inText, outNumbers) && outNumbers.size() == inCount;
}

} // namespace

bool ParseColourProbe(const std::string& inText, ColourProbe& outProbe)
{
    const size_t first = inText.find(',');
    const size_t second = first == std::string::npos ? std::string::npos : inText.find(',', first + 1);
    if (second == std::string::npos)
        return false;
    const auto number = [&](size_t inFrom, size_t inTo, int inBase, auto& outValue)
    {
        const char* begin = inText.data() + inFrom;
        const char* end = inText.data() + inTo;
        const auto [next, error] = std::from_chars(begin, end, outValue, inBase);
        return error == std::errc() && next == end && begin != end;
    };
    ColourProbe probe;
    if (!number(0, first, 10, probe.mX) || !number(first + 1, second, 10, probe.mY) ||
        inText.size() - second - 1 != 6 || !number(second + 1, inText.size(), 16, probe.mRgb))
        return false;
    outProbe = probe;
    return true;
}

bool ParseEditorPoint(const std::string& inText, EditorStep& outStep)
{
    std::vector<int> numbers;
    if (!ReadNumbers(inText, 2, numbers))
        return false;
    outStep = EditorStep{};
    outStep.mKind = EditorStep::kClick;
    outStep.mX = numbers[0];
    outStep.mY = numbers[1];
    return true;
}

bool ParseEditorDrag(const std::string& inText, EditorStep& outStep)
{
    std::vector<int> numbers;
    if (!ReadNumbers(inText, 4, numbers))
        return false;
    outStep = EditorStep{};
    outStep.mKind = EditorStep::kDrag;
    outStep.mX = numbers[0];
    outStep.mY = numbers[1];
    outStep.mDx = numbers[2];
    outStep.mDy = numbers[3];
    return true;
}

bool ParseEditorWheel(const std::string& inText, EditorStep& outStep)
{
    std::vector<int> numbers;
    if (!ReadNumbers(inText, 3, numbers) || numbers[2] == 0)
        return false;
    outStep = EditorStep{};
    outStep.mKind = EditorStep::kWheel;
    outStep.mX = numbers[0];
    outStep.mY = numbers[1];
    outStep.mDy = numbers[2];
    return true;
}

bool ParseEditorSet(const std::string& inText, EditorStep& outStep)
{
    const size_t equal = inText.rfind('=');
    if (equal == std::string::npos || equal == 0)
        return false;
    float value = 0.0f;
    const char* begin = inText.data() + equal + 1;
    const char* end = inText.data() + inText.size();
    const auto [next, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || next != end || begin == end || !(value >= 0.0f && value <= 1.0f))
        return false;
    outStep = EditorStep{};
    outStep.mKind = EditorStep::kSet;
    outStep.mParameter = inText.substr(0, equal);
    outStep.mValue = value;
    return true;
}

bool ParseEditorControlChange(const std::string& inText, EditorStep& outStep)
{
    return ParseEditorControlChanges(inText, outStep) && outStep.mLaterValues.empty();
}

bool ParseEditorControlChanges(const std::string& inText, EditorStep& outStep)
{
    std::vector<int> numbers;
    const auto isValue = [](int inValue) { return inValue >= 0 && inValue <= 127; };
    if (!ReadNumberList(inText, numbers) || numbers.size() < 3 || numbers[0] < 1 || numbers[0] > 16 ||
        !std::all_of(numbers.begin() + 1, numbers.end(), isValue))
        return false;
    outStep = EditorStep{};
    outStep.mKind = EditorStep::kControlChange;
    outStep.mX = numbers[0];
    outStep.mY = numbers[1];
    outStep.mDx = numbers[2];
    outStep.mLaterValues.assign(numbers.begin() + 3, numbers.end());
    return true;
}

bool ParseEditorBox(const std::string& inText, EditorBox& outBox)
{
    std::vector<int> numbers;
    if (!ReadNumbers(inText, 4, numbers) || numbers[2] <= 0 || numbers[3] <= 0)
        return false;
    outBox = EditorBox{numbers[0], numbers[1], numbers[2], numbers[3]};
    return true;
}

namespace {

juce::AudioProcessorParameter* FindParameter(juce::AudioPluginInstance& ioInstance, const std::string& inName)
{
    for (juce::AudioProcessorParameter* parameter : ioInstance.getParameters())
        if (parameter->getName(1024).toStdString() == inName)
            return parameter;
    return nullptr;
}

} // namespace

// One block of silence in, with the control change at its start; the host's MIDI mapping turns it
// into the parameter change the plug-in asked for, as it would for a hardware controller. The
// block runs on a thread of its own, as on a host's audio thread: the host hands the change to the
// edit controller later, on the message thread, and a MIDI-mapping restart that the change causes
// (a learned assignment) must not meet the block still holding the host's processing lock.
void ProcessControlChange(juce::AudioPluginInstance& ioInstance, int inChannel, int inController, int inValue)
{
    const int samples = std::max(ioInstance.getBlockSize(), 1);
    juce::AudioBuffer<float> buffer(
        std::max(ioInstance.getTotalNumInputChannels(), ioInstance.getTotalNumOutputChannels()), samples);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(inChannel, inController, inValue), 0);
    std::thread audio([&] { ioInstance.processBlock(buffer, midi); });
    audio.join();
}

namespace {

std::string BoxText(const EditorBox& inBox)
{
    return std::to_string(inBox.mX) + "," + std::to_string(inBox.mY) + " " + std::to_string(inBox.mWidth) + "x" +
           std::to_string(inBox.mHeight);
}

} // namespace

EditorOpening OpenEditorOnce(juce::AudioPluginInstance& ioInstance, const std::vector<ColourProbe>& inProbes,
                             juce::Image& outImage, const std::vector<EditorStep>& inSteps, double inRestSeconds)
{
    EditorOpening opening;
    KeepXErrorsNonFatal();
    const auto asked = Clock::now();
    const auto since = [&asked] { return std::chrono::duration<double, std::milli>(Clock::now() - asked).count(); };
    std::unique_ptr<juce::AudioProcessorEditor> editor(ioInstance.createEditor());
    if (editor == nullptr)
        return opening;
    opening.mOpened = true;
    opening.mCreateMs = since();

    // A window without decorations at a fixed place: Xvfb has no window manager to move it.
    constexpr int kWindowX = 40;
    constexpr int kWindowY = 40;
    // The pointer waits off the window: one left over an earlier run's knob would show its popup.
    const auto parkPointer = [&] {
        MovePointer(kWindowX + std::max(editor->getWidth(), 10) + 100,
                    kWindowY + std::max(editor->getHeight(), 10) + 100);
    };
    // Opaque, so it paints what the editor leaves uncovered (all of it once the editor is gone). It
    // follows the editor's size as a host's window does: the plug-in asks through
    // IPlugFrame::resizeView, JUCE's hosting gives the editor that size and confirms it with the
    // view's onSize, and the window takes the editor's new size around it.
    struct HostWindow : juce::Component, juce::ComponentListener
    {
        void paint(juce::Graphics& ioGraphics) override { ioGraphics.fillAll(juce::Colours::black); }
        void componentMovedOrResized(juce::Component& inEditor, bool, bool inResized) override
        {
            if (inResized && (inEditor.getWidth() != getWidth() || inEditor.getHeight() != getHeight()))
                setSize(std::max(inEditor.getWidth(), 10), std::max(inEditor.getHeight(), 10));
        }
    } window;
    window.setOpaque(true);
    window.addAndMakeVisible(*editor);
    editor->addComponentListener(&window);
    window.setBounds(kWindowX, kWindowY, std::max(editor->getWidth(), 10), std::max(editor->getHeight(), 10));
    KeepXErrorsNonFatal();
    window.addToDesktop(0);
    window.setVisible(true);
    parkPointer();

    std::vector<uint32_t> pixels;
    const auto grab = [&](juce::Image& outGrabbed, std::string& outError)
    {
        if (window.getPeer() == nullptr)
        {
            outError = "no window";
            return false;
        }
        if (!GrabWindowArea(
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window.getPeer()->getNativeHandle())),
                window.getWidth(), window.getHeight(), pixels, outError))
            return false;
        outGrabbed = juce::Image(juce::Image::RGB, window.getWidth(), window.getHeight(), false);
        for (int y = 0; y < window.getHeight(); ++y)
            for (int x = 0; x < window.getWidth(); ++x)
                outGrabbed.setPixelAt(
                    x, y,
                    juce::Colour(static_cast<juce::uint32>(
                        0xFF000000u | pixels[static_cast<size_t>(y) * static_cast<size_t>(window.getWidth()) +
                                             static_cast<size_t>(x)])));
        return true;
    };

    // Until the size holds still and the plug-in has painted what the probes want (or, without
    // probes, anything but the host's black), at most ten seconds.
    const auto end = Clock::now() + std::chrono::seconds(10);
    int stableSince = -1;
    int lastWidth = -1;
    int lastHeight = -1;
    for (int round = 0; Clock::now() < end; ++round)
    {
        // Until the first pixels show, in short steps: the time to the first paint.
        while (opening.mFirstPaintMs < 0.0 && Clock::now() < end && window.getPeer() != nullptr)
        {
            Pump(std::chrono::milliseconds(2));
            // A corner of the window is enough to see the first paint, and cheap to read.
            std::vector<uint32_t> corner;
            std::string error;
            if (GrabWindowArea(
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window.getPeer()->getNativeHandle())),
                    std::min(window.getWidth(), 32), std::min(window.getHeight(), 32), corner, error) &&
                std::any_of(corner.begin(), corner.end(), [](uint32_t inRgb) { return inRgb != 0; }))
                opening.mFirstPaintMs = since();
        }
        Pump(std::chrono::milliseconds(50));
        if (editor->getWidth() != window.getWidth() || editor->getHeight() != window.getHeight())
            window.setSize(editor->getWidth(), editor->getHeight());
        if (editor->getWidth() != lastWidth || editor->getHeight() != lastHeight)
        {
            lastWidth = editor->getWidth();
            lastHeight = editor->getHeight();
            stableSince = round;
            continue;
        }
        // A larger editor size arrives a moment after the first layout: a size holds for 0.8 s.
        if (round - stableSince < 16 || window.getPeer() == nullptr)
            continue;
        std::string error;
        if (!grab(outImage, error))
        {
            opening.mProbeFailures = {"grab: " + error};
            continue;
        }
        bool anyColour = false;
        for (const uint32_t rgb : pixels)
            anyColour = anyColour || rgb != 0;
        opening.mWidth = lastWidth;
        opening.mHeight = lastHeight;
        opening.mProbeFailures = FailedProbes(pixels, lastWidth, lastHeight, inProbes);
        opening.mPainted = inProbes.empty() ? anyColour : opening.mProbeFailures.empty();
        if (opening.mPainted)
            break;
    }

    // The steps, on the painted editor; the last snapshot is the one kept.
    const auto settle = [] { Pump(std::chrono::milliseconds(400)); };
    for (const EditorStep& step : inSteps)
    {
        if (!opening.mPainted)
            break;
        const std::string at = std::to_string(step.mX) + "," + std::to_string(step.mY);
        // The look before the step, for the boxes that must change with it.
        juce::Image beforeStep;
        std::string beforeError;
        const bool beforeGrabbed = step.mChanged.empty() || grab(beforeStep, beforeError);
        const size_t resultsBefore = opening.mSteps.size();
        if (step.mKind == EditorStep::kClick)
        {
            // As a hand would: the pointer comes in over a few pixels, rests, presses and lets go,
            // the keys of mText held meanwhile.
            bool sent = true;
            for (int i = 4; sent && i >= 0; --i)
            {
                sent = MovePointer(kWindowX + step.mX - 3 * i, kWindowY + step.mY);
                Pump(std::chrono::milliseconds(40));
            }
            const bool held = !step.mText.empty();
            sent = sent && (!held || HoldKeys(step.mText, true));
            Pump(std::chrono::milliseconds(100));
            sent = sent && PressLeftButton(true);
            Pump(std::chrono::milliseconds(80));
            sent = sent && PressLeftButton(false);
            if (held)
                sent = HoldKeys(step.mText, false) && sent;
            settle();
            opening.mSteps.emplace_back(sent, sent ? "click at " + at + (held ? " with " + step.mText : "")
                                                   : "no synthetic input on this display");
        }
        else if (step.mKind == EditorStep::kType || step.mKind == EditorStep::kKey)
        {
            const bool typing = step.mKind == EditorStep::kType;
            const bool sent = typing ? TypeText(step.mText) : PressKey(step.mText);
            // Text fields often act a moment after the last key (a search waits for the typing to
            // pause): twice the settling time.
            settle();
            settle();
            const std::string what = (typing ? "typed \"" : "key ") + step.mText + (typing ? "\"" : "");
            opening.mSteps.emplace_back(sent, sent ? what : "no key for " + what + " on this display");
        }
        else if (step.mKind == EditorStep::kCall)
        {
            opening.mSteps.push_back(step.mCall ? step.mCall()
                                                : std::pair<bool, std::string>{false, "nothing to call"});
            settle();
        }
        else if (step.mKind == EditorStep::kDrop)
        {
            // A drag and drop as a hand makes it: a press, a short move that starts the drag, a
            // pause, the way to the target, a rest over it, the release.
            GestureRecorder recorder(ioInstance);
            bool sent = MovePointer(kWindowX + step.mX, kWindowY + step.mY);
            Pump(std::chrono::milliseconds(60));
            sent = sent && PressLeftButton(true);
            for (int i = 1; sent && i <= 3; ++i)
            {
                Pump(std::chrono::milliseconds(40));
                sent = MovePointer(kWindowX + step.mX + 2 * i, kWindowY + step.mY + 2 * i);
            }
            Pump(std::chrono::milliseconds(300));
            constexpr int kSteps = 16;
            for (int i = 1; sent && i <= kSteps; ++i)
            {
                sent =
                    MovePointer(kWindowX + step.mX + step.mDx * i / kSteps, kWindowY + step.mY + step.mDy * i / kSteps);
                Pump(std::chrono::milliseconds(40));
            }
            Pump(std::chrono::milliseconds(300));
            sent = sent && PressLeftButton(false);
            // The drag picture fades out after the drop, later on a busy machine: the window must
            // hold still over two looks before the next step (at most five seconds).
            settle();
            {
                std::vector<uint32_t> last;
                int still = 0;
                juce::Image look;
                std::string error;
                const auto deadline = Clock::now() + std::chrono::seconds(5);
                while (still < 2 && Clock::now() < deadline && grab(look, error))
                {
                    still = pixels == last ? still + 1 : 0;
                    last = pixels;
                    Pump(std::chrono::milliseconds(250));
                }
            }
            std::string seen = "no synthetic input on this display";
            bool held = sent;
            if (sent)
            {
                seen = "drop from " + at + " to " + std::to_string(step.mX + step.mDx) + "," +
                       std::to_string(step.mY + step.mDy) + ":";
                const auto& parameters = ioInstance.getParameters();
                int changed = 0;
                for (const auto& [index, record] : recorder.Records())
                    if (record.mChanges > 0 && index >= 0 && index < parameters.size())
                    {
                        juce::AudioProcessorParameter& parameter = *parameters[index];
                        seen += std::string(changed++ == 0 ? " " : ", ") + parameter.getName(1024).toStdString() +
                                " = " + parameter.getCurrentValueAsText().toStdString();
                    }
                // A drop that moves no parameter (rows of a list) is judged by its --changes boxes.
                if (changed == 0)
                {
                    held = !step.mChanged.empty();
                    seen += " no parameter changed";
                }
            }
            opening.mSteps.emplace_back(held, seen);
        }
        else if (step.mKind == EditorStep::kAutomate)
        {
            EditorWindowAccess access;
            access.mGrab = grab;
            access.mGrabTop = [&](int inRows, std::vector<uint32_t>& outPixels, int& outWidth)
            {
                std::string error;
                outWidth = window.getWidth();
                return window.getPeer() != nullptr &&
                       GrabWindowArea(
                           static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window.getPeer()->getNativeHandle())),
                           window.getWidth(), std::min(inRows, window.getHeight()), outPixels, error);
            };
            access.mMoveTo = [&](int inX, int inY) { return MovePointer(kWindowX + inX, kWindowY + inY); };
            opening.mSteps.push_back(RunAutomationBurst(ioInstance, step, access));
        }
        else if (step.mKind == EditorStep::kDrag)
        {
            GestureRecorder recorder(ioInstance);
            bool sent = MovePointer(kWindowX + step.mX, kWindowY + step.mY);
            Pump(std::chrono::milliseconds(60));
            // The keys of mText held from before the press to after the release, as a hand does.
            const bool keys = !step.mText.empty();
            sent = sent && (!keys || HoldKeys(step.mText, true));
            if (keys)
                Pump(std::chrono::milliseconds(60));
            sent = sent && PressLeftButton(true);
            constexpr int kSteps = 12;
            for (int i = 1; sent && i <= kSteps; ++i)
            {
                Pump(std::chrono::milliseconds(40));
                sent =
                    MovePointer(kWindowX + step.mX + step.mDx * i / kSteps, kWindowY + step.mY + step.mDy * i / kSteps);
            }
            Pump(std::chrono::milliseconds(60));
            sent = sent && PressLeftButton(false);
            if (keys)
                sent = HoldKeys(step.mText, false) && sent;
            settle();
            std::string seen = sent ? "" : "no synthetic input on this display";
            bool held = sent;
            if (sent)
            {
                const std::map<int, GestureRecorder::Record> records = recorder.Records();
                const auto gesture = std::find_if(records.begin(), records.end(),
                                                  [](const auto& inEntry) { return inEntry.second.mBegins > 0; });
                if (gesture == records.end())
                {
                    held = false;
                    seen = "drag from " + at + ": no gesture began";
                }
                else
                {
                    const GestureRecorder::Record& record = gesture->second;
                    const std::string name = ioInstance.getParameters()[gesture->first]->getName(1024).toStdString();
                    held = record.mBegins == 1 && record.mEnds == 1 && record.mInsideGesture > 0;
                    seen = "drag on " + name + (keys ? " with " + step.mText : "") + ": begin " +
                           std::to_string(record.mBegins) + ", perform " + std::to_string(record.mInsideGesture) +
                           ", end " + std::to_string(record.mEnds);
                    const std::string order = recorder.CheckOneGesture(gesture->first);
                    held = held && order.empty();
                    seen += order.empty() ? ", in order" : ", out of order: " + order;
                }
            }
            opening.mSteps.emplace_back(held, seen);
        }
        else if (IsRoadStep(step.mKind))
        {
            const RoadWindow road{ioInstance, kWindowX, kWindowY, grab,
                                  [](int inMilliseconds) { Pump(std::chrono::milliseconds(inMilliseconds)); }};
            opening.mSteps.push_back(RunRoadStep(step, road));
        }
        else
        {
            // A change from outside the editor: the host's own write of a parameter, or a control
            // change in the next block.
            juce::AudioProcessorParameter* parameter =
                step.mKind == EditorStep::kSet ? FindParameter(ioInstance, step.mParameter) : nullptr;
            if (step.mKind == EditorStep::kSet && parameter == nullptr)
                opening.mSteps.emplace_back(false, "no parameter named " + step.mParameter);
            else if (step.mKind == EditorStep::kSet)
            {
                parameter->setValueNotifyingHost(step.mValue);
                settle();
                opening.mSteps.emplace_back(true, "set " + step.mParameter + " to " +
                                                      std::to_string(step.mValue).substr(0, 4));
            }
            else
            {
                ProcessControlChange(ioInstance, step.mX, step.mY, step.mDx);
                settle();
                opening.mSteps.emplace_back(true, "control change " + std::to_string(step.mY) + " = " +
                                                      std::to_string(step.mDx) + " on channel " +
                                                      std::to_string(step.mX));
            }
        }
        if (!step.mChanged.empty() && opening.mSteps.size() > resultsBefore)
        {
            auto& [held, seen] = opening.mSteps.back();
            juce::Image after;
            std::string error;
            if (!beforeGrabbed || !grab(after, error))
            {
                held = false;
                seen += "; grab: " + (beforeGrabbed ? error : beforeError);
                continue;
            }
            for (const EditorBox& box : step.mChanged)
            {
                const int changed = DifferingPixels(beforeStep, after, box);
                held = held && changed > 0;
                seen += "; " + BoxText(box) + ": " + std::to_string(changed) + " pixel(s) changed";
            }
            outImage = after;
        }
    }
    if (opening.mPainted && !inSteps.empty())
    {
        // The kept picture shows the editor as left, without the hover of the last step: on a busy
        // machine the status line may still show the hovered control's text after the settle, so the
        // picture is taken once two grabs a tenth of a second apart agree (at most three seconds).
        parkPointer();
        settle();
        std::string error;
        juce::Image last;
        if (grab(last, error))
        {
            const auto stillUntil = Clock::now() + std::chrono::seconds(3);
            juce::Image next;
            while (Clock::now() < stillUntil)
            {
                Pump(std::chrono::milliseconds(100));
                if (!grab(next, error))
                    break;
                const bool same = DifferingPixels(last, next, EditorBox{0, 0, last.getWidth(), last.getHeight()}) == 0;
                last = next;
                if (same)
                    break;
            }
            outImage = last;
        }
    }

    // At rest: nothing moves, the host only runs its loop; the process's CPU time over that span.
    const auto cpu = []
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    };
    const auto restPercent = [&]
    {
        Pump(std::chrono::milliseconds(500));
        const double cpuBefore = cpu();
        const auto wallBefore = Clock::now();
        // As a host's loop does: asleep until a message, a timer or an event of the display is due
        // (the short polling steps of Pump would be the host's cost, not the editor's).
        const auto restEnd = wallBefore + std::chrono::milliseconds(static_cast<int>(inRestSeconds * 1000.0));
        while (Clock::now() < restEnd)
            juce::dispatchNextMessageOnSystemQueue(false);
        const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
        return 100.0 * (cpu() - cpuBefore) / wall;
    };
    const bool rest = opening.mPainted && inRestSeconds > 0.0;
    if (rest)
    {
        parkPointer();
        opening.mRestCpuPercent = restPercent();
    }

    // Closing: the view leaves the window and the host releases it, as a host's window close does.
    editor->removeComponentListener(&window);
    window.removeChildComponent(editor.get());
    editor.reset();
    // The same rest with the editor closed and the host's window still up: what is left is the
    // host's own share, so the difference is the editor's.
    if (rest)
        opening.mClosedRestCpuPercent = restPercent();
    window.removeFromDesktop();
    Pump(std::chrono::milliseconds(100));
    return opening;
}

namespace {

juce::Image LoadReference(const std::string& inReference)
{
    return juce::ImageFileFormat::loadFrom(juce::File::getCurrentWorkingDirectory().getChildFile(inReference));
}

// The pixels of two pictures of one size further apart than the tolerance in a channel, and the
// largest distance; a diff picture, when asked for, shows them red over the dimmed reference.
std::pair<int, int> PixelsApart(const juce::Image& inImage, const juce::Image& inExpected, int inTolerance,
                                juce::Image* outDiff)
{
    int differing = 0;
    int worst = 0;
    for (int y = 0; y < inImage.getHeight(); ++y)
        for (int x = 0; x < inImage.getWidth(); ++x)
        {
            const juce::Colour a = inImage.getPixelAt(x, y);
            const juce::Colour b = inExpected.getPixelAt(x, y);
            const int distance = std::max({std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                                           std::abs(a.getBlue() - b.getBlue())});
            worst = std::max(worst, distance);
            const bool off = distance > inTolerance;
            differing += off ? 1 : 0;
            if (outDiff != nullptr)
                outDiff->setPixelAt(x, y, off ? juce::Colours::red : b.withMultipliedBrightness(0.35f));
        }
    return {differing, worst};
}

} // namespace

bool MatchesPicture(const juce::Image& inImage, const std::string& inReference, int inTolerance, int inMaxDiffering)
{
    const juce::Image expected = LoadReference(inReference);
    return expected.isValid() && expected.getWidth() == inImage.getWidth() &&
           expected.getHeight() == inImage.getHeight() &&
           PixelsApart(inImage, expected, inTolerance, nullptr).first <= inMaxDiffering;
}

std::string ComparePicture(const juce::Image& inImage, const std::string& inReference, const std::string& inBase,
                           int inTolerance, int inMaxDiffering)
{
    const juce::File reference = juce::File::getCurrentWorkingDirectory().getChildFile(inReference);
    const char* update = std::getenv("VELMORA_UPDATE_PICTURES");
    if (update != nullptr && std::string(update) == "1")
        return WritePng(inImage, reference.getFullPathName().toStdString()) ? "" : "cannot write " + inReference;
    const juce::Image expected = LoadReference(inReference);
    std::string reason;
    juce::Image diff(juce::Image::RGB, inImage.getWidth(), inImage.getHeight(), true);
    if (!expected.isValid())
        reason = "no reference picture " + inReference;
    else if (expected.getWidth() != inImage.getWidth() || expected.getHeight() != inImage.getHeight())
        reason = "the reference is " + std::to_string(expected.getWidth()) + "x" +
                 std::to_string(expected.getHeight()) + ", the snapshot " + std::to_string(inImage.getWidth()) + "x" +
                 std::to_string(inImage.getHeight());
    else if (const auto [differing, worst] = PixelsApart(inImage, expected, inTolerance, &diff);
             differing > inMaxDiffering)
        reason = std::to_string(differing) + " pixel(s) differ from " + inReference + " by more than " +
                 std::to_string(inTolerance) + " (largest difference " + std::to_string(worst) + ")";
    if (!reason.empty())
    {
        WritePng(inImage, inBase + ".actual.png");
        WritePng(diff, inBase + ".diff.png");
        reason += "; wrote " + inBase + ".actual.png and " + inBase + ".diff.png";
    }
    return reason;
}

bool WritePng(const juce::Image& inImage, const std::string& inPath)
{
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(inPath);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream(file);
    if (!stream.openedOk())
        return false;
    juce::PNGImageFormat png;
    return png.writeImageToStream(inImage, stream);
}

int DifferingPixels(const juce::Image& inBefore, const juce::Image& inAfter, const EditorBox& inBox)
{
    int count = 0;
    for (int y = std::max(0, inBox.mY); y < std::min(inBefore.getHeight(), inBox.mY + inBox.mHeight); ++y)
        for (int x = std::max(0, inBox.mX); x < std::min(inBefore.getWidth(), inBox.mX + inBox.mWidth); ++x)
            if (inBefore.getPixelAt(x, y) != inAfter.getPixelAt(x, y))
                ++count;
    return count;
}

} // namespace VelmoraHost
