#pragma once

// Re-points widgets and actions at another repetition of a parameter block when its selector
// parameter changes: every bound id that lies in a declared block moves by whole block sizes.
// Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <boost/signals2/signal.hpp>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class ParamBlockSelector : public DeclarativeUI::IViewControlled,
                           public DeclarativeUI::ISmartComponentListener,
                           public DeclarativeUI::Signals,
                           public DeclarativeUI::IGuiLoadedListener
{
public:
    struct Block
    {
        uint32_t mStart = 0;
        uint32_t mSize = 0;
    };
    struct Target
    {
        std::string mName;
        DeclarativeUI::IViewControlled* mView = nullptr;
        // Per slot: the index of its block in the block list, or -1.
        std::vector<int32_t> mBlockOfParam;
    };

    static std::unique_ptr<ParamBlockSelector> Create(const rapidxml::xml_node<>& inNode, const std::string& inTitle,
                                                      DeclarativeUI::SShared& ioShared);
    ParamBlockSelector(const std::string& inTitle, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                       uint32_t inSelectorId, DeclarativeUI::SShared& ioShared, int32_t inStartValue);

    void OnParamChanged(uint32_t inParamId) override;
    // Envelope editors among the targets hear "BlockUpdating" around every move.
    void onAllGUILoaded() override;

    void AddBlock(std::string_view inPattern);
    void AddTarget(const std::string& inName, DeclarativeUI::IViewControlled& ioView);
    void SelectBlockIndex(uint32_t inIndex);

    const std::vector<Block>& GetBlocks() const noexcept { return mBlocks; }
    const std::vector<Target>& GetTargets() const noexcept { return mTargets; }
    uint32_t GetCurrentBlockIdx() const noexcept { return mCurrentBlockIdx; }

    bool mParamFirstItemNone = false;
    bool mIgnoreParamsOutsideBlockRange = false;
    int32_t mMaxBlockIdx = -1;

private:
    std::string BlockList() const;

    DeclarativeUI::SShared& mShared;
    uint32_t mSelectorId;
    int32_t mStartValue;
    std::vector<Block> mBlocks;
    std::vector<Target> mTargets;
    uint32_t mCurrentBlockIdx = 0;
    boost::signals2::signal<void()> mBlockUpdated;
    boost::signals2::signal<void(int)> mBlockUpdating;
};

} // namespace Velmora::JuceVelmoraLib
