/*
 * Follows a runtime error from the operation that raises it to the block installed with
 * ERRORBLOCK, whose answer becomes the result or decides on a retry. Without a block the error
 * leaves as an UnhandledError. A block may also leave by BREAK, which unwinds to the innermost
 * BEGIN_SEQUENCE recovery, while __QUIT passes through such recoveries. Frame objects form the
 * call stack that PROCNAME and PROCLINE read, and unwinding removes them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/rt/error.h"
#include "platform/rt/frames.h"
#include "platform/rt/text.h"

namespace gesterr {
namespace {

// The error block for one test: answers with `answer(e)` and keeps every
// error object it saw (and the TRIES each one had then).
class Errors : public ::testing::Test {
protected:
    // The block captures the fixture by pointer, so it must not stay installed after the test;
    // TearDown takes it out. Installing again replaces the answer, but `seen` and `tries` go on
    // growing within the same test.
    void install(std::function<Value(const ErrorRef&)> answer) {
        ERRORBLOCK(Value::block([this, answer](std::span<Value> a) {
            ErrorRef e = as_error(a[0]);
            seen.push_back(e);
            // The count is copied because a retry raises the same error object again: through
            // `seen` each entry would show only the latest TRIES.
            tries.push_back(e->TRIES);
            return answer(e);
        }));
    }
    void TearDown() override { ERRORBLOCK(Value()); }

    std::vector<ErrorRef> seen;
    std::vector<double> tries;
};

// Every field of the errors raised below is checked, with the errors of the
// work areas, in one table of the database tests.

TEST_F(Errors, SpaceOverflowTakesTheSubstituteAnswer) {
    install([](const ErrorRef&) { return Value("stand-in"); });
    EXPECT_EQ(SPACE(100000), "stand-in");
    // Asserted, not expected, because the next line indexes into `seen`.
    ASSERT_EQ(seen.size(), 1u);
    const ErrorObject& e = *seen[0];
    ASSERT_EQ(LEN(e.PARAMS), 1u);
    EXPECT_EQ(e.PARAMS.at(1).num(), 100000);

    // 65,530 is still built, a fraction above it too; an answer that is not
    // a text gives "".
    EXPECT_EQ(SPACE(65530).size(), 65530u);
    EXPECT_EQ(SPACE(65530.9).size(), 65530u);
    // Still one error: neither of the two lengths just built reached the block.
    EXPECT_EQ(seen.size(), 1u);
    install([](const ErrorRef&) { return Value(true); });
    EXPECT_EQ(SPACE(65531), "");
}

TEST_F(Errors, ReplicateOverflowAllowsSubstitution) {
    install([](const ErrorRef&) { return Value("r"); });
    // The limit applies to the length of the result, not to the count: 2 x 40,000 is 80,000 and
    // overflows, while 2 x 32,765 is exactly 65,530 and is still built.
    EXPECT_EQ(REPLICATE("ab", 40000), "r");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]->SUBCODE, 1234);
    EXPECT_EQ(seen[0]->OPERATION, "REPLICATE");
    EXPECT_EQ(REPLICATE("ab", 32765).size(), 65530u);
}

TEST_F(Errors, ZeroDivisorTakesTheSubstituteAsResult) {
    install([](const ErrorRef&) { return Value(0); });
    EXPECT_EQ(DIVIDE(6, 3), 2);
    // A division with a proper divisor must not call the block at all.
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(DIVIDE(7, 0), 0);
    ASSERT_EQ(seen.size(), 1u);
    const ErrorObject& e = *seen[0];
    ASSERT_EQ(LEN(e.PARAMS), 2u);
    EXPECT_EQ(e.PARAMS.at(1).num(), 7);
    EXPECT_EQ(e.PARAMS.at(2).num(), 0);

    install([](const ErrorRef&) { return Value(42); });
    EXPECT_EQ(DIVIDE(1, 0), 42);
    // DIVIDE has to give a number, so an answer of another kind counts as 0.
    install([](const ErrorRef&) { return Value("no number"); });
    EXPECT_EQ(DIVIDE(1, 0), 0);
}

// An operation that fails `failures` times, retried while the block says so.
int attempts_until_done(const ErrorRef& e, int failures, bool& done) {
    int attempts = 0;
    done = false;
    while (true) {
        // Counted before the outcome is known, so the result includes the attempt that succeeds:
        // with one failure, attempt 1 fails, attempt 2 passes, and 2 is returned.
        ++attempts;
        if (attempts > failures) {
            done = true;
            return attempts;
        }
        // True means try again; false ends the loop with `done` still false, which tells giving up
        // from success.
        if (!raise_retry(e)) return attempts;  // default action
    }
}

TEST_F(Errors, RetryCountsTriesUntilTheBlockGivesUp) {
    auto e = base_error(EG_OPEN, 1001, "OPEN", {});
    // Without this flag a true answer from the block would not count as a retry.
    e->CANRETRY = true;
    // The block sees TRIES 1 and 2 and answers true, then sees 3 and answers false, so the
    // operation runs three times although it could fail ten times.
    install([](const ErrorRef& err) { return Value(err->TRIES < 3); });
    bool done;
    EXPECT_EQ(attempts_until_done(e, 10, done), 3);
    EXPECT_FALSE(done);
    EXPECT_EQ(tries, (std::vector<double>{1, 2, 3}));

    // A retry that succeeds the second time.
    auto e2 = base_error(EG_OPEN, 1001, "OPEN", {});
    e2->CANRETRY = true;
    // The block from above is still installed and goes on appending, so the old counts must go
    // first. The new error object starts again at 1.
    tries.clear();
    EXPECT_EQ(attempts_until_done(e2, 1, done), 2);
    EXPECT_TRUE(done);
    EXPECT_EQ(tries, (std::vector<double>{1}));
}

TEST_F(Errors, TrueWithoutCanRetryTakesTheDefault) {
    auto e = base_error(EG_OPEN, 1001, "OPEN", {});
    e->CANDEFAULT = true;
    // The answer asks for a retry, but CANRETRY was not set on this error, so the default action
    // is taken.
    install([](const ErrorRef&) { return Value(true); });
    EXPECT_FALSE(raise_retry(e));
    install([](const ErrorRef&) { return Value(false); });
    e->CANRETRY = true;
    EXPECT_FALSE(raise_retry(e));
    // A nil answer counts as false even when a retry is allowed.
    install([](const ErrorRef&) { return Value(); });
    EXPECT_FALSE(raise_retry(e));
}

TEST_F(Errors, WithoutABlockTheErrorIsUnhandled) {
    // Storing nil removes the block, and raising then throws.
    ERRORBLOCK(Value());
    try {
        SPACE(100000);
        FAIL() << "no error raised";
    } catch (const UnhandledError& u) {
        EXPECT_EQ(u.message, "Error BASE/1233  String overflow: SPACE");
    }
    // Codes of any size are told as they are, with the file when there is one.
    auto e = base_error(EG_OPEN, 0, "OPEN", {});
    e->SUBSYSTEM = "DBFNTX";
    // Far beyond any integer type: the message must print the number without narrowing it first.
    e->SUBCODE = 1e20;
    e->FILENAME = "EXEMPLE.DBF";
    try {
        raise(e);
        FAIL() << "no error raised";
    } catch (const UnhandledError& u) {
        EXPECT_EQ(u.message, "Error DBFNTX/1e+20  Open error: OPEN (EXEMPLE.DBF)");
    }
}

TEST_F(Errors, ErrorblockReturnsTheBlockItReplaces) {
    Value first = Value::block([](std::span<Value>) { return Value(1); });
    Value second = Value::block([](std::span<Value>) { return Value(2); });
    // Nil here depends on the earlier tests having removed their blocks in TearDown.
    EXPECT_TRUE(ERRORBLOCK(first).is_nil());
    // Comparing the block pointers shows that the very same block comes back, not one that merely
    // acts alike.
    EXPECT_EQ(ERRORBLOCK(second).block_ref(), first.block_ref());
    EXPECT_EQ(ERRORBLOCK().block_ref(), second.block_ref());
}

TEST_F(Errors, BreakFromTheBlockLeavesTheOperationForTheRecovery) {
    // The return type is spelled out because the body has no return statement: the lambda would
    // otherwise be deduced as void and not fit the std::function that gives a Value.
    install([](const ErrorRef& e) -> Value { BREAK(Value(ObjectRef(e))); });
    bool came_back = false;
    Value received;
    Frame outer("MAIN");
    BEGIN_SEQUENCE(
        [&] {
            Frame inner("WORK");
            SPACE(100000);
            came_back = true;
        },
        [&](Value v) {
            received = v;
            // The inner frame is already gone when the recovery runs, because unwinding destroys
            // it on the way out of the body.
            EXPECT_EQ(PROCNAME(0), "MAIN");
        });
    EXPECT_FALSE(came_back);
    ASSERT_NE(as_error(received), nullptr);
    EXPECT_EQ(as_error(received)->OPERATION, "SPACE");
}

TEST_F(Errors, BreakGoesToTheInnermostRecoveryAndCanBeUncaught) {
    std::vector<std::string> order;
    BEGIN_SEQUENCE(
        [&] {
            // The inner recovery runs outside the protection of its own sequence, so its BREAK(2)
            // cannot come back to it and goes to the outer one. The line after the inner sequence
            // is skipped.
            BEGIN_SEQUENCE([] { BREAK(1); }, [&](Value v) {
                order.push_back("inner " + STR(v.num(), 1));
                BREAK(2);  // from the recovery: to the next one out
            });
            order.push_back("not reached");
        },
        [&](Value v) { order.push_back("outer " + STR(v.num(), 1)); });
    EXPECT_EQ(order, (std::vector<std::string>{"inner 1", "outer 2"}));

    // No recovery block: the BREAK leaves everything (start-up ends the
    // program as __QUIT does), dropping the frames it leaves.
    {
        Frame main("MAIN");
        try {
            // Declared inside the try so that it is destroyed before the handler looks at the call
            // stack.
            Frame inner("WORK");
            BREAK("gone");
        } catch (const BreakSignal& b) {
            EXPECT_EQ(b.value.text(), "gone");
            EXPECT_EQ(PROCNAME(0), "MAIN");
        }
    }
    EXPECT_EQ(PROCNAME(0), "");
}

TEST_F(Errors, QuitUnwindsWithTheErrorLevel) {
    // The error level belongs to the whole process, so it is remembered here and put back at the
    // end.
    int before = ERRORLEVEL();
    // Setting a level answers with the one before it; the call without an argument reads the
    // current one.
    EXPECT_EQ(ERRORLEVEL(1), before);
    EXPECT_EQ(ERRORLEVEL(), 1);
    EXPECT_THROW(__QUIT(), QuitSignal);
    // __QUIT is not a BREAK: recovery blocks let it through.
    EXPECT_THROW(BEGIN_SEQUENCE([] { __QUIT(); }, [](Value) { FAIL(); }), QuitSignal);
    ERRORLEVEL(before);
}

TEST(ErrorObject, InstanceValuesInNameOrder) {
    ErrorObject e;
    e.PARAMS = Value::array({1});
    e.CANDEFAULT = true;
    e.DESCRIPTIO = "d";
    e.GENCODE = 21;
    e.SUBSYSTEM = "DBFNTX";
    e.TRIES = 2;
    Array v = e.instance_values();
    // The values come out by position, so a new field would shift the indexes checked below.
    // PARAMS appears under the name ARGS and for that reason stands first.
    ASSERT_EQ(v.size(), 14u);
    EXPECT_EQ(VALTYPE(v[0]), 'A');      // ARGS
    EXPECT_TRUE(v[1].logical());        // CANDEFAULT
    EXPECT_EQ(v[5].text(), "d");        // DESCRIPTIO
    EXPECT_EQ(v[7].num(), 21);          // GENCODE
    EXPECT_EQ(v[12].text(), "DBFNTX");  // SUBSYSTEM
    EXPECT_EQ(v[13].num(), 2);          // TRIES
}

TEST(ErrorObject, DefaultDescriptions) {
    EXPECT_EQ(default_description(EG_STROVERFLOW), "String overflow");
    EXPECT_EQ(default_description(EG_ZERODIV), "Zero divisor");
    EXPECT_EQ(default_description(EG_OPEN), "Open error");
    EXPECT_EQ(default_description(EG_CORRUPTION), "Corruption detected");
    // Codes without a description, below and above the known ones, give an empty text, so a caller
    // can look up any number.
    EXPECT_EQ(default_description(0), "");
    EXPECT_EQ(default_description(41), "");
    EXPECT_EQ(default_description(-1), "");
}

TEST(Frames, ProcnameAndProclineReadTheCallStack) {
    EXPECT_EQ(PROCNAME(0), "");
    Frame main("MAIN", 10);
    // The line given to the constructor is only the starting one; 12 replaces it and is what later
    // reads must show.
    main.at(12);
    {
        Frame work("WORK");
        work.at(30);
        // Evaluating a block puts a frame of its own on the stack, named "(b)" plus the name
        // passed as second argument. That moves WORK to level 1 and MAIN to level 2.
        Value block = Value::block(
            [](std::span<Value>) {
                EXPECT_EQ(PROCNAME(0), "(b)WORK");
                EXPECT_EQ(PROCNAME(1), "WORK");
                EXPECT_EQ(PROCLINE(1), 30);
                EXPECT_EQ(PROCNAME(2), "MAIN");
                EXPECT_EQ(PROCLINE(2), 12);
                EXPECT_EQ(PROCNAME(3), "");
                EXPECT_EQ(PROCLINE(3), 0);
                return Value();
            },
            "WORK");
        // The expectations inside the block run only through this call.
        block();
        EXPECT_EQ(PROCNAME(0), "WORK");
        // The two lines must stay together: the number computed here is that of the here() call
        // right below.
        int line = __LINE__ + 1;
        work.here();
        EXPECT_EQ(PROCLINE(0), line);
    }
    EXPECT_EQ(PROCNAME(0), "MAIN");
    EXPECT_EQ(PROCLINE(0), 12);
    EXPECT_EQ(PROCNAME(-1), "");
    EXPECT_EQ(PROCLINE(-1), 0);
}

}  // namespace
}  // namespace gesterr
