// NKS-aware hosts: the key colours of their keyboard display, their vendor-specific requests, the
// parameter metadata and the developer's NKS2 view.

#include "VST3/BaseController.h"

#include "GUI/JucedUIBuilder.h"
#include "Params/ParamDescriptor.h"
#include "VST3/MessageThread.h"
#include "VST3/NKSMetadata.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/text/JuceText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>

namespace Velmora::WrapperLib {

namespace {

constexpr uint8_t kNoColour = 16;
constexpr uint8_t kOutsideColour = 17;
constexpr uint8_t kLowerZone = 1;
constexpr uint8_t kUpperZone = 6;
constexpr uint8_t kBassZone = 10;
constexpr int kNoteCount = 128;
constexpr int kKeyboardNoteRun = 128;
constexpr std::array<int, 8> kPerformanceControllers = {74, 71, 76, 77, 93, 18, 19, 16};
constexpr std::string_view kPerformanceConfig = "PemBrin 3";

} // namespace

// Sends every key colour once, shortly after the editor was created.
class NKSColourTimer final : public juce::Timer
{
public:
    explicit NKSColourTimer(BaseController& ioController) : mController(ioController) {}

    void timerCallback() override
    {
        stopTimer();
        GuardBoundary("NKSColourTimer::timerCallback", 0,
                      [this]
                      {
                          mController.UpdateNKSKeyColours(BaseController::kAllKeyColours);
                          return 0;
                      });
    }

private:
    BaseController& mController;
};

void BaseController::NKSColourTimerDeleter::operator()(NKSColourTimer* inTimer) const noexcept
{
    delete inTimer;
}

bool BaseController::HostTakesVendorMessages() const
{
    return mNKSHostInterface != nullptr || mNKSHostNotifier.Vst2HostTakesVendorMessages();
}

void BaseController::StartNKSColourTimer()
{
    if (!HostTakesVendorMessages())
        return;
    mNKSColourTimer.reset(new NKSColourTimer(*this));
    mNKSColourTimer->startTimer(500);
}

bool BaseController::IsNKSColourTimerRunning() const
{
    return mNKSColourTimer != nullptr && mNKSColourTimer->isTimerRunning();
}

int32_t BaseController::ItemIndex(float inValue, size_t inCount) noexcept
{
    if (inCount == 0 || !(inValue > 0.0f))
        return 0;
    const double index = std::trunc(static_cast<double>(inValue) * static_cast<double>(inCount));
    return static_cast<int32_t>(std::min(index, static_cast<double>(inCount - 1)));
}

void BaseController::UpdateNKSKeyColours(ParamId inId)
{
    const bool all = inId == kAllKeyColours;
    const auto reserved = [this](uint32_t inNumber) { return GetReservedInstrumentParamId(inNumber, 0); };
    // A missing parameter, or one holding data, reads as 0.
    const auto value = [this](const std::optional<ParamId>& inParam)
    { return inParam ? std::max(GetParamValue(*inParam), 0.0f) : 0.0f; };
    const auto send = [this](int inFrom, int inTo, uint8_t inColour)
    {
        for (int note = std::max(inFrom, 0); note <= std::min(inTo, kNoteCount - 1); ++note)
            mNKSHostNotifier.SendCommand20(static_cast<uint8_t>(note), inColour);
    };

    if (const std::optional<ParamId> first = reserved(ReservedInternal::kFirstPlayableNote);
        first && (all || inId == *first))
    {
        const size_t items = GetParamDescriptor(*first).GetItemCount();
        if (items > 0)
            send(0, ItemIndex(value(first), items) - 1, kOutsideColour);
        return;
    }
    if (const std::optional<ParamId> colours = reserved(ReservedInternal::kNoteColor1);
        colours && inId >= *colours && inId - *colours < kKeyboardNoteRun)
    {
        const float colour = value(std::optional<ParamId>(inId));
        mNKSHostNotifier.SendCommand20(static_cast<uint8_t>(inId - *colours),
                                       static_cast<uint8_t>(std::min(std::trunc(colour), 255.0f)));
        return;
    }

    const std::optional<ParamId> splitPoint = reserved(ReservedInternal::kSplitPoint);
    const std::optional<ParamId> splitMode = reserved(ReservedInternal::kSplitMode);
    const bool isPoint = splitPoint && inId == *splitPoint;
    const bool isMode = splitMode && inId == *splitMode;
    if (isPoint || all || isMode)
    {
        if (!splitPoint)
        {
            send(0, kNoteCount - 1, kNoColour);
            return;
        }
        if (value(splitMode) != 0.0f)
        {
            const int point = static_cast<int>(std::clamp(std::trunc(value(splitPoint) * 128.0f), 0.0f, 128.0f));
            send(0, point - 1, kLowerZone);
            send(point, kNoteCount - 1, kUpperZone);
        }
        else
            send(0, kNoteCount - 1, kNoColour);
        return;
    }

    const std::optional<ParamId> bass = reserved(ReservedInternal::kBassOnOff);
    const std::optional<ParamId> grey = reserved(ReservedInternal::kGreyKeys);
    if ((bass && inId == *bass) || (grey && inId == *grey))
    {
        send(0, 20, kOutsideColour);
        if (value(bass) != 0.0f)
        {
            const int split = value(grey) != 0.0f ? 60 : 48;
            send(21, split - 1, kLowerZone);
            send(split, 108, kUpperZone);
        }
        else
            send(21, 108, kNoColour);
        send(109, kNoteCount - 1, kOutsideColour);
        return;
    }

    const std::optional<ParamId> mode = reserved(ReservedInternal::kMidiMode);
    const std::optional<ParamId> lower = reserved(ReservedInternal::kLowerSplit);
    const std::optional<ParamId> upper = reserved(ReservedInternal::kUpperSplit);
    if (!mode || !lower || !upper || (inId != *mode && inId != *lower && inId != *upper))
        return;
    const bool isModeChange = inId == *mode;
    const long keyboardMode = std::lround(value(mode) * 4.0f);
    if (keyboardMode == 1)
    {
        send(0, kNoteCount - 1, kOutsideColour);
        // Computed as bytes: a split at 0 wraps to 255 and leaves only the bass zone.
        const auto lowNote = static_cast<uint8_t>(std::lround(value(lower) * 129.0f) - 1);
        const auto highNote = static_cast<uint8_t>(std::lround(value(upper) * 129.0f) - 1);
        const int from = std::max<int>(lowNote, 36);
        send(36, std::min(from, 49) - 1, kBassZone);
        const int to = std::min(std::max<int>(highNote, 36), 85);
        send(from, to - 1, kLowerZone);
        send(to, 84, kUpperZone);
        return;
    }
    if (!isModeChange)
        return;
    send(0, kNoteCount - 1, kOutsideColour);
    switch (keyboardMode)
    {
    case 2:
        send(36, 48, kBassZone);
        break;
    case 3:
        send(36, 84, kLowerZone);
        break;
    case 0:
    case 4:
        send(36, 84, kUpperZone);
        break;
    default:
        send(0, kNoteCount - 1, kNoColour);
        break;
    }
}

bool BaseController::HandleNKSVendorSpecific(uint32_t inRequest, uint64_t inSize, void* inData)
{
    return mNKSHostNotifier.HandleVendorSpecific(inRequest, inSize, inData);
}

std::vector<NKSParamEntry> BaseController::GetNKSPerformanceParameters()
{
    const JuceVelmoraLib::MidiConfigId factory{std::string(kPerformanceConfig), true};
    const JuceVelmoraLib::MidiConfigId user{std::string(kPerformanceConfig), false};
    const JuceVelmoraLib::MidiConfig& config = HasMidiConfig(factory) ? GetMidiConfig(factory)
                                               : HasMidiConfig(user)  ? GetMidiConfig(user)
                                                                      : GetMidiConfig(GetDefaultMidiConfig());
    std::vector<NKSParamEntry> entries;
    for (const int controller : kPerformanceControllers)
    {
        const JuceVelmoraLib::CCAssignment* assignment = config.FindCC(controller, 0);
        if (assignment == nullptr || assignment->mParamId == JuceVelmoraLib::kNoMidiParamId)
            continue;
        const ParamDescriptor& descriptor = GetParamDescriptor(assignment->mParamId);
        const std::string& shortName = descriptor.GetShortDisplayName();
        entries.push_back({assignment->mParamId, shortName.empty() ? descriptor.GetDisplayName() : shortName});
    }
    return entries;
}

int32_t BaseController::GetNKSMetadata(Steinberg::IBStream* inStream)
{
    if (inStream == nullptr)
        return 1;
    NKSMetadata metadata;
    NKSPage& page = metadata.mPages.emplace_back(NKSPage{"Main", GetNKSPerformanceParameters()});
    for (const NKSParamEntry& entry : page.mEntries)
        VLOG("parameters", CLog::kInfo, "[NKS] Performance: ", entry.mText);

    metadata.mGroups = MakeNKSGroups(BuildParamGroups(), true);
    for (const NKSGroup& group : metadata.mGroups)
        for (const NKSSection& section : group.mSections)
            for (const NKSParamEntry& entry : section.mEntries)
                VLOG("parameters", CLog::kInfo, "[NKS] Group: ", group.mName, " Section:", section.mName,
                     " Parameter:", entry.mText);

    // The same parameters as the groups: host-visible, no MIDI CC helper, kept in states or presets.
    for (const NKSGroup& group : metadata.mGroups)
        for (const NKSSection& section : group.mSections)
            for (const NKSParamEntry& entry : section.mEntries)
                if (std::optional<NKSDescriptiveInfo> info = DescribeNKSParameter(GetParamDescriptor(entry.mId)))
                    metadata.mDescriptiveInfo.emplace(entry.mId, std::move(*info));

    const std::optional<std::vector<uint8_t>> bytes = EncodeNKSMetadata(metadata);
    if (!bytes)
    {
        VLOG("parameters", CLog::kError, "[NKS] Failed to write");
        return 1;
    }
    Steinberg::int32 written = 0;
    inStream->write(const_cast<uint8_t*>(bytes->data()), static_cast<Steinberg::int32>(bytes->size()), &written);
    return 0;
}

std::string BaseController::MakeNKS2Text()
{
    std::string text = "# PERFORMANCE\n";
    for (const NKSParamEntry& entry : GetNKSPerformanceParameters())
        text += "--- " + std::to_string(entry.mId) + " " + entry.mText + "\n";
    text += "# GROUPS\n";
    for (const NKSGroup& group : MakeNKSGroups(BuildParamGroups(), false))
    {
        text += "# " + group.mName + "\n";
        for (const NKSSection& section : group.mSections)
        {
            text += "=== " + section.mName + "\n";
            for (const NKSParamEntry& entry : section.mEntries)
                text += "----- " + std::to_string(entry.mId) + " " + entry.mText + "\n";
        }
    }
    return text;
}

void BaseController::ShowNKS2Viewer()
{
    const uint32_t instrument = GetSlotInstrumentId(0);
    const std::string name = instrument < 105 ? JuceVelmoraLib::GetInstrumentNameFromKey(instrument, false) : std::string();
    const std::string path = JucedUIBuilder::DeveloperOutputFolder() + "/" + name + "_NKS2.txt";
    juce::PopupMenu menu;
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    if (file)
    {
        file << MakeNKS2Text();
        int itemId = 1;
        const auto addItems = [&itemId](juce::PopupMenu& ioMenu, const std::vector<NKSParamEntry>& inEntries)
        {
            for (const NKSParamEntry& entry : inEntries)
                ioMenu.addItem(itemId++, JuceVelmoraLib::ToJuceText(entry.mText));
        };
        juce::PopupMenu performance;
        addItems(performance, GetNKSPerformanceParameters());
        menu.addSubMenu("Performance", performance);
        for (const NKSGroup& group : MakeNKSGroups(BuildParamGroups(), false))
        {
            juce::PopupMenu groupMenu;
            if (group.mSections.size() == 1)
                addItems(groupMenu, group.mSections.front().mEntries);
            else
                for (const NKSSection& section : group.mSections)
                {
                    juce::PopupMenu sectionMenu;
                    addItems(sectionMenu, section.mEntries);
                    groupMenu.addSubMenu(JuceVelmoraLib::ToJuceText(section.mName), sectionMenu);
                }
            menu.addSubMenu(JuceVelmoraLib::ToJuceText(group.mName), groupMenu);
        }
    }
    ShowNKS2Menu(std::move(menu));
}

void BaseController::ShowNKS2Menu(juce::PopupMenu inMenu)
{
    // Only a view: the chosen item is not used.
    inMenu.showMenuAsync(juce::PopupMenu::Options());
}

} // namespace Velmora::WrapperLib
