#include "jucevelmoralib/src/widgets/actions/ParamBlockModifier.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/actions/ActionSupport.h"
#include "jucevelmoralib/src/widgets/actions/BlockPattern.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/ParamBlockModifier.cpp"

namespace Velmora::JuceVelmoraLib {

using namespace DeclarativeUI;
using XmlNode = rapidxml::xml_node<>;

namespace {

// Whether the sorted list holds the id, searching from the cursor, which moves to a match.
bool Ignored(const std::vector<uint32_t>& inList, std::vector<uint32_t>::const_iterator& ioCursor, uint32_t inId)
{
    const auto found = std::lower_bound(ioCursor, inList.end(), inId);
    if (found == inList.end() || *found != inId)
        return false;
    ioCursor = found;
    return true;
}

} // namespace

std::unique_ptr<ParamBlockModifier> ParamBlockModifier::Create(const XmlNode& inNode, const std::string& inTitle,
                                                               SShared& ioShared)
{
    const AttributeReader styled(inNode, ioShared);
    const AttributeReader reader(&inNode, ioShared, false);
    const int32_t start = reader.Integer("start-value", 1);
    const bool alphabetical = reader.Flag("use-alphabetical-index", false);
    if (start < 0)
        VELMORA_THROW_FILE(inTitle + ": invalid start value.");
    if (!alphabetical && start > 8)
        VELMORA_THROW_FILE(inTitle + ": can't have a start value greater than 8 (the code needs to be changed).");
    const char first = alphabetical ? 'A' : static_cast<char>('0' + start);
    const char next = alphabetical ? 'B' : static_cast<char>('0' + start + 1);
    const auto* blockSizeAttribute = styled.Find("block-size");

    Group patterns;
    std::vector<std::string> texts;
    const auto addPattern = [&](std::string_view inText)
    {
        const BlockPattern read = ReadBlockPattern(ioShared, inTitle, inText, first, next,
                                                   blockSizeAttribute == nullptr, "param_block_modifier");
        patterns.push_back({read.mStart, read.mSize, {}, {}});
        texts.emplace_back(inText);
    };
    for (const auto* attribute = inNode.first_attribute("block-start-param"); attribute != nullptr;
         attribute = attribute->next_attribute("block-start-param"))
        for (const auto& piece : SplitString(xml_tools::ValueOf(*attribute), ",", SplitMode::WholeSeparator))
            addPattern(piece);
    for (const auto* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string_view tag = xml_tools::NameOf(*child);
        if (tag == "block")
            addPattern(xml_tools::ValueOf(
                XMLUtils::RequireAttribute("block-start-param", child, nullptr, inTitle, VELMORA_LOCATION, __LINE__)));
        else if (tag == "copy_ignore" || tag == "swap_ignore")
            ReadIgnoreList(*child, inTitle, ioShared, texts, first, patterns);
    }
    if (patterns.empty())
        VELMORA_THROW_FILE(inTitle + ": param_block_modifier needs at least one block-start-param attribute.");
    const int32_t maxBlock = XMLUtils::GetRequiredAttribute<int32_t>(
        "max-block", &inNode, nullptr, ioShared.GetDoubleConstants(), XMLUtils::kNoIntMaximum, inTitle);
    int32_t blockSize = -1;
    if (blockSizeAttribute != nullptr)
    {
        const double size = XMLUtils::EvaluateExpression(ioShared, xml_tools::ValueOf(*blockSizeAttribute));
        // The count is kept in an int; beyond that, or below 0, no block is that large.
        blockSize = size >= 0.0 && size <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(size) : -1;
        for (const auto& pattern : patterns)
            if (blockSize < 0 || static_cast<uint32_t>(blockSize) > pattern.mSize)
                VELMORA_THROW_FILE(inTitle + ": param_block_modifier block-size is greater than the size of the block");
    }

    std::vector<Group> groups;
    UIBuilderUtils::ForEachNode(inNode, ioShared, "group",
                                ReadGroupAttributes(inTitle, ioShared, styled.GetStyle(), patterns, groups));
    if (groups.empty())
        groups.push_back(patterns);
    // Groups are paired pattern by pattern: they must all have the same number.
    for (const auto& group : groups)
        if (group.size() != groups.front().size())
            VELMORA_THROW_FILE(inTitle + ": groups of param_block_modifier must name the same number of blocks.");

    std::vector<uint32_t> ids;
    const auto countOf = [&](const Block& inBlock)
    { return blockSize >= 0 ? static_cast<uint32_t>(blockSize) : inBlock.mSize; };
    if (groups.size() < 2)
    {
        for (const auto& group : groups)
            for (const auto& block : group)
                for (int32_t k = 0; k < maxBlock; ++k)
                    for (uint32_t j = 0; j < countOf(block); ++j)
                        ids.push_back(block.mStart + static_cast<uint32_t>(k) * block.mSize + j);
    }
    else
        for (const auto& group : groups)
            for (const auto& block : group)
                for (uint32_t j = 0; j < countOf(block); ++j)
                    ids.push_back(block.mStart + j);
    return std::make_unique<ParamBlockModifier>(inTitle, ioShared.GetParameterControllerGenerator(), std::move(ids),
                                                std::move(groups), maxBlock, blockSize);
}

void ParamBlockModifier::ReadIgnoreList(const XmlNode& inChild, const std::string& inTitle, SShared& ioShared,
                                        const std::vector<std::string>& inTexts, char inFirstIndex, Group& ioPatterns)
{
    const std::string target =
        ioShared.UsesDollarBraceSyntax()
            ? SubstituteVariables(xml_tools::ValueOf(XMLUtils::RequireAttribute("block-start-param", &inChild, nullptr,
                                                                                inTitle, VELMORA_LOCATION, __LINE__)),
                                  ioShared.GetStringConstants())
            : std::string(xml_tools::ValueOf(XMLUtils::RequireAttribute("block-start-param", &inChild, nullptr, inTitle,
                                                                        VELMORA_LOCATION, __LINE__)));
    const auto found = std::find(inTexts.begin(), inTexts.end(), target);
    if (found == inTexts.end())
        VELMORA_THROW_FILE(target + " is not a valid param name");
    Block& pattern = ioPatterns[static_cast<size_t>(found - inTexts.begin())];
    auto& list = xml_tools::NameOf(inChild) == "copy_ignore" ? pattern.mCopyIgnore : pattern.mSwapIgnore;
    for (const auto* param = inChild.first_node("multiple_params"); param != nullptr;
         param = param->next_sibling("multiple_params"))
    {
        const std::string name =
            ExpandWithBlockIndex(ioShared,
                                 xml_tools::ValueOf(XMLUtils::RequireAttribute("param", param, nullptr, inTitle,
                                                                               VELMORA_LOCATION, __LINE__)),
                                 inFirstIndex);
        bool internal = false;
        list.push_back(DeclarativeUI::ResolveParamId(inTitle, ioShared, name, internal));
    }
    if (list.empty())
        VELMORA_THROW_FILE("No parameters found to add to the list of parameters to ignore");
    std::sort(list.begin(), list.end());
}

std::function<void(const XmlNode&)> ParamBlockModifier::ReadGroupAttributes(const std::string& inTitle,
                                                                            SShared& ioShared, const XmlNode* inStyle,
                                                                            const Group& inPatterns,
                                                                            std::vector<Group>& outGroups)
{
    return [&inTitle, &ioShared, inStyle, &inPatterns, &outGroups](const XmlNode& inGroup)
    {
        // A group reads the modifier's predefined style, not its own.
        const AttributeReader groupReader(inGroup, inStyle, ioShared);
        Group group;
        for (size_t n = 1;; ++n)
        {
            const std::string value = groupReader.Text("first-param-block-" + std::to_string(n));
            if (value.empty())
                break;
            // A group cannot name more patterns than were declared.
            if (n > inPatterns.size())
                VELMORA_THROW_FILE(inTitle + ": group names more blocks than block-start-param declares.");
            bool internal = false;
            const uint32_t groupStart = DeclarativeUI::ResolveParamId(inTitle, ioShared, value, internal);
            Block block = inPatterns[n - 1];
            const auto shift = [&](uint32_t& ioId) { ioId = ioId - block.mStart + groupStart; };
            std::for_each(block.mCopyIgnore.begin(), block.mCopyIgnore.end(), shift);
            std::for_each(block.mSwapIgnore.begin(), block.mSwapIgnore.end(), shift);
            block.mStart = groupStart;
            group.push_back(std::move(block));
        }
        outGroups.push_back(std::move(group));
    };
}

ParamBlockModifier::ParamBlockModifier(const std::string& inTitle, IParameterControllerGenerator* inGenerator,
                                       std::vector<uint32_t> inParamIds, std::vector<Group> inGroups,
                                       int32_t inMaxBlock, int32_t inBlockSize)
    : ISmartComponentListener(inTitle),
      IViewControlled(inGenerator, inParamIds, nullptr),
      mBlockGroups(std::move(inGroups)),
      mGroupMode(mBlockGroups.size() > 1),
      mMaxIndex(inMaxBlock > 0 ? inMaxBlock - 1 : -1),
      mBlockSize(inBlockSize)
{
    RegisterSlot<void(int)>("ResetBlock", e_void_int, [this](int inIndex) { ResetBlock(inIndex); });
    RegisterSlot<void(int, int)>("CutPasteBlock", e_void_int_int,
                                 [this](int inSrc, int inDest) { PasteBlock(inSrc, inDest, true); });
    RegisterSlot<void(int, int)>("CopyPasteBlock", e_void_int_int,
                                 [this](int inSrc, int inDest) { PasteBlock(inSrc, inDest, false); });
    RegisterSlot<void(int, int)>("SwapBlock", e_void_int_int, [this](int inL, int inR) { SwapBlock(inL, inR); });
}

ParamBlockModifier::~ParamBlockModifier() = default;

bool ParamBlockModifier::RegisterSignalImpl(const std::string& inName)
{
    std::unique_ptr<boost::signals2::signal<void()>>* member = nullptr;
    if (inName == "BeforePaste")
        member = &mBeforePaste;
    else if (inName == "AfterPaste")
        member = &mAfterPaste;
    else if (inName == "BeforeSwap")
        member = &mBeforeSwap;
    else if (inName == "AfterSwap")
        member = &mAfterSwap;
    if (member == nullptr)
        return false;
    *member = std::make_unique<boost::signals2::signal<void()>>();
    RegisterSignal<void()>(inName, e_void_void, member->get());
    return true;
}

bool ParamBlockModifier::CheckIndex(int32_t inIndex, const char* inWhat) const
{
    if (inIndex >= 0 && inIndex <= mMaxIndex)
        return true;
    VLOG("gui", CLog::kError, inWhat, " index ", inIndex, " out of range, mMaxIndex=", mMaxIndex);
    return false;
}

const ParamBlockModifier::Group* ParamBlockModifier::GroupOf(int32_t inIndex, uint32_t& outMultiplier) const
{
    if (!mGroupMode)
    {
        outMultiplier = static_cast<uint32_t>(inIndex);
        return &mBlockGroups.front();
    }
    outMultiplier = 0;
    if (static_cast<size_t>(inIndex) >= mBlockGroups.size())
    {
        VLOG("gui", CLog::kError, "Block group ", inIndex, " does not exist");
        return nullptr;
    }
    return &mBlockGroups[static_cast<size_t>(inIndex)];
}

uint32_t ParamBlockModifier::CountOf(const Block& inBlock) const
{
    return mBlockSize >= 0 ? static_cast<uint32_t>(mBlockSize) : inBlock.mSize;
}

void ParamBlockModifier::ResetParam(uint32_t inParamId)
{
    if (!HasController(inParamId))
        return;
    auto& controller = GetParamController(inParamId);
    if (controller.IsResetable() == 0)
        return;
    if (controller.IsDataParam())
        SetDataOf(inParamId, nullptr, 0, 1);
    else
        SetValueOf(inParamId, controller.GetDefaultValue(), true);
}

void ParamBlockModifier::ResetBlock(int32_t inIndex)
{
    if (inIndex < 0 || inIndex > mMaxIndex)
    {
        VLOG("gui", CLog::kError, "Trying to reset slot: ", inIndex, " whereas mMaxIndex=", mMaxIndex);
        return;
    }
    uint32_t multiplier = 0;
    const Group* group = GroupOf(inIndex, multiplier);
    if (group == nullptr)
        return;
    for (const auto& block : *group)
        for (uint32_t j = 0; j < CountOf(block); ++j)
            ResetParam(block.mStart + multiplier * block.mSize + j);
}

std::optional<ParamBlockModifier::GroupPair> ParamBlockModifier::PairOf(int32_t inFirst, int32_t inSecond,
                                                                        const char* inFirstName,
                                                                        const char* inSecondName) const
{
    if (!CheckIndex(inFirst, inFirstName) || !CheckIndex(inSecond, inSecondName))
        return std::nullopt;
    if (inFirst == inSecond)
    {
        VLOG("gui", CLog::kError, inFirstName, ": ", inFirst, "must be different than ", inSecondName, ":", inSecond);
        return std::nullopt;
    }
    GroupPair pair;
    pair.mFirst = GroupOf(inFirst, pair.mFirstMultiplier);
    pair.mSecond = GroupOf(inSecond, pair.mSecondMultiplier);
    if (pair.mFirst == nullptr || pair.mSecond == nullptr)
        return std::nullopt;
    return pair;
}

void ParamBlockModifier::PasteBlock(int32_t inSrcIdx, int32_t inDestIdx, bool inCut)
{
    const auto pair = PairOf(inSrcIdx, inDestIdx, "inSrcIdx", "inDestIdx");
    if (!pair)
        return;
    const Group* source = pair->mFirst;
    const Group* destination = pair->mSecond;
    const uint32_t srcMultiplier = pair->mFirstMultiplier;
    const uint32_t destMultiplier = pair->mSecondMultiplier;
    if (!inCut && mBeforePaste)
        (*mBeforePaste)();
    for (size_t k = 0; k < source->size() && k < destination->size(); ++k)
    {
        const Block& from = (*source)[k];
        const Block& to = (*destination)[k];
        const uint32_t s = from.mStart + srcMultiplier * from.mSize;
        const uint32_t t = to.mStart + destMultiplier * to.mSize;
        auto cursor = from.mCopyIgnore.cbegin();
        for (uint32_t j = 0; j < CountOf(from); ++j)
        {
            if (!Ignored(from.mCopyIgnore, cursor, from.mStart + j) && HasController(s + j) && HasController(t + j))
            {
                auto& controller = GetParamController(s + j);
                if (controller.IsDataParam())
                {
                    const auto data = controller.GetDataValue();
                    const std::vector<uint8_t> bytes(static_cast<const uint8_t*>(data.mData),
                                                     static_cast<const uint8_t*>(data.mData) + data.mSize);
                    SetDataOf(t + j, bytes.data(), bytes.size(), 1);
                }
                else
                    SetValueOf(t + j, controller.GetValue(), true);
            }
            if (inCut)
                ResetParam(s + j);
        }
    }
    if (!inCut && mAfterPaste)
        (*mAfterPaste)();
}

void ParamBlockModifier::SwapBlock(int32_t inLIdx, int32_t inRIdx)
{
    const auto pair = PairOf(inLIdx, inRIdx, "inLIdx", "inRIdx");
    if (!pair)
        return;
    const Group* left = pair->mFirst;
    const Group* right = pair->mSecond;
    const uint32_t leftMultiplier = pair->mFirstMultiplier;
    const uint32_t rightMultiplier = pair->mSecondMultiplier;
    if (mBeforeSwap)
        (*mBeforeSwap)();
    std::vector<std::pair<uint32_t, float>> values;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> data;
    const auto bytesOf = [this](uint32_t inId)
    {
        const auto view = GetParamController(inId).GetDataValue();
        return std::vector<uint8_t>(static_cast<const uint8_t*>(view.mData),
                                    static_cast<const uint8_t*>(view.mData) + view.mSize);
    };
    for (size_t k = 0; k < left->size() && k < right->size(); ++k)
    {
        const Block& l = (*left)[k];
        const Block& r = (*right)[k];
        auto cursor = l.mSwapIgnore.cbegin();
        for (uint32_t j = 0; j < CountOf(l); ++j)
        {
            const uint32_t leftId = l.mStart + leftMultiplier * l.mSize + j;
            const uint32_t rightId = r.mStart + rightMultiplier * r.mSize + j;
            if (Ignored(l.mSwapIgnore, cursor, l.mStart + j) || !HasController(leftId) || !HasController(rightId))
                continue;
            if (GetParamController(leftId).IsDataParam())
            {
                data.emplace_back(rightId, bytesOf(leftId));
                data.emplace_back(leftId, bytesOf(rightId));
            }
            else
            {
                values.emplace_back(rightId, GetParamController(leftId).GetValue());
                values.emplace_back(leftId, GetParamController(rightId).GetValue());
            }
        }
    }
    for (const auto& [id, value] : values)
        SetValueOf(id, value, true);
    for (const auto& [id, bytes] : data)
        SetDataOf(id, bytes.data(), bytes.size(), 1);
    if (mAfterSwap)
        (*mAfterSwap)();
}

} // namespace Velmora::JuceVelmoraLib
