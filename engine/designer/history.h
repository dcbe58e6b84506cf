// The designer's undo history: the whole template as stored bytes after each
// user action. Undo and redo load a stored state back, so they give exactly
// the template that was there, byte for byte.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace designer {

class UndoHistory {
public:
    // At most maxStates states, and no more bytes than maxBytes once there
    // are two; the oldest states go first, the current one always stays.
    explicit UndoHistory(std::size_t maxStates = 200, std::size_t maxBytes = std::size_t(256) << 20);

    // Forgets everything: `state` becomes the only state and the saved one.
    void reset(std::string state);
    // A new state after the current one; the states that redo would reach go.
    void push(std::string state);

    bool canUndo() const { return current_ > 0; }
    bool canRedo() const { return current_ + 1 < states_.size(); }
    // Steps back or forth and returns the state reached (the current one
    // when there is nowhere to go).
    const std::string& undo();
    const std::string& redo();
    const std::string& current() const { return states_[current_]; }

    // The current state is what the file holds now.
    void markSaved() { saved_ = static_cast<std::ptrdiff_t>(current_); }
    bool modified() const { return saved_ != static_cast<std::ptrdiff_t>(current_); }

    std::size_t size() const { return states_.size(); }
    std::size_t bytes() const { return bytes_; }

private:
    void dropOldest();

    std::deque<std::string> states_;
    std::size_t current_ = 0;
    std::ptrdiff_t saved_ = 0;  // -1: the saved state is no longer kept
    std::size_t bytes_ = 0;
    std::size_t maxStates_;
    std::size_t maxBytes_;
};

} // namespace designer
