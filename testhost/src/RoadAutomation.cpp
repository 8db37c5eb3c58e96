#include "RoadAutomation.h"

#include "RoadSession.h"
#include "Snapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

namespace juce {
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace VelmoraHost {

namespace {

using Clock = std::chrono::steady_clock;

// A click that takes longer than this to show its answer feels broken, even in the sanitizer build.
// What counts is the time the plug-in takes, its own waits included: not the time the message
// thread spent ready but waiting for a processor, which on a loaded machine (a shared CI runner,
// the suite at twice the cores' count of jobs) grows past any bound of the plug-in's.
constexpr double kLongestAnswerMs = 1000.0;
// A click with no answer within this time has none.
constexpr auto kAnswerDeadline = std::chrono::seconds(10);

double MillisecondsBetween(Clock::time_point inFrom, Clock::time_point inTo)
{
    return std::chrono::duration<double, std::milli>(inTo - inFrom).count();
}

// The time the calling thread has spent ready to run but waiting for a processor, in milliseconds
// (the kernel's scheduler statistics); 0 where the kernel keeps none.
double ProcessorWaitMilliseconds()
{
    std::ifstream stats("/proc/thread-self/schedstat");
    unsigned long long running = 0;
    unsigned long long waiting = 0;
    if (!(stats >> running >> waiting))
        return 0.0;
    return static_cast<double>(waiting) / 1.0e6;
}

// The host's message loop for a while, with inBetween run between its rounds (the host's own work on
// that thread); returns the longest single dispatch, in milliseconds.
double PumpFor(std::chrono::milliseconds inDuration, const std::function<void()>& inBetween = {})
{
    double longest = 0.0;
    const auto end = Clock::now() + inDuration;
    while (Clock::now() < end)
    {
        if (inBetween)
            inBetween();
        for (;;)
        {
            const auto start = Clock::now();
            const bool dispatched = juce::dispatchNextMessageOnSystemQueue(true);
            longest = std::max(longest, MillisecondsBetween(start, Clock::now()));
            if (!dispatched)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return longest;
}

juce::AudioProcessorParameter* FindNamed(juce::AudioPluginInstance& ioInstance, const std::string& inName)
{
    for (juce::AudioProcessorParameter* parameter : ioInstance.getParameters())
        if (parameter->getName(1024).toStdString() == inName)
            return parameter;
    return nullptr;
}

std::string Fixed(double inValue, int inDigits)
{
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(inDigits);
    text << inValue;
    return text.str();
}

// The box's pixels in rows of the window's top; empty when the box is not inside them.
std::vector<uint32_t> BoxPixels(const std::vector<uint32_t>& inRows, int inWidth, const EditorBox& inBox)
{
    std::vector<uint32_t> box;
    for (int y = std::max(0, inBox.mY); y < inBox.mY + inBox.mHeight; ++y)
        for (int x = std::max(0, inBox.mX); x < std::min(inWidth, inBox.mX + inBox.mWidth); ++x)
        {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(inWidth) + static_cast<size_t>(x);
            if (at < inRows.size())
                box.push_back(inRows[at]);
        }
    return box;
}

// The answer to a click that one box must show.
struct Answer
{
    bool mSent = false;
    double mMilliseconds = -1.0;             // from the release to the first changed look; negative without one
    double mProcessorWaitMilliseconds = 0.0; // of them, the message thread waiting for a processor
};

// The pointer is over the box already (its hover look settled): press, release, then poll the
// box until it looks different, at most kAnswerDeadline.
Answer ClickAndWaitForAnswer(const EditorWindowAccess& inWindow, const EditorBox& inBox,
                             const std::function<void()>& inBetween = {})
{
    Answer answer;
    const int rows = inBox.mY + inBox.mHeight;
    std::vector<uint32_t> pixels;
    int width = 0;
    if (!inWindow.mGrabTop(rows, pixels, width))
        return answer;
    const std::vector<uint32_t> before = BoxPixels(pixels, width, inBox);
    answer.mSent = PressLeftButton(true);
    PumpFor(std::chrono::milliseconds(30), inBetween);
    answer.mSent = answer.mSent && PressLeftButton(false);
    if (!answer.mSent)
        return answer;
    const auto released = Clock::now();
    const double waitedBefore = ProcessorWaitMilliseconds();
    while (Clock::now() - released < kAnswerDeadline)
    {
        PumpFor(std::chrono::milliseconds(1), inBetween);
        if (inWindow.mGrabTop(rows, pixels, width) && BoxPixels(pixels, width, inBox) != before)
        {
            answer.mMilliseconds = MillisecondsBetween(released, Clock::now());
            answer.mProcessorWaitMilliseconds =
                std::clamp(ProcessorWaitMilliseconds() - waitedBefore, 0.0, answer.mMilliseconds);
            break;
        }
    }
    return answer;
}

// Counts the edit gestures the plug-in begins on the automated parameters: host automation must
// not come back as the plug-in's own edits, which a host would record over the automation it plays.
class GestureCounter : public juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureCounter(const std::vector<juce::AudioProcessorParameter*>& inParameters) : mParameters(inParameters)
    {
        for (juce::AudioProcessorParameter* parameter : mParameters)
            parameter->addListener(this);
    }
    ~GestureCounter() override
    {
        for (juce::AudioProcessorParameter* parameter : mParameters)
            parameter->removeListener(this);
    }
    void parameterValueChanged(int, float) override {}
    void parameterGestureChanged(int, bool inStarting) override
    {
        if (inStarting)
            ++mBegins;
    }
    std::atomic<int> mBegins{0};

private:
    std::vector<juce::AudioProcessorParameter*> mParameters;
};

// Pixels of the box further apart than the picture tests' tolerance of 2 in a channel: repaints of
// different extents may round an edge's blend differently by one step.
int PixelsApart(const juce::Image& inA, const juce::Image& inB, const EditorBox& inBox)
{
    int count = 0;
    for (int y = std::max(0, inBox.mY); y < std::min(inA.getHeight(), inBox.mY + inBox.mHeight); ++y)
        for (int x = std::max(0, inBox.mX); x < std::min(inA.getWidth(), inBox.mX + inBox.mWidth); ++x)
        {
            const juce::Colour a = inA.getPixelAt(x, y);
            const juce::Colour b = inB.getPixelAt(x, y);
            if (std::max({std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                          std::abs(a.getBlue() - b.getBlue())}) > 2)
                ++count;
        }
    return count;
}

// A normalised value away from inValue by a good part of the range, inside it.
float FarFrom(float inValue)
{
    return inValue >= 0.5f ? inValue - 0.35f : inValue + 0.35f;
}

} // namespace

bool ParseEditorAutomation(const std::string& inText, EditorStep& outStep)
{
    const size_t second = inText.rfind(',');
    const size_t first = second == std::string::npos || second == 0 ? std::string::npos : inText.rfind(',', second - 1);
    if (first == std::string::npos || first == 0)
        return false;
    const auto number = [&](size_t inFrom, size_t inTo, int& outValue)
    {
        const char* begin = inText.data() + inFrom;
        const char* end = inText.data() + inTo;
        const auto [next, error] = std::from_chars(begin, end, outValue);
        return error == std::errc() && next == end && begin != end;
    };
    EditorStep step;
    step.mKind = EditorStep::kAutomate;
    step.mText = inText.substr(0, first);
    if (!number(first + 1, second, step.mX) || !number(second + 1, inText.size(), step.mY) || step.mX < 1 ||
        step.mX > 100000 || step.mY < 1 || step.mY > 60000 || step.mText.front() == '+' || step.mText.back() == '+' ||
        step.mText.find("++") != std::string::npos)
        return false;
    outStep = step;
    return true;
}

std::pair<bool, std::string> RunAutomationBurst(juce::AudioPluginInstance& ioInstance, const EditorStep& inStep,
                                                const EditorWindowAccess& inWindow)
{
    std::vector<juce::AudioProcessorParameter*> parameters;
    std::vector<std::string> names;
    {
        std::istringstream list(inStep.mText);
        std::string name;
        while (std::getline(list, name, '+'))
        {
            juce::AudioProcessorParameter* parameter = FindNamed(ioInstance, name);
            if (parameter == nullptr)
                return {false, "no parameter named " + name};
            parameters.push_back(parameter);
            names.push_back(name);
        }
    }
    const size_t count = static_cast<size_t>(inStep.mX);
    const double seconds = inStep.mY / 1000.0;
    const size_t used = parameters.size();
    if (count < 2 * used)
        return {false, "a burst needs at least two changes of each parameter"};

    // The last value of each parameter, away from its default and from the one before it, which is
    // away from where the rest of the burst leaves it: a lost last change shows.
    std::vector<float> finals;
    for (size_t i = 0; i < used; ++i)
    {
        float last = 0.3f + 0.35f * static_cast<float>(i) / static_cast<float>(used);
        if (std::abs(last - parameters[i]->getDefaultValue()) < 0.1f)
            last += 0.2f;
        finals.push_back(last);
    }
    std::vector<std::pair<size_t, float>> changes;
    for (size_t k = 0; k < count; ++k)
    {
        const size_t which = k % used;
        float value = 0.05f + 0.9f * static_cast<float>((k * 37) % 101) / 100.0f;
        if (k >= count - used)
            value = finals[which];
        else if (k >= count - 2 * used)
            value = FarFrom(finals[which]);
        changes.emplace_back(which, value);
    }

    juce::Image before;
    std::string error;
    if (!inWindow.mGrab(before, error))
        return {false, "grab: " + error};

    // The pointer rests over the answer box first, so that its hover look is not the answer.
    if (inStep.mHasAnswer)
    {
        inWindow.mMoveTo(inStep.mAnswer.mX + inStep.mAnswer.mWidth / 2 - 6,
                         inStep.mAnswer.mY + inStep.mAnswer.mHeight / 2);
        PumpFor(std::chrono::milliseconds(40));
        inWindow.mMoveTo(inStep.mAnswer.mX + inStep.mAnswer.mWidth / 2, inStep.mAnswer.mY + inStep.mAnswer.mHeight / 2);
        PumpFor(std::chrono::milliseconds(400));
    }

    // As a host plays automation back: its message thread writes each change when it is due (the
    // host's hosting hands each write to the edit controller at once there, and to the next block),
    // while its audio thread processes blocks at the block rate.
    GestureCounter gestures(parameters);
    std::atomic<size_t> written{0};
    std::atomic<bool> finished{false};
    std::atomic<int> blocks{0};
    const double rate = ioInstance.getSampleRate() > 0.0 ? ioInstance.getSampleRate() : 48000.0;
    const int blockSize = std::max(ioInstance.getBlockSize(), 1);
    const auto blockTime = std::chrono::duration<double>(blockSize / rate);
    const auto start = Clock::now();
    Clock::time_point lastChange = start;
    const auto writeDue = [&]
    {
        const double due = std::chrono::duration<double>(Clock::now() - start).count();
        size_t next = written.load();
        for (; next < changes.size() && static_cast<double>(next) * seconds / static_cast<double>(count) <= due; ++next)
            parameters[changes[next].first]->setValueNotifyingHost(changes[next].second);
        if (next == changes.size() && written.load() < changes.size())
            lastChange = Clock::now();
        written = next;
    };
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(
                std::max(ioInstance.getTotalNumInputChannels(), ioInstance.getTotalNumOutputChannels()), blockSize);
            juce::MidiBuffer midi;
            // Until every change was written, then a few more blocks, as a host that keeps playing.
            int after = 0;
            for (int block = 0; after < 4; ++block)
            {
                if (written.load() == changes.size())
                    ++after;
                buffer.clear();
                ioInstance.processBlock(buffer, midi);
                blocks.fetch_add(1);
                std::this_thread::sleep_until(start +
                                              std::chrono::duration_cast<Clock::duration>(blockTime * (block + 1)));
            }
            finished = true;
        });

    double longestDispatch = 0.0;
    Answer answer;
    bool clicked = !inStep.mHasAnswer;
    while (!finished)
    {
        if (!clicked && Clock::now() - start >= std::chrono::duration<double>(seconds / 2.0))
        {
            clicked = true;
            answer = ClickAndWaitForAnswer(inWindow, inStep.mAnswer, writeDue);
        }
        longestDispatch = std::max(longestDispatch, PumpFor(std::chrono::milliseconds(2), writeDue));
    }
    audio.join();
    const double burstSeconds = std::chrono::duration<double>(lastChange - start).count();
    longestDispatch = std::max(longestDispatch, PumpFor(std::chrono::milliseconds(400)));

    std::ostringstream seen;
    seen << count << " changes of " << inStep.mText << " in " << Fixed(burstSeconds, 2) << " s (" << blocks.load()
         << " blocks)";
    bool held = true;
    // What the plug-in itself keeps, from its saved state (named as the host names them, where the
    // two names agree).
    juce::MemoryBlock state;
    ioInstance.getStateInformation(state);
    const std::vector<uint8_t> component = ComponentState(state);
    for (size_t i = 0; i < used; ++i)
    {
        if (const std::optional<double> kept = StateFloat(component, names[i]))
        {
            seen << "; the plug-in keeps " << names[i] << " at " << Fixed(*kept, 4);
            if (std::abs(*kept - finals[i]) > 1.0e-6)
            {
                held = false;
                seen << ", want its last value " << Fixed(finals[i], 4);
            }
        }
        else
            seen << "; the state names no " << names[i];
    }
    for (size_t i = 0; i < used; ++i)
    {
        const float value = parameters[i]->getValue();
        seen << "; " << names[i] << " = " << parameters[i]->getCurrentValueAsText().toStdString();
        if (value != finals[i])
        {
            held = false;
            seen << " at " << value << " for the host, want its last value " << finals[i];
        }
    }
    if (inStep.mHasAnswer)
    {
        if (!answer.mSent)
        {
            held = false;
            seen << "; no synthetic input on this display";
        }
        else if (answer.mMilliseconds < 0.0)
        {
            held = false;
            seen << "; the click at " << inStep.mAnswer.mX + inStep.mAnswer.mWidth / 2 << ","
                 << inStep.mAnswer.mY + inStep.mAnswer.mHeight / 2 << " got no answer within "
                 << kAnswerDeadline.count() << " s";
        }
        else
        {
            const double taken = answer.mMilliseconds - answer.mProcessorWaitMilliseconds;
            seen << "; the click's answer in " << Fixed(answer.mMilliseconds, 1) << " ms ("
                 << Fixed(answer.mProcessorWaitMilliseconds, 1) << " of them waiting for a processor)";
            if (taken > kLongestAnswerMs)
            {
                held = false;
                seen << ", want at most " << Fixed(kLongestAnswerMs, 0) << " ms besides the waits for a processor";
            }
        }
        // Back to how the editor was before the click.
        const Answer back = ClickAndWaitForAnswer(inWindow, inStep.mAnswer);
        held = held && back.mMilliseconds >= 0.0;
        PumpFor(std::chrono::milliseconds(300));
    }
    seen << "; longest message loop step " << Fixed(longestDispatch, 1) << " ms; " << gestures.mBegins.load()
         << " gesture(s) from the plug-in";
    held = held && gestures.mBegins.load() == 0;

    // What the knobs show after the burst, against what one write of the same values shows.
    juce::Image after;
    juce::Image away;
    juce::Image single;
    if (!inWindow.mGrab(after, error))
        return {false, seen.str() + "; grab: " + error};
    for (size_t i = 0; i < used; ++i)
        parameters[i]->setValueNotifyingHost(FarFrom(finals[i]));
    PumpFor(std::chrono::milliseconds(400));
    const bool awayGrabbed = inWindow.mGrab(away, error);
    for (size_t i = 0; i < used; ++i)
        parameters[i]->setValueNotifyingHost(finals[i]);
    PumpFor(std::chrono::milliseconds(400));
    if (!awayGrabbed || !inWindow.mGrab(single, error))
        return {false, seen.str() + "; grab: " + error};
    for (const EditorBox& box : inStep.mBoxes)
    {
        const int moved = DifferingPixels(before, after, box);
        const int followed = DifferingPixels(away, single, box);
        const int lost = PixelsApart(after, single, box);
        seen << "; " << box.mX << "," << box.mY << " " << box.mWidth << "x" << box.mHeight << ": " << moved
             << " pixel(s) moved, " << lost << " apart from one write of the last values";
        if (moved == 0 || followed == 0 || lost != 0)
            held = false;
        if (followed == 0)
            seen << " (the box does not follow these parameters)";
    }
    return {held, seen.str()};
}

} // namespace VelmoraHost
