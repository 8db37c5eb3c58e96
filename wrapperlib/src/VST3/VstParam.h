#pragma once

#include "Params/BaseParameter.h"
#include "Params/HostValueText.h"
#include "Params/ParamDescriptor.h"

#include "basictools/mapping/PotardMappingVariant.h"

#include <base/source/fobject.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace Velmora::WrapperLib {

// A parameter the host sees: what the host reads through the edit controller, and our parameter
// object, in one. Its own value holds the current normalised value as a float; every store keeps
// the host's normalised value in step.
//
// Host information, made when the host asks for it (instances hold thousands of these, and the
// host's fixed-size text fields would be most of their size): title and short title = the name,
// or the title given apart from it, cut to the host's 128-unit fields without splitting a
// character; units = the unit text given at construction, except that without items a unit which
// switches scale with the value (the compound codes "s-ms...", "ms-s...", "Hz-kHz...", and "Hz",
// "ms", "s") shows none, since its value texts name their unit; with items a compound code shows the
// unit its values are held in ("s-ms..." "s", "Hz-kHz..." "Hz"); "gain-dB..." shows "dB"; step count = items - 1
// with two items or more, else 0, counted at construction; default = the default given at
// construction within 0..1 (a later SetDefault is the parameter's own: the host keeps the default
// it was given); flags = the host flag word.
//
// Values as text: the item's text, or the mapped value with its unit (FormatHostValue), and back
// (ParseHostValue).
//
// Threads: the host reads the information, the normalised value and the texts on its own thread
// (GetHostInfo, GetNormalized, GetHostText and the two host-text calls), while the message thread
// may store values, rename the parameter or change its unit, default, mapping or unit identifier.
// The normalised value is an atomic; the rest is read and changed under a lock held for the few
// instructions of one read or change.
//
// Reference counted: the controller's parameter list owns it once added.
class VstParam : public Steinberg::FObject, public BaseParameter
{
public:
    static constexpr std::string_view kUndefinedName = "Undefined";

    VstParam(ParamId inId, bool inHasItems, ParamName inDisplayName, ParamUnit inUnit, int32_t inHostFlags,
             float inDefault, const ItemList* inItems, Steinberg::Vst::UnitID inUnitId,
             const MappingTools::PotardMappingVariant& inMapping, ParamListenerRegistry& ioRegistry);

    // Also the host's title and short title; an empty name becomes "Undefined".
    void SetName(std::string_view inName) override;
    // Only the host's title and short title (empty: the name); the name stays what look-ups by
    // name find. True when the host's title changed.
    bool SetTitle(std::string_view inTitle);
    void SetUnit(std::string_view inUnit) override;
    void SetDefault(float inDefault) override;
    void OnValueSet(const ParamValue& inValue, ParamChangeSource inSource) override;

    // Message thread (the host's side reads the mapping through the host-text calls). The mapping
    // given before is gone once SetMapping gave another.
    const MappingTools::PotardMappingVariant& GetMapping() const noexcept { return *mMapping; }
    void SetMapping(const MappingTools::PotardMappingVariant& inMapping);

    // What the host is told of the parameter.
    Steinberg::Vst::ParameterInfo GetHostInfo() const;
    Steinberg::Vst::UnitID GetUnitId() const noexcept { return mUnitId.load(std::memory_order_relaxed); }
    void SetUnitId(Steinberg::Vst::UnitID inUnitId) noexcept { mUnitId.store(inUnitId, std::memory_order_relaxed); }
    double GetNormalized() const noexcept { return mNormalized.load(std::memory_order_relaxed); }
    // Kept within 0..1: the host only sees normalised values.
    void SetNormalized(double inNormalized) noexcept
    {
        mNormalized.store(std::clamp(inNormalized, 0.0, 1.0), std::memory_order_relaxed);
    }

    // The text of a normalised value, value and unit apart.
    HostValueText GetHostText(double inNormalized) const;
    void WriteHostText(Steinberg::Vst::ParamValue inNormalized, Steinberg::Vst::String128 outText) const;
    // False, and the value untouched, for a text that names no value of the parameter.
    bool ReadHostText(const Steinberg::Vst::TChar* inText, Steinberg::Vst::ParamValue& outNormalized) const;

    // The units the host is shown for a unit text.
    static std::string_view HostUnits(std::string_view inUnit, bool inHasItemTexts) noexcept;
    static SharedText HostUnitsOf(const ParamUnit& inUnit, bool inHasItemTexts);

    OBJ_METHODS(VstParam, FObject)

protected:
    ~VstParam() override;

private:
    // Held for one read or change of what the host's side reads besides the atomics.
    class TextLock
    {
    public:
        void lock() noexcept
        {
            while (mLocked.exchange(true, std::memory_order_acquire))
                while (mLocked.load(std::memory_order_relaxed))
                    std::this_thread::yield();
        }
        void unlock() noexcept { mLocked.store(false, std::memory_order_release); }

    private:
        std::atomic<bool> mLocked{false};
    };

    // The host's title: the name unless one was given apart.
    std::string_view HostTitle() const noexcept { return mTitle ? std::string_view(*mTitle) : GetName(); }

    // The default mapping, which most parameters have (the MIDI CC helpers are most of an
    // instance's), is one object for the process; any other is the parameter's own copy.
    static const MappingTools::PotardMappingVariant* KeepMapping(const MappingTools::PotardMappingVariant& inMapping);
    static void DropMapping(const MappingTools::PotardMappingVariant* inMapping) noexcept;

    const MappingTools::PotardMappingVariant* mMapping;
    // Rare: none while the title is the name.
    std::unique_ptr<const std::string> mTitle;
    // One of a few texts, kept once per process.
    SharedText mHostUnits;
    std::atomic<double> mNormalized;
    int32_t mHostFlags;
    int32_t mStepCount;
    // The default the host was given; description edits of the default leave it.
    float mHostDefault;
    std::atomic<Steinberg::Vst::UnitID> mUnitId;
    mutable TextLock mTextLock;
};

} // namespace Velmora::WrapperLib
