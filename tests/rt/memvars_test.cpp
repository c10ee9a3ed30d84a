// Memory variables: names in any letter case, a private variable hiding a
// public one for its life, and assignment only to a variable that exists.
#include <gtest/gtest.h>

#include "platform/rt/memvars.h"

namespace gesterr {
namespace {

TEST(Memvars, PrivateHidesAndThenGivesBackTheVariableOfTheSameName) {
    memvar_public("Cible", "public");
    {
        PrivateVar outer("CIBLE", 1);
        EXPECT_EQ(memvar_get("cible").num(), 1);
        {
            PrivateVar inner("cible");
            EXPECT_TRUE(memvar_exists("CIBLE"));
            EXPECT_TRUE(memvar_get("CIBLE").is_nil());
            EXPECT_TRUE(memvar_put("Cible", 2));
            memvar_public("cible", 3);  // assigns the visible one, creates nothing
            EXPECT_EQ(memvar_get("cible").num(), 3);
        }
        EXPECT_EQ(memvar_get("cible").num(), 1);
    }
    EXPECT_EQ(memvar_get("CIBLE").text(), "public");
}

TEST(Memvars, NothingIsAssignedToAnUnknownName) {
    EXPECT_FALSE(memvar_exists("INCONNUE"));
    EXPECT_FALSE(memvar_put("INCONNUE", 1));
    EXPECT_FALSE(memvar_exists("INCONNUE"));
    EXPECT_TRUE(memvar_get("INCONNUE").is_nil());
}

}  // namespace
}  // namespace gesterr
