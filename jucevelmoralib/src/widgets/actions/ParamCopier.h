#pragma once

// Copies the parameters of one block onto other blocks of the same shape, the blocks lying at a
// fixed distance in the parameter numbering; each block has an on/off selector and a target
// parameter picks where a paste goes. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <boost/signals2/signal.hpp>
#include <rapidxml/rapidxml.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class IPresetManager;

class ParamCopier : public DeclarativeUI::IViewControlled,
                    public DeclarativeUI::ISmartComponentListener,
                    public DeclarativeUI::Signals,
                    public DeclarativeUI::Slots
{
public:
    static constexpr size_t kMaxDataBytes = 1280;

    struct Settings
    {
        int32_t mSelectors = 0;
        int32_t mBlockSize = 0;
        bool mData = false;
        bool mReset = false;
        bool mPasteInSelected = false;
        bool mNotEmpty = false;
        std::string mTransactionName;
    };

    static std::unique_ptr<ParamCopier> Create(const rapidxml::xml_node<>& inNode, const std::string& inTitle,
                                               IPresetManager& ioPresetManager, DeclarativeUI::SShared& ioShared);
    ParamCopier(const std::string& inTitle, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                const std::vector<uint32_t>& inParamIds, Settings inSettings, IPresetManager* ioPresetManager);

    void OnParamChanged(uint32_t /*inParamId*/) override {}

    void CopyAtIndex(int32_t inBlock, bool inCopyDefaults, bool inEmitVoid);
    void PasteAtIndex(int32_t inTargetBlock, bool inEmitVoid);
    // The block a paste goes to, from the target parameter's item.
    int32_t TargetBlock();
    std::string TransactionName();
    int32_t GetCount() const noexcept { return mCount; }

private:
    struct DataEntry
    {
        std::array<uint8_t, kMaxDataBytes> mBytes{};
        size_t mSize = 0;
    };

    void Copy(bool inCopyDefaults);
    void Paste();
    bool IsSelected(int32_t inBlock);
    uint32_t IdAt(size_t inIndex) const { return mIds[inIndex]; }

    Settings mSettings;
    std::vector<uint32_t> mIds;
    std::vector<float> mFloats;
    std::vector<DataEntry> mDataClipboard;
    int32_t mCount = 0;
    IPresetManager* mPresetManager;
    boost::signals2::signal<void(int)> mCopySignal;
    boost::signals2::signal<void(int)> mPasteSignal;
    boost::signals2::signal<void()> mCopyVoid;
    boost::signals2::signal<void()> mPasteVoid;
};

} // namespace Velmora::JuceVelmoraLib
