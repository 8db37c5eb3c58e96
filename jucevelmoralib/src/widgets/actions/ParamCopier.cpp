#include "jucevelmoralib/src/widgets/actions/ParamCopier.h"

#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/actions/ActionSupport.h"

#include "Params/Undo/IUndoSystem.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/InputLimits.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <limits>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/ParamCopier.cpp"

namespace Velmora::JuceVelmoraLib {

using namespace DeclarativeUI;

std::unique_ptr<ParamCopier> ParamCopier::Create(const rapidxml::xml_node<>& inNode, const std::string& inTitle,
                                                 IPresetManager& ioPresetManager, SShared& ioShared)
{
    const auto given = ActionSupport::ParamIdsOf(ReadParametersAttributes(inNode, inTitle, ioShared, "param"));
    const AttributeReader reader(&inNode, ioShared, false);
    Settings settings;
    const int64_t selectors = ActionSupport::PlainInteger(reader, "selectors_count", 0);
    const int64_t jump = ActionSupport::PlainInteger(reader, "jump", 0);
    if (selectors < 0 || static_cast<int64_t>(given.size()) != selectors + 3)
        VELMORA_THROW_FILE("[ParamCopier] invalid number of parameters :" + std::to_string(given.size()));
    settings.mSelectors = static_cast<int32_t>(selectors);
    const auto first = static_cast<int64_t>(given[given.size() - 3]);
    const auto last = static_cast<int64_t>(given[given.size() - 2]);
    const int64_t blockSize = last - first + 1;
    // A block must hold something, and every block's ids must be ids: the blocks may run either way.
    using Wide = __int128;
    const Wide lastStart = Wide{first} + Wide{std::max<int64_t>(selectors - 1, 0)} * (Wide{blockSize} + Wide{jump});
    if (blockSize <= 0 || std::min<Wide>(first, lastStart) < 0 ||
        std::max<Wide>(first, lastStart) + blockSize - 1 > Wide{std::numeric_limits<uint32_t>::max()})
        VELMORA_THROW_FILE("[ParamCopier] invalid block: first " + std::to_string(first) + ", last " +
                           std::to_string(last));
    if (blockSize > std::numeric_limits<int32_t>::max())
        VELMORA_THROW_FILE(
            InputLimits::LimitRefusal("[ParamCopier] block size", blockSize, std::numeric_limits<int32_t>::max()));
    settings.mBlockSize = static_cast<int32_t>(blockSize);
    settings.mData = ActionSupport::PlainFlag(reader, "is_data");
    settings.mReset = ActionSupport::PlainFlag(reader, "reset");
    settings.mPasteInSelected = ActionSupport::PlainFlag(reader, "paste-in-selected");
    settings.mNotEmpty = ActionSupport::PlainFlag(reader, "not-empty");
    if (reader.Has("transaction_name"))
        settings.mTransactionName = reader.Raw("transaction_name");

    std::vector<uint32_t> ids(given.begin(), given.begin() + selectors);
    for (int64_t block = 0; block < selectors; ++block)
        for (int64_t j = 0; j < settings.mBlockSize; ++j)
            ids.push_back(static_cast<uint32_t>(first + block * (settings.mBlockSize + jump) + j));
    ids.push_back(given.back());
    return std::make_unique<ParamCopier>(inTitle, ioShared.GetParameterControllerGenerator(), ids, std::move(settings),
                                         &ioPresetManager);
}

ParamCopier::ParamCopier(const std::string& inTitle, IParameterControllerGenerator* inGenerator,
                         const std::vector<uint32_t>& inParamIds, Settings inSettings, IPresetManager* ioPresetManager)
    : IViewControlled(inGenerator, inParamIds, nullptr),
      ISmartComponentListener(inTitle),
      mSettings(std::move(inSettings)),
      mIds(inParamIds),
      mPresetManager(ioPresetManager)
{
    RegisterSignal<void(int)>("CopySignal", e_void_int, &mCopySignal);
    RegisterSignal<void(int)>("PasteSignal", e_void_int, &mPasteSignal);
    RegisterSignal<void()>("CopySignalVoid", e_void_void, &mCopyVoid);
    RegisterSignal<void()>("PasteSignalVoid", e_void_void, &mPasteVoid);
    RegisterSlot<void()>("Copy", e_void_void, [this] { Copy(mSettings.mReset); });
    RegisterSlot<void()>("CopyAsReset", e_void_void, [this] { Copy(true); });
    RegisterSlot<void()>("Paste", e_void_void, [this] { Paste(); });
    RegisterSlot<void()>("PasteFirst", e_void_void,
                         [this]
                         {
                             if (auto* undo = ActionSupport::UndoOf(mPresetManager))
                                 undo->BeginTransaction(TransactionName(), 1);
                             Paste();
                         });
    RegisterSlot<void()>("PasteLast", e_void_void,
                         [this]
                         {
                             Paste();
                             if (auto* undo = ActionSupport::UndoOf(mPresetManager))
                                 undo->EndTransaction(false);
                         });
    RegisterSlot<void(int)>("CopyAtIndex", e_void_int,
                            [this](int inBlock)
                            {
                                mCount = 0;
                                CopyAtIndex(inBlock, mSettings.mReset, true);
                            });
    RegisterSlot<void(int)>("CopyAtIndexAsReset", e_void_int,
                            [this](int inBlock)
                            {
                                mCount = 0;
                                CopyAtIndex(inBlock, true, true);
                            });
    RegisterSlot<void(int)>("PasteAtIndex", e_void_int, [this](int inBlock) { PasteAtIndex(inBlock, true); });
    const auto entries = static_cast<size_t>(mSettings.mSelectors) * static_cast<size_t>(mSettings.mBlockSize);
    if (mSettings.mData)
        mDataClipboard.resize(entries);
    else
        mFloats.assign(entries, 0.0f);
}

bool ParamCopier::IsSelected(int32_t inBlock)
{
    return GetParamController(IdAt(static_cast<size_t>(inBlock))).GetValue() == 1.0f;
}

int32_t ParamCopier::TargetBlock()
{
    return GetParamController(mIds.back()).GetIndex() + (mSettings.mNotEmpty ? 1 : 0) - 1;
}

std::string ParamCopier::TransactionName()
{
    if (mSettings.mTransactionName.empty())
        return GetListenerName();
    return ActionSupport::ReplaceFirstAt(mSettings.mTransactionName,
                                         GetParamController(mIds.back()).GetIndex() + (mSettings.mNotEmpty ? 1 : 0));
}

void ParamCopier::Copy(bool inCopyDefaults)
{
    mCount = 0;
    for (int32_t block = 0; block < mSettings.mSelectors; ++block)
        if (IsSelected(block))
            CopyAtIndex(block, inCopyDefaults, false);
    mCopyVoid();
}

void ParamCopier::Paste()
{
    if (mCount >= mSettings.mBlockSize && mSettings.mBlockSize > 0)
    {
        PasteAtIndex(TargetBlock(), false);
        mPasteVoid();
    }
}

void ParamCopier::CopyAtIndex(int32_t inBlock, bool inCopyDefaults, bool inEmitVoid)
{
    if (inBlock < 0 || inBlock >= mSettings.mSelectors)
        return;
    const size_t capacity = mSettings.mData ? mDataClipboard.size() : mFloats.size();
    for (int32_t j = 0; j < mSettings.mBlockSize; ++j)
    {
        if (static_cast<size_t>(mCount) >= capacity)
            return;
        const uint32_t id = IdAt(static_cast<size_t>(mSettings.mSelectors + inBlock * mSettings.mBlockSize + j));
        auto& controller = GetParamController(id);
        if (mSettings.mData)
        {
            if (!controller.IsDataParam())
                return;
            const auto data = controller.GetDataValue();
            if (data.mSize > kMaxDataBytes)
            {
                VLOG("parameters", CLog::kError,
                     "[Param Copier] : param data is bigger than max allowed : ", data.mSize);
                return;
            }
            auto& entry = mDataClipboard[static_cast<size_t>(mCount)];
            if (data.mSize != 0)
                std::copy_n(static_cast<const uint8_t*>(data.mData), data.mSize, entry.mBytes.begin());
            entry.mSize = data.mSize;
        }
        else
        {
            if (controller.IsDataParam())
                return;
            mFloats[static_cast<size_t>(mCount)] =
                inCopyDefaults && controller.IsResetable() != 0 ? controller.GetDefaultValue() : controller.GetValue();
        }
        ++mCount;
    }
    mCopySignal(inBlock);
    if (inEmitVoid)
        mCopyVoid();
}

void ParamCopier::PasteAtIndex(int32_t inTargetBlock, bool inEmitVoid)
{
    const int32_t blocks = mSettings.mBlockSize > 0 ? mCount / mSettings.mBlockSize : 0;
    for (int32_t i = 0; i < mSettings.mSelectors; ++i)
    {
        int32_t source = 0;
        if (mSettings.mPasteInSelected)
        {
            if (GetParamController(IdAt(static_cast<size_t>(i))).GetValue() == 0.0f)
                continue;
        }
        else
        {
            if (i < inTargetBlock)
                continue;
            if (i >= inTargetBlock + blocks)
                break;
            source = i - inTargetBlock;
        }
        for (int32_t j = 0; j < mSettings.mBlockSize; ++j)
        {
            const auto entry = static_cast<size_t>(j + mSettings.mBlockSize * source);
            const uint32_t id = IdAt(static_cast<size_t>(mSettings.mSelectors + mSettings.mBlockSize * i + j));
            if (mSettings.mData)
                SetDataOf(id, mDataClipboard[entry].mBytes.data(), mDataClipboard[entry].mSize, 1);
            else
                SetValueOf(id, mFloats[entry], true);
        }
        mPasteSignal(i);
    }
    if (inEmitVoid)
        mPasteVoid();
}

} // namespace Velmora::JuceVelmoraLib
