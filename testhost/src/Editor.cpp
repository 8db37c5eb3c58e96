#include "Editor.h"

#include "Snapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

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
        const uint32_t seen = inPixels[static_cast<size_t>(probe.mY) * static_cast<size_t>(inWidth) +
                                       static_cast<size_t>(probe.mX)];
        if (!Near(seen, probe.mRgb))
        {
            line << ", saw " << Hex(seen);
            failures.push_back(line.str());
        }
    }
    return failures;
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

EditorOpening OpenEditorOnce(juce::AudioPluginInstance& ioInstance, const std::vector<ColourProbe>& inProbes,
                             juce::Image& outImage)
{
    EditorOpening opening;
    KeepXErrorsNonFatal();
    std::unique_ptr<juce::AudioProcessorEditor> editor(ioInstance.createEditor());
    if (editor == nullptr)
        return opening;
    opening.mOpened = true;

    // A window without decorations at a fixed place: Xvfb has no window manager to move it.
    juce::Component window;
    window.setOpaque(true);
    window.addAndMakeVisible(*editor);
    window.setBounds(40, 40, std::max(editor->getWidth(), 10), std::max(editor->getHeight(), 10));
    KeepXErrorsNonFatal();
    window.addToDesktop(0);
    window.setVisible(true);

    // Until the size holds still and the plug-in has painted what the probes want (or, without
    // probes, anything but the host's black), at most ten seconds.
    const auto end = Clock::now() + std::chrono::seconds(10);
    int stableSince = -1;
    int lastWidth = -1;
    int lastHeight = -1;
    for (int round = 0; Clock::now() < end; ++round)
    {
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
        if (round - stableSince < 6 || window.getPeer() == nullptr)
            continue;
        std::vector<uint32_t> pixels;
        std::string error;
        if (!GrabWindowArea(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window.getPeer()->getNativeHandle())),
                            lastWidth, lastHeight, pixels, error))
        {
            opening.mProbeFailures = {"grab: " + error};
            continue;
        }
        outImage = juce::Image(juce::Image::RGB, lastWidth, lastHeight, false);
        bool anyColour = false;
        for (int y = 0; y < lastHeight; ++y)
            for (int x = 0; x < lastWidth; ++x)
            {
                const uint32_t rgb = pixels[static_cast<size_t>(y) * static_cast<size_t>(lastWidth) + static_cast<size_t>(x)];
                anyColour = anyColour || rgb != 0;
                outImage.setPixelAt(x, y, juce::Colour(static_cast<juce::uint32>(0xFF000000u | rgb)));
            }
        opening.mWidth = lastWidth;
        opening.mHeight = lastHeight;
        opening.mProbeFailures = FailedProbes(pixels, lastWidth, lastHeight, inProbes);
        opening.mPainted = inProbes.empty() ? anyColour : opening.mProbeFailures.empty();
        if (opening.mPainted)
            break;
    }
    // Closing: the view leaves the window and the host releases it, as a host's window close does.
    window.removeChildComponent(editor.get());
    editor.reset();
    window.removeFromDesktop();
    Pump(std::chrono::milliseconds(100));
    return opening;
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

} // namespace VelmoraHost
