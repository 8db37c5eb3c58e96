#include "Params/Undo/UndoTransaction.h"

#include "basictools/stlutils/utils.h"

#include <typeinfo>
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
    mUndoesNewestFirst = inNewestFirst;
}

void UndoTransaction::Append(std::unique_ptr<UndoableChange> inChange)
{
    // Changes of one kind set their values outright, so a later one may pass the others of its kind
    // to fold into its own earlier change; a change of another kind (a whole preset) keeps the order.
    for (auto it = mChanges.rbegin(); it != mChanges.rend(); ++it)
    {
        UndoableChange& earlier = **it;
        if (earlier.TryMerge(*inChange))
            return;
        const UndoableChange& later = *inChange;
        if (typeid(earlier) != typeid(later))
            break;
    }
    mChanges.push_back(std::move(inChange));
}

UndoableChange& UndoTransaction::ChangeAt(size_t inStep, bool inUndoing)
{
    const bool reversed = inUndoing && mUndoesNewestFirst;
    return *mChanges[reversed ? mChanges.size() - 1 - inStep : inStep];
}

} // namespace Velmora::JuceVelmoraLib
