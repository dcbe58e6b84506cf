// Engine initialisation registers what loading templates and expressions need,
// once: a second call adds nothing and replaces nothing.
#include "core/engine_init.h"
#include "expr/functionlibrary.h"
#include "objects/viewfactory.h"
#include "script/adapter.h"

#include <gtest/gtest.h>

TEST(EngineInit, StoredObjectTypesAndFunctionsAreAvailable)
{
    InitTabellomatics();
    // Each listed type number must yield a view from CreateView; the streamed message names the
    // number that came back null.
    for (int type : {0, 1, 2, 6, 7, 50, 66}) {
        auto view = CreateView(type);
        EXPECT_NE(view, nullptr) << "type " << type;
    }
    EXPECT_FALSE(FunctionLibraries().empty());
}

TEST(EngineInit, RepeatedCallsChangeNothing)
{
    InitTabellomatics();
    // These counts and the application's address are taken after a first initialisation, so the
    // second call below is measured against an already initialised engine.
    const std::size_t libraries = FunctionLibraries().size();
    // The address is compared rather than a count, so a second call that replaced the application
    // with a fresh one would fail.
    const TKSApplication* application = &KSApplication();
    const std::size_t scriptVariables = TKSInterpreterAdapter::global().variables().size();
    const std::uint64_t routines = TKSInterpreterAdapter::global().sourceRoutineGeneration();
    InitTabellomatics();
    EXPECT_EQ(FunctionLibraries().size(), libraries);
    EXPECT_EQ(&KSApplication(), application);
    EXPECT_EQ(TKSInterpreterAdapter::global().variables().size(), scriptVariables);
    EXPECT_EQ(TKSInterpreterAdapter::global().sourceRoutineGeneration(), routines);
}
