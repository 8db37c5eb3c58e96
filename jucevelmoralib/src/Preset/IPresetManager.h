#pragma once

namespace Velmora::JuceVelmoraLib {

struct PresetDataId;

// The preset manager's face. Until the manager exists only its listener interface is declared.
class IPresetManager
{
public:
    virtual ~IPresetManager() = default;

    // Told of the manager's events, on the message thread.
    class IListener
    {
    public:
        virtual ~IListener() = default;

        // The current preset changed (event 0): its identity and two numbers the manager keeps.
        virtual void OnPresetIdChanged(const PresetDataId& inId, int inValue1, int inValue2) = 0;
        // A load started or ended (event 2).
        virtual void OnPresetLoadingStateChanged() = 0;
        // The preset lists changed (event 1).
        virtual void OnPresetsUpdated() = 0;
        // The current preset's modified state changed.
        virtual void OnPresetModifiedChanged() = 0;
    };
};

} // namespace Velmora::JuceVelmoraLib
