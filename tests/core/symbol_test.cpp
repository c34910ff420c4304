/*
 * Exercises the shared pool behind symbols: equal texts lead to one entry, and without a pool a
 * symbol is null. Tests that need the pool call CreatePool first, whatever ran before.
 */
#include "fbx/core/symbol.h"

#include <gtest/gtest.h>

#include <string>

using fbx::FbxSymbol;

TEST(Symbol, NullWithoutPool) {
    FbxSymbol::DestroyPool();
    FbxSymbol s("Lcl Translation");
    EXPECT_TRUE(s.IsNull());
    EXPECT_STREQ(s.Text(), "");
    FbxSymbol::CreatePool();
}

TEST(Symbol, EqualTextsShareOneEntry) {
    FbxSymbol::CreatePool();
    // Joined at run time so that its address differs from the literal's; equality must come from
    // the characters.
    std::string built = std::string("Diffuse") + "Color";
    FbxSymbol a("DiffuseColor"), b(built.c_str()), c("diffusecolor");
    EXPECT_FALSE(a.IsNull());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.Text(), b.Text());
    EXPECT_NE(a, c);
    EXPECT_STREQ(a.Text(), "DiffuseColor");
    EXPECT_TRUE(FbxSymbol(static_cast<const char*>(nullptr)).IsNull());
}

TEST(Symbol, FindDoesNotPool) {
    FbxSymbol::CreatePool();
    EXPECT_TRUE(FbxSymbol::Find("NeverPooledName_8731").IsNull());
    // Asked twice because a lookup that stored the text would succeed now.
    EXPECT_TRUE(FbxSymbol::Find("NeverPooledName_8731").IsNull());
    FbxSymbol made("PooledName_8731");
    EXPECT_EQ(FbxSymbol::Find("PooledName_8731"), made);
}

TEST(Symbol, EmptyTextIsPooled) {
    FbxSymbol::CreatePool();
    FbxSymbol e("");
    EXPECT_FALSE(e.IsNull());
    EXPECT_EQ(e, FbxSymbol(""));
    EXPECT_STREQ(e.Text(), "");
}
