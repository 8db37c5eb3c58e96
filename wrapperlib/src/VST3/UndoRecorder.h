#pragma once

#include "Params/ParamId.h"
#include "Params/Undo/UndoSystem.h"

#include "jucevelmoralib/src/core/Preset/PresetData.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace Velmora::JuceVelmoraLib {
class IPresetController;
class IPresetManager;
} // namespace Velmora::JuceVelmoraLib

namespace Velmora::WrapperLib {

struct ParamDescriptor;
class ParamValue;

// The controller's undo recording (message thread): the history and its switch, which changes may
// become steps and how the other instruments the controller serves name and group theirs, the
// preset change being recorded, the state from before a browsing, and the last values of the
// parameters presets keep.
class UndoRecorder
{
public:
    // The poster runs the history's later tasks on the message thread.
    explicit UndoRecorder(JuceVelmoraLib::UndoSystem::Poster inPoster);

    JuceVelmoraLib::UndoSystem& History() noexcept { return mHistory; }
    const JuceVelmoraLib::UndoSystem& History() const noexcept { return mHistory; }

    // Undo steps are message-thread work; a debug build says so where it is broken.
    static void AssertOnMessageThread();

    void SetEnabled(bool inEnabled, bool inClearWhenDisabled);
    bool IsEnabled() const noexcept { return mEnabled; }

    // Undo on, the history free and recording, no state being applied, and the source and the
    // descriptor allow a step.
    bool IsRecordingOpen(uint32_t inSource, const ParamDescriptor& inDescriptor, bool inStateRestore) const;
    // The undo naming and grouping rules of the other instruments the controller serves; false when
    // the change must not be recorded.
    bool ApplyInstrumentRules(uint32_t inSource, const std::string& inName, const ParamValue& inValue,
                              uint32_t inInstrument);

    // The next change of the identifier is not recorded (a target moved by its mapping source).
    void SkipNext(ParamId inId) { mSkipSet.insert(inId); }
    // True when the identifier was to be skipped; its entry is used up.
    bool TakeSkip(ParamId inId) { return mSkipSet.erase(inId) != 0; }

    // The last-value memory of a parameter presets keep; it is also the state after the last
    // recorded preset change.
    void RememberValue(const std::string& inName, const ParamValue& inValue);
    const JuceVelmoraLib::PresetData& GetLastValues() const noexcept { return mPresetAfter; }

    // A whole preset change as one step. Opening stops recording (the preset's own parameter
    // changes are not recorded one by one) until the change closes or is dropped.
    bool IsPresetChangeOpen() const noexcept { return mPresetChangeOpen; }
    void OpenPresetChange(int32_t inKind, JuceVelmoraLib::PresetData inBefore, bool inWasModified,
                          std::string inNameBefore);
    // Adds the open change as one step, from the preset before to inAfter with its modified mark,
    // and records again.
    void ClosePresetChange(JuceVelmoraLib::IPresetManager& ioManager, JuceVelmoraLib::PresetData inAfter,
                           bool inModifiedAfter, const std::string& inNameAfter,
                           JuceVelmoraLib::IPresetController* ioController);
    // A state replaces everything: no step leads back. The open change closes too, so the history
    // records again afterwards.
    void DropPresetChange();
    const std::string& GetPresetNameBefore() const noexcept { return mPresetNameBefore; }

    // A load from the browser begins: the state from before the first one is kept, the current
    // preset (values, identity, parts and their part lists) and the playlist entry then current.
    struct BrowserLoadOrigin
    {
        JuceVelmoraLib::PresetData mPreset;
        std::string mPlaylist;
        std::string mEntryUuid;
    };
    bool HasBrowserLoadOrigin() const noexcept { return mBrowserLoadOrigin.has_value(); }
    void SetBrowserLoadOrigin(BrowserLoadOrigin inOrigin) { mBrowserLoadOrigin = std::move(inOrigin); }
    const std::optional<BrowserLoadOrigin>& GetBrowserLoadOrigin() const noexcept { return mBrowserLoadOrigin; }

private:
    JuceVelmoraLib::UndoSystem mHistory;
    bool mEnabled = true;
    // The state after the last recorded preset change, and before the open one. mPresetAfter's
    // value maps are also the last-value memory of the parameters presets keep.
    JuceVelmoraLib::PresetData mPresetAfter;
    JuceVelmoraLib::PresetData mPresetBefore;
    bool mPresetWasModified = false;
    bool mPresetChangeOpen = false;
    bool mSavedRecording = true;
    int32_t mPresetChangeKind = 0;
    std::string mPresetNameBefore;
    std::optional<BrowserLoadOrigin> mBrowserLoadOrigin;
    // Parameters whose next change is not recorded for undo.
    std::set<uint32_t> mSkipSet;
    // A track's conversion to synthesis holds one undo step open until its voice path changes.
    bool mConversionInProgress = false;
};

} // namespace Velmora::WrapperLib
