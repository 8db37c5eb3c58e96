#include "Params/ParamDescriptor.h"

#include <mutex>
#include <set>

namespace Velmora::WrapperLib {

namespace {

struct GroupNamesLess
{
    using is_transparent = void;
    using Key = std::pair<std::string_view, std::string_view>;
    static Key KeyOf(const ParamGroupNames& inNames) noexcept { return {inNames.mParentGroupName, inNames.mGroupName}; }
    static Key KeyOf(const Key& inKey) noexcept { return inKey; }
    bool operator()(const auto& inLeft, const auto& inRight) const noexcept { return KeyOf(inLeft) < KeyOf(inRight); }
};

// The pairs of the process, at fixed addresses: contents files are read on loader threads.
const ParamGroupNames& SharedGroupNames(std::string_view inParentGroupName, std::string_view inGroupName)
{
    static std::mutex sMutex;
    static std::set<ParamGroupNames, GroupNamesLess> sNames;
    const std::scoped_lock lock(sMutex);
    const GroupNamesLess::Key key{inParentGroupName, inGroupName};
    auto found = sNames.find(key);
    if (found == sNames.end())
        found = sNames.insert(ParamGroupNames{std::string(inParentGroupName), std::string(inGroupName)}).first;
    return *found;
}

const std::string& NoText() noexcept
{
    static const std::string sNone;
    return sNone;
}

// The texts of the process, at fixed addresses: contents files are read on loader threads.
const std::string* SharedCopy(std::string_view inText)
{
    // Parameters in a row mostly carry the same unit: the thread's last text is found without the lock.
    thread_local const std::string* tLast = nullptr;
    if (tLast != nullptr && *tLast == inText)
        return tLast;
    static std::mutex sMutex;
    static std::set<std::string, std::less<>> sTexts;
    const std::scoped_lock lock(sMutex);
    auto found = sTexts.find(inText);
    if (found == sTexts.end())
        found = sTexts.emplace(inText).first;
    tLast = &*found;
    return tLast;
}

// A name that is mName is kept as a flag; any other but "" is kept out of line.
const std::string& NameOrOwn(const std::string& inName, bool inIsName, const OutOfLine<std::string>& inOwn) noexcept
{
    if (inIsName)
        return inName;
    const std::string* own = inOwn.Get();
    return own != nullptr ? *own : NoText();
}

void SetNameOrOwn(std::string_view inName, const std::string& inOwnName, bool& outIsName, OutOfLine<std::string>& ioOwn)
{
    outIsName = !inName.empty() && inName == inOwnName;
    if (outIsName || inName.empty())
        ioOwn.Reset();
    else
        ioOwn.GetOrCreate() = inName;
}

} // namespace

SharedText& SharedText::operator=(std::string_view inText)
{
    mText = inText.empty() ? nullptr : SharedCopy(inText);
    return *this;
}

const std::string& ParamDescriptor::GetDisplayName() const noexcept
{
    return NameOrOwn(mName, mDisplayNameIsName, mOwnDisplayName);
}

void ParamDescriptor::SetDisplayName(std::string_view inName)
{
    bool isName = false;
    SetNameOrOwn(inName, mName, isName, mOwnDisplayName);
    mDisplayNameIsName = isName;
}

const std::string& ParamDescriptor::GetEngineParamName() const noexcept
{
    return NameOrOwn(mName, mEngineParamNameIsName, mOwnEngineParamName);
}

void ParamDescriptor::SetEngineParamName(std::string_view inName)
{
    bool isName = false;
    SetNameOrOwn(inName, mName, isName, mOwnEngineParamName);
    mEngineParamNameIsName = isName;
}

const std::string& SharedText::Get() const noexcept
{
    return mText != nullptr ? *mText : NoText();
}

std::optional<int32_t> ParamDescriptor::GetPreProcessorParamId() const noexcept
{
    const int64_t id = mPreProcessorParamId.Load();
    if (id == kNoPreProcessorParamId)
        return std::nullopt;
    return static_cast<int32_t>(id);
}

void ParamDescriptor::SetPreProcessorParamId(std::optional<int32_t> inId) noexcept
{
    mPreProcessorParamId = inId ? static_cast<int64_t>(*inId) : kNoPreProcessorParamId;
}

const std::string& ParamDescriptor::RareText(std::string ParamRareTexts::*inText) const noexcept
{
    const ParamRareTexts* texts = mRareTexts.Get();
    return texts != nullptr ? texts->*inText : NoText();
}

void ParamDescriptor::SetRareText(std::string ParamRareTexts::*inText, std::string&& inValue)
{
    if (inValue.empty() && mRareTexts.Get() == nullptr)
        return;
    mRareTexts.GetOrCreate().*inText = std::move(inValue);
}

const std::string& ParamDescriptor::GetParentGroupName() const noexcept
{
    return mGroupNames != nullptr ? mGroupNames->mParentGroupName : NoText();
}

const std::string& ParamDescriptor::GetGroupName() const noexcept
{
    return mGroupNames != nullptr ? mGroupNames->mGroupName : NoText();
}

void ParamDescriptor::SetGroupNames(std::string_view inParentGroupName, std::string_view inGroupName)
{
    mGroupNames =
        inParentGroupName.empty() && inGroupName.empty() ? nullptr : &SharedGroupNames(inParentGroupName, inGroupName);
}

const ParamDescriptor& ParamDescriptor::GetDefault() noexcept
{
    // Built on first use (InstrumentParamDescArray asks for it when it is created, before any audio
    // thread can), so it is destroyed after the tables that hand it out. Not on the heap: a module
    // that leaves the host's process must leave nothing behind.
    static const ParamDescriptor sDefault;
    return sDefault;
}

} // namespace Velmora::WrapperLib
