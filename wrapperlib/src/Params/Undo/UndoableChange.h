#pragma once

#include <functional>
#include <string>
#include <utility>

namespace Velmora::JuceVelmoraLib {

// One function of a lambda change: true when done, false when it finishes later.
using UndoFunction = std::function<bool()>;

// One recorded edit of the undo history. Undo and redo run on the message thread.
class UndoableChange
{
public:
    virtual ~UndoableChange() = default;

    // True when the change is done; false when it finishes later on the message thread (an
    // asynchronous load, say): the history then posts the rest of its move behind it.
    virtual bool Undo() = 0;
    virtual bool Redo() = 0;
    virtual std::string GetDescription() const = 0;

    // Folds a later change into this one, which then leads from its own before-state to the later
    // change's after-state; true when folded (the later change is then dropped). The history asks
    // within a step: unfolded, the steps of one drag would show as many changes, and undoing them
    // oldest-first would leave an intermediate value behind.
    virtual bool TryMerge(const UndoableChange& inNext)
    {
        (void)inNext;
        return false;
    }
};

// A change made of two functions; adding it to the history calls neither.
// An empty function counts as done.
class LambdaUndoableChange final : public UndoableChange
{
public:
    LambdaUndoableChange(UndoFunction inRedo, UndoFunction inUndo, std::string inDescription)
        : mRedo(std::move(inRedo)), mUndo(std::move(inUndo)), mDescription(std::move(inDescription))
    {
    }

    bool Undo() override { return mUndo ? mUndo() : true; }
    bool Redo() override { return mRedo ? mRedo() : true; }
    std::string GetDescription() const override { return mDescription; }

private:
    UndoFunction mRedo;
    UndoFunction mUndo;
    std::string mDescription;
};

} // namespace Velmora::JuceVelmoraLib
