#pragma once

// Reset, copy, move and swap of repeated parameter blocks (several identical units whose
// parameters lie at equal distances), by repetition index or by declared group. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <boost/signals2/signal.hpp>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class ParamBlockModifier : public DeclarativeUI::ISmartComponentListener,
                           public DeclarativeUI::IViewControlled,
                           public DeclarativeUI::Slots,
                           public DeclarativeUI::Signals
{
public:
    struct Block
    {
        uint32_t mStart = 0;
        uint32_t mSize = 0;
        std::vector<uint32_t> mCopyIgnore;
        std::vector<uint32_t> mSwapIgnore;
    };
    using Group = std::vector<Block>;

    static std::unique_ptr<ParamBlockModifier> Create(const rapidxml::xml_node<>& inNode, const std::string& inTitle,
                                                      DeclarativeUI::SShared& ioShared);
    ParamBlockModifier(const std::string& inTitle, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                       std::vector<uint32_t> inParamIds, std::vector<Group> inGroups, int32_t inMaxBlock,
                       int32_t inBlockSize);
    ~ParamBlockModifier() override;

    void OnParamChanged(uint32_t /*inParamId*/) override {}
    bool RegisterSignalImpl(const std::string& inName) override;

    void ResetBlock(int32_t inIndex);
    void PasteBlock(int32_t inSrcIdx, int32_t inDestIdx, bool inCut);
    void SwapBlock(int32_t inLIdx, int32_t inRIdx);

    const std::vector<Group>& GetGroups() const noexcept { return mBlockGroups; }
    bool IsGroupMode() const noexcept { return mGroupMode; }
    int32_t GetMaxIndex() const noexcept { return mMaxIndex; }

private:
    // A "copy_ignore" or "swap_ignore" child: the ids its "multiple_params" name, added to the
    // ignore list of the declared pattern whose text it gives (inTexts holds the patterns' texts).
    static void ReadIgnoreList(const rapidxml::xml_node<>& inChild, const std::string& inTitle,
                               DeclarativeUI::SShared& ioShared, const std::vector<std::string>& inTexts,
                               char inFirstIndex, Group& ioPatterns);
    // The callback of the node walk that reads each "group" node into a group of the declared
    // patterns moved to the group's own first parameters.
    static std::function<void(const rapidxml::xml_node<>&)> ReadGroupAttributes(const std::string& inTitle,
                                                                                DeclarativeUI::SShared& ioShared,
                                                                                const rapidxml::xml_node<>* inStyle,
                                                                                const Group& inPatterns,
                                                                                std::vector<Group>& outGroups);

    struct GroupPair
    {
        const Group* mFirst = nullptr;
        const Group* mSecond = nullptr;
        uint32_t mFirstMultiplier = 0;
        uint32_t mSecondMultiplier = 0;
    };
    bool CheckIndex(int32_t inIndex, const char* inWhat) const;
    // Both indices valid and different, with their groups; nothing (logged) otherwise.
    std::optional<GroupPair> PairOf(int32_t inFirst, int32_t inSecond, const char* inFirstName,
                                    const char* inSecondName) const;
    // The group an index names and the repetition multiplier; null when the group does not exist.
    const Group* GroupOf(int32_t inIndex, uint32_t& outMultiplier) const;
    uint32_t CountOf(const Block& inBlock) const;
    void ResetParam(uint32_t inParamId);
    bool HasController(uint32_t inParamId) const { return GetParamIdxFromId(inParamId) >= 0; }

    std::vector<Group> mBlockGroups;
    bool mGroupMode = false;
    int32_t mMaxIndex = -1;
    int32_t mBlockSize = -1;
    std::unique_ptr<boost::signals2::signal<void()>> mBeforePaste;
    std::unique_ptr<boost::signals2::signal<void()>> mAfterPaste;
    std::unique_ptr<boost::signals2::signal<void()>> mBeforeSwap;
    std::unique_ptr<boost::signals2::signal<void()>> mAfterSwap;
};

} // namespace Velmora::JuceVelmoraLib
