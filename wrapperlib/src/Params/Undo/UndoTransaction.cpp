#include "Params/Undo/UndoTransaction.h"

#include "basictools/stlutils/utils.h"

#include <utility>

namespace Velmora::JuceVelmoraLib {

UndoTransaction::UndoTransaction(std::string inName, bool inUndoesNewestFirst)
    : mName(std::move(inName)), mUndoesNewestFirst(inUndoesNewestFirst)
{
}

std::string UndoTransaction::GetDisplayName() const
{
    if (!mName.empty())
        return mName;
    if (mChanges.empty())
        return "<Empty Transaction>";
    std::vector<std::string> descriptions;
    descriptions.reserve(mChanges.size());
    for (const auto& change : mChanges)
        descriptions.push_back(change->GetDescription());
    return stlutils::join(" | ", descriptions);
}

void UndoTransaction::SetUndoesNewestFirst(bool inNewestFirst)
{
    const bool fold = mUndoesNewestFirst && !inNewestFirst;
    mUndoesNewestFirst = inNewestFirst;
    if (!fold)
        return;
    auto changes = std::move(mChanges);
    mChanges.clear();
    for (auto& change : changes)
        Append(std::move(change));
}

void UndoTransaction::Append(std::unique_ptr<UndoableChange> inChange)
{
    if (!mUndoesNewestFirst)
    {
        for (auto it = mChanges.rbegin(); it != mChanges.rend(); ++it)
            if ((*it)->TryMerge(*inChange))
                return;
    }
    mChanges.push_back(std::move(inChange));
}

UndoableChange& UndoTransaction::ChangeAt(size_t inStep, bool inUndoing)
{
    const bool reversed = inUndoing && mUndoesNewestFirst;
    return *mChanges[reversed ? mChanges.size() - 1 - inStep : inStep];
}

} // namespace Velmora::JuceVelmoraLib
