#pragma once

#include "Params/Undo/UndoableChange.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace Velmora::JuceVelmoraLib {

// The edit controller's undo history: a list of transactions (undo steps) and a position.
// Position 0 is the initial state; position n (the transaction count) has every step applied.
// Message thread only.
//
// How the open points read here:
// - Transaction flag (BeginTransaction, SetTransactionFlag): set (non-zero) undoes a step's
//   changes newest-first, clear undoes them oldest-first; redo always runs oldest-first. A new
//   step gets 1, or the open transaction's flag, or the flag stored by SetTransactionFlag. Within
//   a step a later change folds into an earlier one when UndoableChange::TryMerge accepts it, so a
//   drag is one change of one name and undoing it never lands on an intermediate value.
// - BeginTransaction opens a transaction and counts nesting; only the outermost one takes the
//   name and the flag. The step itself is created by the first change recorded while it is open,
//   so a transaction that records nothing leaves no trace (and keeps the redo part).
// - EndTransaction closes one level (never below none). Closing the outermost one forgets the
//   name; with true it also seals the step: the next change starts a new step even when it
//   follows within 120 ms.
// - SetTransactionFlag, while a transaction is open whose step does not exist yet, is kept for
//   that step.
// - A change answering false ends the current call of GoTo; the move continues with the next
//   change from a task posted to the message thread, and the history stays busy until then.
//   A change that throws is logged and counts as done, so a move always ends.
// - GoTo to the current position, or beyond the count, does nothing.
class IUndoSystem
{
public:
    // Told after every change of the history or of its position, on the message thread.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void OnUndoSystemChanged() = 0;
    };

    IUndoSystem() = default;
    IUndoSystem(const IUndoSystem&) = delete;
    IUndoSystem& operator=(const IUndoSystem&) = delete;
    // Destroying the history calls no listener.
    virtual ~IUndoSystem() = default;

    virtual bool CanUndo() const = 0;
    virtual bool CanRedo() const = 0;
    virtual uint32_t GetCurrentIndex() const = 0;
    virtual uint32_t GetTransactionCount() const = 0;
    // "Initial State" for 0; then the step's name, "<Empty Transaction>" for a step without a
    // change, or its changes' descriptions joined by " | "; empty beyond the count.
    virtual std::string GetTransactionName(uint32_t inPosition) const = 0;
    // One step each, through GoTo; nothing when not possible.
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    // Moves to the position, undoing or redoing the steps in between; ignored while busy.
    virtual void GoTo(uint32_t inPosition) = 0;
    // Busy: an undo, redo or jump is being carried out (possibly waiting for a posted task).
    virtual bool IsUndoingOrRedoing() const = 0;

    // Takes the change; places it by the grouping rules or drops it (busy, not recording, or too
    // soon after an undo, a redo or a clear; UndoSystem keeps the user's changes after a clear).
    virtual void AddChange(std::unique_ptr<UndoableChange> inChange) = 0;
    // A change of two functions (redo first); calls neither now.
    void AddChange(UndoFunction inRedo, UndoFunction inUndo, std::string inName)
    {
        AddChange(std::make_unique<LambdaUndoableChange>(std::move(inRedo), std::move(inUndo), std::move(inName)));
    }
    void AddLambdaChange(UndoFunction inRedo, UndoFunction inUndo, std::string inName)
    {
        AddChange(std::move(inRedo), std::move(inUndo), std::move(inName));
    }

    virtual void BeginTransaction(std::string_view inName, int inFlag) = 0;
    void StartTransaction(std::string_view inName, int inFlag) { BeginTransaction(inName, inFlag); }
    virtual void EndTransaction(bool inSeal) = 0;
    virtual bool IsInTransaction() const = 0;
    bool IsTransactionOpen() const { return IsInTransaction(); }
    // Ignored while busy, within 120 ms of an undo or redo, while not recording, or within 3 s
    // of a clear; otherwise applies to the next step when none is open, else to the last one.
    virtual void SetTransactionFlag(bool inFlag) = 0;

    // While off, no change is recorded and SetTransactionFlag does nothing.
    virtual void SetRecording(bool inRecording) = 0;
    virtual bool IsRecording() const = 0;

    // The listener set is ordered by address and holds each listener once; null is ignored.
    void AddListener(Listener* inListener)
    {
        if (inListener != nullptr)
            mListeners.insert(inListener);
    }
    void RemoveListener(Listener* inListener) { mListeners.erase(inListener); }

protected:
    // In the set's order. A listener removed by an earlier one is not called; a listener's
    // exception is logged and does not stop the others.
    void NotifyListeners() noexcept;

private:
    std::set<Listener*> mListeners;
};

} // namespace Velmora::JuceVelmoraLib
