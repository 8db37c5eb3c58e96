// NKS-aware hosts: their vendor-specific requests, the parameter metadata and the developer's NKS2
// view (the key colours of their keyboard display are NKSKeyColours').

#include "VST3/BaseController.h"

#include "GUI/JucedUIBuilder.h"
#include "Params/ParamDescriptor.h"
#include "VST3/MessageThread.h"
#include "VST3/NKSMetadata.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/text/JuceText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>

namespace Velmora::WrapperLib {

namespace {

constexpr std::array<int, 8> kPerformanceControllers = {74, 71, 76, 77, 93, 18, 19, 16};
constexpr std::string_view kPerformanceConfig = "PemBrin 3";

} // namespace

bool BaseController::HostTakesVendorMessages() const
{
    return mNKSHostInterface != nullptr || mNKSHostNotifier.Vst2HostTakesVendorMessages();
}

int32_t BaseController::ItemIndex(float inValue, size_t inCount) noexcept
{
    if (inCount == 0 || !(inValue > 0.0f))
        return 0;
    const double index = std::trunc(static_cast<double>(inValue) * static_cast<double>(inCount));
    return static_cast<int32_t>(std::min(index, static_cast<double>(inCount - 1)));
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

    metadata.mGroups = GetNKSGroups();
    for (NKSGroup& group : metadata.mGroups)
        for (NKSSection& section : group.mSections)
            for (NKSParamEntry& entry : section.mEntries)
            {
                entry.mText = CutOnOff(entry.mText);
                VLOG("parameters", CLog::kInfo, "[NKS] Group: ", group.mName, " Section:", section.mName,
                     " Parameter:", entry.mText);
            }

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
    const auto size = static_cast<Steinberg::int32>(bytes->size());
    Steinberg::int32 written = 0;
    // A stream that took less than the record leaves the host a record it cannot read.
    if (inStream->write(const_cast<uint8_t*>(bytes->data()), size, &written) != Steinberg::kResultOk || written != size)
    {
        VLOG("parameters", CLog::kError, "[NKS] Failed to write");
        return 1;
    }
    return 0;
}

std::vector<NKSGroup> BaseController::GetNKSGroups()
{
    return MakeNKSGroups(BuildParamGroups());
}

std::string BaseController::MakeNKS2Text()
{
    std::string text = "# PERFORMANCE\n";
    for (const NKSParamEntry& entry : GetNKSPerformanceParameters())
        text += "--- " + std::to_string(entry.mId) + " " + entry.mText + "\n";
    text += "# GROUPS\n";
    for (const NKSGroup& group : GetNKSGroups())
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
    const std::string name =
        instrument < 105 ? JuceVelmoraLib::GetInstrumentNameFromKey(instrument, false) : std::string();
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
        for (const NKSGroup& group : GetNKSGroups())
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
    JuceVelmoraLib::PickFromMenu(inMenu, juce::PopupMenu::Options(), {});
}

} // namespace Velmora::WrapperLib
