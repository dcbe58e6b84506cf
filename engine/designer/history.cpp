/*
 * Stores whole states in a deque, with current_ and saved_ as indices into it and bytes_ as their
 * summed size; push drops redo states, then the oldest ones while over either limit.
 */
#include "designer/history.h"

namespace designer {

UndoHistory::UndoHistory(std::size_t maxStates, std::size_t maxBytes)
    : maxStates_(maxStates < 2 ? 2 : maxStates), maxBytes_(maxBytes)
{
    states_.emplace_back();
}

void UndoHistory::reset(std::string state)
{
    states_.clear();
    bytes_ = state.size();
    states_.push_back(std::move(state));
    current_ = 0;
    saved_ = 0;
}

void UndoHistory::push(std::string state)
{
    while (canRedo()) {
        bytes_ -= states_.back().size();
        states_.pop_back();
    }
    // The saved state was one of the discarded redo states, so it can never be returned to.
    if (saved_ > static_cast<std::ptrdiff_t>(current_))
        saved_ = -1;
    bytes_ += state.size();
    states_.push_back(std::move(state));
    current_ = states_.size() - 1;
    while (states_.size() > maxStates_ || (states_.size() > 1 && bytes_ > maxBytes_))
        dropOldest();
}

void UndoHistory::dropOldest()
{
    bytes_ -= states_.front().size();
    states_.pop_front();
    --current_;
    // Indices shift down by one; a saved index of 0 was the state just dropped.
    saved_ = saved_ > 0 ? saved_ - 1 : -1;
}

const std::string& UndoHistory::undo()
{
    if (canUndo())
        --current_;
    return current();
}

const std::string& UndoHistory::redo()
{
    if (canRedo())
        ++current_;
    return current();
}

} // namespace designer
