#include "RoadSession.h"

#include "Editor.h"
#include "Phrase.h"
#include "Render.h"
#include "Vst2Render.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <optional>
#include <sstream>
#include <thread>

namespace juce {
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace VelmoraHost {

namespace {

using Clock = std::chrono::steady_clock;

std::vector<float> Values(juce::AudioPluginInstance& inInstance)
{
    std::vector<float> values;
    for (juce::AudioProcessorParameter* parameter : inInstance.getParameters())
        values.push_back(parameter->getValue());
    return values;
}

std::vector<uint8_t> Bytes(const juce::MemoryBlock& inBlock)
{
    const auto* data = static_cast<const uint8_t*>(inBlock.getData());
    return std::vector<uint8_t>(data, data + inBlock.getSize());
}

// "" when the two are the same; else where they part.
std::string Difference(const std::vector<uint8_t>& inWanted, const std::vector<uint8_t>& inSeen)
{
    if (inWanted == inSeen)
        return {};
    size_t at = 0;
    while (at < inWanted.size() && at < inSeen.size() && inWanted[at] == inSeen[at])
        ++at;
    const auto around = [at](const std::vector<uint8_t>& inBytes)
    {
        std::string text;
        for (size_t i = at; i < inBytes.size() && i < at + 24; ++i)
            text += inBytes[i] >= 0x20 && inBytes[i] < 0x7F ? static_cast<char>(inBytes[i]) : '.';
        return "\"" + text + "\"";
    };
    return std::to_string(inSeen.size()) + " bytes, want " + std::to_string(inWanted.size()) +
           "; first difference at byte " + std::to_string(at) + ": " + around(inSeen) + ", want " + around(inWanted);
}

juce::AudioProcessorParameter* Named(juce::AudioPluginInstance& inInstance, const std::string& inName)
{
    for (juce::AudioProcessorParameter* parameter : inInstance.getParameters())
        if (parameter->getName(1024).toStdString() == inName)
            return parameter;
    return nullptr;
}

// The parameters whose names begin with one of the prefixes and that are away from their defaults,
// as "name = text".
std::string AwayFromDefault(juce::AudioPluginInstance& inInstance, const std::vector<std::string>& inPrefixes)
{
    std::string text;
    for (juce::AudioProcessorParameter* parameter : inInstance.getParameters())
    {
        const std::string name = parameter->getName(1024).toStdString();
        bool wanted = false;
        for (const std::string& prefix : inPrefixes)
            wanted = wanted || name.rfind(prefix, 0) == 0;
        if (wanted && parameter->getValue() != parameter->getDefaultValue())
            text += (text.empty() ? "" : ", ") + name + " = " + parameter->getCurrentValueAsText().toStdString();
    }
    return text.empty() ? "none away from its default" : text;
}

// The text of the component's state (a text archive) from where it first names inWhat, printable
// characters only; empty when it does not name it.
std::string StateTextAt(const std::vector<uint8_t>& inState, const std::string& inWhat, size_t inLength)
{
    const std::string text(inState.begin(), inState.end());
    const size_t at = text.find(inWhat);
    if (at == std::string::npos)
        return {};
    std::string found;
    for (char c : text.substr(at, inLength))
        found += c >= 0x20 && c < 0x7F ? c : '.';
    return found;
}

} // namespace

bool PumpUntil(const std::function<bool()>& inDone, std::chrono::milliseconds inLimit)
{
    const auto end = Clock::now() + inLimit;
    while (!inDone())
    {
        if (Clock::now() >= end)
            return false;
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The archive's header, five numbers of its record's layout, then the name as its length and its
// characters.
// The component's own state inside the blob JUCE's VST3 host keeps; empty when there is none.
std::vector<uint8_t> ComponentState(const juce::MemoryBlock& inBlob)
{
    const std::unique_ptr<juce::XmlElement> head =
        juce::AudioProcessor::getXmlFromBinary(inBlob.getData(), static_cast<int>(inBlob.getSize()));
    if (head == nullptr)
        return {};
    const juce::XmlElement* component = head->getChildByName("IComponent");
    juce::MemoryBlock state;
    if (component == nullptr || !state.fromBase64Encoding(component->getAllSubText()))
        return {};
    return Bytes(state);
}

std::vector<Finding> CheckSessionStateVst3(juce::AudioPluginInstance& inSource, const InstanceMaker& inMake,
                                           int inController, const std::string& inParameter, SessionCarry& outCarry)
{
    std::vector<Finding> findings;
    const auto fail = [&](const std::string& inCheck, const std::string& inWhat) {
        findings.push_back({false, inCheck, inWhat});
    };
    const auto pass = [&](const std::string& inCheck, const std::string& inWhat) {
        findings.push_back({true, inCheck, inWhat});
    };

    juce::MemoryBlock saved;
    inSource.getStateInformation(saved);
    const std::vector<uint8_t> component = ComponentState(saved);
    if (component.empty())
    {
        fail("session state",
             "the host's blob of " + std::to_string(saved.getSize()) + " bytes holds no component state");
        return findings;
    }
    const std::vector<float> values = Values(inSource);

    std::unique_ptr<juce::AudioPluginInstance> restored = inMake();
    if (restored == nullptr)
        return findings;
    restored->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    PumpUntil([&] { return Values(*restored) == values; }, std::chrono::seconds(10));
    // What the restore posted to the message thread is done before the second save.
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    juce::MemoryBlock again;
    restored->getStateInformation(again);
    const std::string apart = Difference(Bytes(saved), Bytes(again));
    if (!apart.empty())
    {
        const std::string inner = Difference(component, ComponentState(again));
        fail("session state",
             "saved again after the restore: " + (inner.empty() ? "the host's blob: " + apart : inner));
    }
    else
        pass("session state", std::to_string(saved.getSize()) + " bytes (component " +
                                  std::to_string(component.size()) + ") saved again bit-identical after the restore");

    std::string differing;
    int count = 0;
    const auto& mine = inSource.getParameters();
    const auto& theirs = restored->getParameters();
    for (int i = 0; i < mine.size() && i < theirs.size(); ++i)
        if (mine[i]->getValue() != theirs[i]->getValue() && ++count <= 10)
            differing += "; " + mine[i]->getName(1024).toStdString() + " " +
                         theirs[i]->getCurrentValueAsText().toStdString() + ", want " +
                         mine[i]->getCurrentValueAsText().toStdString();
    if (mine.size() != theirs.size() || count > 0)
        fail("session values",
             std::to_string(count) + " of " + std::to_string(mine.size()) + " values differ" + differing);
    else
        pass("session values",
             std::to_string(mine.size()) + " values restored; " + AwayFromDefault(*restored, {"Editor Page", "Mod "}));

    // The preset and its first macro's mapping, as the state names them.
    const std::string macro = StateTextAt(component, "Macro1_Mapped", 60);
    if (macro.empty())
        fail("session macros", "the state names no mapping of the first macro");
    else
        pass("session macros", "preset \"" + StatePresetName(component) + "\", " + macro);

    // The page the session was left on, as the state keeps it (it is not a host parameter).
    if (const std::optional<double> page = StateFloat(component, "EditorPage"))
        pass("session page", "EditorPage " + juce::String(*page, 4).toStdString());
    else
        fail("session page", "the state keeps no EditorPage");

    // The learned controller drives its parameter in the restored session: first at the parameter's
    // own value, which a controller in pick-up mode must meet before it takes over, then elsewhere.
    // The value the plug-in keeps is read from its saved states (the host is told of
    // controller-driven values only where it forwards MIDI itself): the restored instance's, and a
    // further instance's restored from it, so that the move is one the session keeps.
    if (Named(*restored, inParameter) == nullptr)
        fail("session learn", "no parameter named " + inParameter);
    else
    {
        constexpr int kValue = 64;
        const std::optional<double> before = StateFloat(ComponentState(again), inParameter);
        const int meet = before ? static_cast<int>(std::lround(std::clamp(*before, 0.0, 1.0) * 127.0)) : kValue;
        ProcessControlChange(*restored, 1, inController, meet);
        PumpUntil([] { return false; }, std::chrono::milliseconds(200));
        ProcessControlChange(*restored, 1, inController, kValue);
        PumpUntil([] { return false; }, std::chrono::milliseconds(300));
        juce::MemoryBlock moved;
        restored->getStateInformation(moved);
        const std::optional<double> value = StateFloat(ComponentState(moved), inParameter);
        std::optional<double> kept;
        if (std::unique_ptr<juce::AudioPluginInstance> further = inMake())
        {
            further->setStateInformation(moved.getData(), static_cast<int>(moved.getSize()));
            PumpUntil([] { return false; }, std::chrono::milliseconds(300));
            juce::MemoryBlock reopened;
            further->getStateInformation(reopened);
            kept = StateFloat(ComponentState(reopened), inParameter);
            further->releaseResources();
        }
        const double wanted = kValue / 127.0;
        const auto text = [](const std::optional<double>& inValue)
        { return inValue ? std::to_string(*inValue) : std::string("?"); };
        std::ostringstream seen;
        seen << "CC " << inController << " = " << meet << " then " << kValue << " in the restored session set "
             << inParameter << " from " << text(before) << " to " << text(value) << ", kept as " << text(kept)
             << " by the next restore";
        if (!value || std::abs(*value - wanted) > 1.0e-3 || !kept || std::abs(*kept - wanted) > 1.0e-3)
            fail("session learn", seen.str() + ", want " + std::to_string(wanted));
        else
            pass("session learn", seen.str());
    }
    restored->releaseResources();

    outCarry.mReady = true;
    outCarry.mComponentState = component;
    outCarry.mValues = values;
    return findings;
}

std::vector<Finding> CheckSessionStateVst2(const std::string& inBinary, const SessionCarry& inCarry,
                                           double inSampleRate, int inBlockSize)
{
    std::vector<Finding> findings;
    void* library = dlopen(inBinary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        findings.push_back({false, "vst2 chunk", "cannot open " + inBinary + ": " + dlerror()});
        return findings;
    }
    using EntryPoint = Vst2::AEffect* (*)(Vst2::HostCallback);
    const auto entry = reinterpret_cast<EntryPoint>(dlsym(library, "VSTPluginMain"));
    Vst2::AEffect* effect = entry != nullptr ? entry(&Vst2HostCall) : nullptr;
    if (effect == nullptr || effect->magic != Vst2::kEffectMagic)
    {
        findings.push_back({false, "vst2 chunk", "the binary's VSTPluginMain gives no effect"});
        dlclose(library);
        return findings;
    }
    Vst2Dispatch(effect, Vst2::kOpen);
    Vst2Dispatch(effect, Vst2::kSetSampleRate, 0, 0, nullptr, static_cast<float>(inSampleRate));
    Vst2Dispatch(effect, Vst2::kSetBlockSize, 0, inBlockSize);
    Vst2Dispatch(effect, Vst2::kMainsChanged, 0, 1);

    std::vector<uint8_t> chunk = inCarry.mComponentState;
    const intptr_t taken = Vst2Dispatch(effect, Vst2::kSetChunk, 0, static_cast<intptr_t>(chunk.size()), chunk.data());
    const auto values = [&]
    {
        std::vector<float> seen;
        for (int32_t i = 0; i < effect->numParams; ++i)
            seen.push_back(effect->getParameter(effect, i));
        return seen;
    };
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (values() != inCarry.mValues && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::vector<float> seen = values();
    int differing = 0;
    for (size_t i = 0; i < seen.size() && i < inCarry.mValues.size(); ++i)
        differing += seen[i] != inCarry.mValues[i] ? 1 : 0;
    if (taken != 1 || seen.size() != inCarry.mValues.size() || differing > 0)
        findings.push_back({false, "vst2 values",
                            "the chunk " + std::string(taken == 1 ? "taken" : "refused") + "; " +
                                std::to_string(seen.size()) + " parameters, " + std::to_string(differing) +
                                " away from the VST3 session's " + std::to_string(inCarry.mValues.size())});
    else
        findings.push_back({true, "vst2 values", std::to_string(seen.size()) + " parameters as in the VST3 session"});

    void* data = nullptr;
    const intptr_t size = Vst2Dispatch(effect, Vst2::kGetChunk, 0, 0, &data);
    std::vector<uint8_t> back;
    if (size > 0 && data != nullptr)
        back.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    if (const std::string apart = Difference(inCarry.mComponentState, back); !apart.empty())
        findings.push_back({false, "vst2 chunk", "given back: " + apart});
    else
        findings.push_back({true, "vst2 chunk", std::to_string(back.size()) + " bytes given back bit-identical"});

    Vst2Dispatch(effect, Vst2::kMainsChanged, 0, 0);
    Vst2Dispatch(effect, Vst2::kClose);
    dlclose(library);
    return findings;
}

Finding CheckSilentPhrase(juce::AudioPluginInstance& ioInstance, double inSampleRate, int inBlockSize,
                          double inTailSeconds)
{
    const RenderResult result = Render(ioInstance, BuiltInPhrase(), inSampleRate, inBlockSize, inTailSeconds);
    float peak = 0.0f;
    for (int channel = 0; channel < result.mAudio.getNumChannels(); ++channel)
        peak = std::max(peak, result.mAudio.getMagnitude(channel, 0, result.mAudio.getNumSamples()));
    const std::string rate = std::to_string(static_cast<int>(inSampleRate)) + " Hz";
    if (peak != 0.0f)
        return {false, "silence",
                "the phrase sounds at " + rate + " (peak " + std::to_string(peak) + "), want silence"};
    return {true, "silence",
            "the output is silent at " + rate + ": " + std::to_string(result.mAudio.getNumSamples()) +
                " samples of the phrase"};
}

} // namespace VelmoraHost
