// The undo history: steps back and forth, the saved mark, and its bounds.
#include "designer/history.h"

#include <gtest/gtest.h>

using designer::UndoHistory;

// Walks a history of three states a, b, c: each undo steps one state back and returns it, an undo
// at the first state returns that state again, and redo retraces the steps until canRedo is false.
TEST(UndoHistory, UndoAndRedoWalkTheStates)
{
    UndoHistory history;
    history.reset("a");
    history.push("b");
    history.push("c");
    EXPECT_EQ(history.undo(), "b");
    EXPECT_EQ(history.undo(), "a");
    EXPECT_FALSE(history.canUndo());
    // canUndo was already false, so undo leaves the current state at "a" and returns it.
    EXPECT_EQ(history.undo(), "a");  // nowhere further back
    EXPECT_EQ(history.redo(), "b");
    EXPECT_EQ(history.redo(), "c");
    EXPECT_FALSE(history.canRedo());
}

TEST(UndoHistory, APushAfterUndoDropsTheRedoStates)
{
    UndoHistory history;
    history.reset("a");
    history.push("b");
    // Undo goes back to "a"; pushing "x" there discards "b", leaving only a and x.
    history.undo();
    history.push("x");
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.undo(), "a");
    EXPECT_EQ(history.redo(), "x");
    // The history now holds the two one-character states "a" and "x", and the test expects bytes()
    // to report 2 for them.
    EXPECT_EQ(history.bytes(), 2u);
}

TEST(UndoHistory, TheSavedMarkFollowsUndoAndIsLostWithItsState)
{
    UndoHistory history;
    history.reset("a");
    EXPECT_FALSE(history.modified());
    history.push("b");
    EXPECT_TRUE(history.modified());
    // The saved mark is set on "b", so modified() is false exactly while the current state is "b".
    history.markSaved();
    history.undo();
    EXPECT_TRUE(history.modified());
    history.redo();
    EXPECT_FALSE(history.modified());
    // The saved state is dropped by a new branch: nothing is saved any more.
    history.undo();
    // Pushing "c" from "a" drops "b", the state that carried the saved mark. No state matches it
    // afterwards, so modified() stays true at every position.
    history.push("c");
    history.undo();
    history.redo();
    EXPECT_TRUE(history.modified());
}

TEST(UndoHistory, OldStatesGoWhenTheBoundsAreReached)
{
    struct Case {
        std::size_t maxStates, maxBytes;
        std::size_t expectedStates;
    };
    // Five states of five bytes each are stored. A limit of 3 states keeps three of them. A
    // 10-byte limit keeps two. A 1-byte limit is smaller than one state, yet the current state is
    // still kept.
    for (const Case& c : {Case{3, 1000, 3}, Case{100, 10, 2}, Case{100, 1, 1}}) {
        UndoHistory history(c.maxStates, c.maxBytes);
        history.reset("00000");
        for (const char* state : {"11111", "22222", "33333", "44444"})
            history.push(state);
        EXPECT_EQ(history.size(), std::max<std::size_t>(c.expectedStates, 1)) << c.maxStates << " " << c.maxBytes;
        EXPECT_EQ(history.current(), "44444");
        EXPECT_TRUE(history.modified());  // the saved first state is gone
        while (history.canUndo())
            history.undo();
        // Each of the three limits drops at least two of the five states, so undoing as far as
        // possible never reaches the first state, "00000".
        EXPECT_NE(history.current(), "00000");
    }
}
