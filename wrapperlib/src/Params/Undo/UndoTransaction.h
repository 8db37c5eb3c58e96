#pragma once

#include "Params/Undo/UndoableChange.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// One undo step: a name, its flag and the changes recorded into it, oldest first.
class UndoTransaction
{
public:
    UndoTransaction(std::string inName, bool inUndoesNewestFirst);

    // The name, else "<Empty Transaction>" without a change, else the descriptions joined by " | ".
    std::string GetDisplayName() const;
    const std::string& GetName() const { return mName; }
    bool IsEmpty() const { return mChanges.empty(); }
    size_t GetChangeCount() const { return mChanges.size(); }

    bool UndoesNewestFirst() const { return mUndoesNewestFirst; }
    void SetUndoesNewestFirst(bool inNewestFirst);

    // The change first tries to fold into the latest earlier change that accepts it, passing over
    // changes of its own kind only: a drag of one control is one change, whichever the order.
    void Append(std::unique_ptr<UndoableChange> inChange);

    // The change to apply at step inStep (0-based) of undoing or redoing this transaction.
    UndoableChange& ChangeAt(size_t inStep, bool inUndoing);

private:
    std::string mName;
    bool mUndoesNewestFirst;
    std::vector<std::unique_ptr<UndoableChange>> mChanges;
};

} // namespace Velmora::JuceVelmoraLib
