/*
 * Checks small value classes against exact expected results: colour clamping, half-float bit
 * patterns, blob sharing, date text, distance units and tilde-separated string lists. The tests
 * build their values locally, so none depends on another having run first. Where one rule has many
 * inputs, a table of cases goes through a single loop and the streamed value tells which row
 * failed. The classes that own storage are also checked by address, to tell shared bytes from
 * copied ones, and are assigned to themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "fbx/core/date_time.h"
#include "fbx/core/distance.h"
#include "fbx/core/fbx_blob.h"
#include "fbx/core/fbx_color.h"
#include "fbx/core/half_float.h"
#include "fbx/core/string_list.h"
#include "tests/support/self_assign.h"

namespace fbx {
namespace {

TEST(FbxColor, ClampsEveryComponent) {
    const FbxColor white;
    EXPECT_TRUE(white == FbxColor(1, 1, 1, 1));
    const FbxColor c(2, -1, 0.5, 3);
    EXPECT_EQ(c.mRed, 1.0);
    EXPECT_EQ(c.mGreen, 0.0);
    EXPECT_EQ(c.mBlue, 0.5);
    EXPECT_EQ(c.mAlpha, 1.0);
    EXPECT_TRUE(c.IsValid());

    // Starts with an alpha other than the default 1, so that a three-component assignment
    // resetting it would show.
    FbxColor assigned(0.1, 0.2, 0.3, 0.4);
    assigned = FbxDouble3(5, 0.5, -2);
    EXPECT_TRUE(assigned == FbxColor(1, 0.5, 0, 0.4)); // alpha kept
    assigned = FbxDouble4(0, 0, 0, 7);
    EXPECT_TRUE(assigned == FbxColor(0, 0, 0, 1));
    EXPECT_TRUE(FbxColor(FbxDouble3(0.2, 0.3, 0.4), 0.5) == FbxColor(0.2, 0.3, 0.4, 0.5));
    EXPECT_EQ(FbxColor(0.2, 0.3, 0.4, 0.5)[2], 0.4);

    // Writing a field directly bypasses the clamping done by the constructors and assignments;
    // that is how an invalid colour can arise for IsValid to report.
    FbxColor bad;
    bad.mGreen = std::nan("");
    EXPECT_FALSE(bad.IsValid());
    bad.mGreen = 1.5;
    EXPECT_FALSE(bad.IsValid());
}

TEST(FbxColor, EqualWithinOneMillionth) {
    struct Case {
        double delta;
        bool equal;
    };
    // The tolerance must lie between 5e-7 and 2e-6. The negative delta catches a comparison that
    // forgets the absolute value. Green is shifted for == and alpha for !=, so both operators and
    // two different components are exercised.
    const Case cases[] = {{0.0, true}, {5e-7, true}, {2e-6, false}, {-2e-6, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(FbxColor(0.5, 0.5, 0.5, 0.5) == FbxColor(0.5, 0.5 + c.delta, 0.5, 0.5), c.equal) << c.delta;
        EXPECT_EQ(FbxColor(0.5, 0.5, 0.5, 0.5) != FbxColor(0.5, 0.5, 0.5, 0.5 + c.delta), !c.equal)
            << c.delta;
    }
}

TEST(FbxHalfFloat, ConvertsFromFloatByTruncation) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        std::uint16_t bits;
    };
    // A half keeps ten fraction bits, so near its maximum the steps are 32 wide: 65535 lies 31
    // above 65504 and is cut back to it, where rounding to nearest would give infinity. Below
    // 2^-14 the value is a count of 2^-24 steps: 2^-15 is 512 of them, 0x0200, and 2^-25 is half a
    // step, which is cut to zero.
    const Case cases[] = {
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {65504.0f, 0x7BFF},
        {65535.0f, 0x7BFF}, // dropped, not rounded
        {1e6f, 0x7C00},
        {-1e6f, 0xFC00},
        {inf, 0x7C00},
        {std::ldexp(1.0f, -15), 0x0200}, // subnormal half
        {std::ldexp(1.0f, -14), 0x0400}, // smallest normal half
        {std::ldexp(1.0f, -24), 0x0001},
        {std::ldexp(1.0f, -25), 0x0000},
        {1e-40f, 0x0000}, // float subnormal
        {1.0009765625f, 0x3C01},
        {1.00097f, 0x3C00}, // just below 1 + 2^-10
    };
    for (const Case& c : cases)
        EXPECT_EQ(FbxHalfFloat(c.value).GetBits(), c.bits) << c.value;
    // A NaN comes out with its exponent and fraction bits all set, and the sign is kept in the top
    // bit.
    EXPECT_EQ(FbxHalfFloat(std::nanf("")).GetBits(), 0x7FFF);
    EXPECT_EQ(FbxHalfFloat(-std::nanf("")).GetBits(), 0xFFFF);
}

TEST(FbxHalfFloat, ConvertsToFloatExactly) {
    struct Case {
        std::uint16_t bits;
        float value;
    };
    const Case cases[] = {
        {0x0000, 0.0f},
        {0x3C00, 1.0f},
        {0xC000, -2.0f},
        {0x7BFF, 65504.0f},
        {0x0001, std::ldexp(1.0f, -24)},
        {0x0200, std::ldexp(1.0f, -15)},
        {0x03FF, std::ldexp(1023.0f, -24)},
        {0x7C00, std::numeric_limits<float>::infinity()},
        {0xFC00, -std::numeric_limits<float>::infinity()},
    };
    for (const Case& c : cases) {
        FbxHalfFloat h;
        // Sets the raw bits, so that ToFloat is tested without relying on the conversion from
        // float; the round trip below then joins the two.
        h.SetBits(c.bits);
        EXPECT_EQ(h.ToFloat(), c.value) << std::hex << c.bits;
        // Every finite half survives the round trip.
        EXPECT_EQ(FbxHalfFloat(h.ToFloat()).GetBits(), c.bits) << std::hex << c.bits;
    }
    // Negative zero has its own check because -0.0f == 0.0f, so a row in the table could not
    // notice a lost sign.
    FbxHalfFloat negativeZero;
    negativeZero.SetBits(0x8000);
    EXPECT_TRUE(std::signbit(negativeZero.ToFloat()));
    FbxHalfFloat nan;
    nan.SetBits(0xFE01);
    std::uint32_t bits = 0;
    const float value = nan.ToFloat();
    // NaN is unequal even to itself, so the float's bits are copied out and compared as an
    // integer. The fraction of 0xFE01 is not carried over: the result has every bit set.
    std::memcpy(&bits, &value, sizeof bits);
    EXPECT_EQ(bits, 0xFFFFFFFFu);
    // Equality tells 0x0000 from 0x8000, although the two floats they stand for compare equal.
    EXPECT_FALSE(FbxHalfFloat(0.0f) == negativeZero);
}

TEST(FbxBlob, SharesUntilModified) {
    const char bytes[] = {1, 2, 3, 4};
    FbxBlob a(bytes, 4);
    FbxBlob b = a;
    // Equal addresses prove that copying shares the bytes; comparing contents could not tell
    // sharing from a deep copy.
    EXPECT_EQ(a.Access(), b.Access());
    // Modify must give b its own copy before handing out a writable pointer, or the 9 would appear
    // in a as well.
    static_cast<char*>(b.Modify())[0] = 9;
    EXPECT_NE(a.Access(), b.Access());
    EXPECT_EQ(static_cast<const char*>(a.Access())[0], 1);
    EXPECT_EQ(static_cast<const char*>(b.Access())[0], 9);
    EXPECT_FALSE(a == b);

    // A sole owner writes in place.
    const void* before = a.Access();
    // b split off above, so a no longer shares its bytes and Modify has no reason to move them.
    EXPECT_EQ(a.Modify(), before);

    FbxBlob c;
    c = a;
    // Letting go of the old bytes before taking hold of the new ones would be wrong when both are
    // the same; c must still share with a afterwards.
    testsupport::SelfAssign(c);
    EXPECT_TRUE(c == a);
    EXPECT_EQ(c.Access(), a.Access());
}

TEST(FbxBlob, EmptyAndSizedBlobs) {
    EXPECT_TRUE(FbxBlob() == FbxBlob(0));
    // A null source makes the blob empty whatever size is passed, and a negative size counts as
    // zero.
    EXPECT_TRUE(FbxBlob() == FbxBlob(nullptr, 8));
    EXPECT_EQ(FbxBlob(-3).Size(), 0);
    EXPECT_EQ(FbxBlob(-3).Access(), nullptr);
    EXPECT_EQ(FbxBlob().Modify(), nullptr);
    FbxBlob sized(16);
    EXPECT_EQ(sized.Size(), 16);
    EXPECT_NE(sized.Access(), nullptr);

    // Assigning a blob from its own bytes keeps them intact.
    const char text[] = "abcdef";
    FbxBlob self(text, 6);
    // Makes the bytes shared, so that the Assign below reads from a buffer that other still uses
    // and must keep at six bytes.
    FbxBlob other = self;
    self.Assign(self.Access(), 3);
    EXPECT_EQ(self.Size(), 3);
    EXPECT_EQ(std::memcmp(self.Access(), "abc", 3), 0);
    EXPECT_EQ(other.Size(), 6);
    self.Assign(text, 0);
    EXPECT_EQ(self.Size(), 0);
    EXPECT_EQ(self.Access(), nullptr);

    FbxBlob moved(std::move(other));
    EXPECT_EQ(moved.Size(), 6);
    // The source of a move is left empty, a promise of this class that callers may rely on.
    EXPECT_EQ(other.Size(), 0);
}

TEST(FbxDateTime, TextFormAndValidity) {
    // The day comes first and the month second, both here and in the text: "07/13" is refused
    // below because 13 is no month.
    FbxDateTime dt(7, 3, 2021, 14, 5, 9, 42);
    EXPECT_TRUE(dt.IsValid());
    EXPECT_EQ(dt.ToString(), "07/03/2021 14:05:09.042");
    EXPECT_EQ(FbxDateTime().ToString(), "");
    // The sign takes one of the four places of the year, so -5 is padded to "-005".
    EXPECT_EQ(FbxDateTime(1, 1, -5, 0, 0, 0, 0).ToString(), "01/01/-005 00:00:00.000");

    FbxDateTime parsed;
    EXPECT_TRUE(parsed.FromString("07/03/2021 14:05:09.042"));
    EXPECT_TRUE(parsed == dt);
    parsed.Clear();
    EXPECT_TRUE(parsed == FbxDateTime());

    // A failed read leaves the value as it was.
    const FbxDateTime kept(1, 2, 1999, 3, 4, 5, 6);
    struct Case {
        const char* text;
        FbxDateTime result;
    };
    // Rows marked dt or with another date must parse; rows marked kept must fail. Single digits
    // and a tab are accepted, while out-of-range fields, a missing millisecond part, other
    // separators and a sign in the milliseconds are not.
    const Case cases[] = {
        {"7/3/2021 14:05:09.042", dt},
        {"07/03/2021\t14:05:09.042", dt},
        {"07/03/202114:05:09.042", dt}, // the year reads four digits; the blank matches none
        {"07/03/2021 14:05:09.1000", FbxDateTime(7, 3, 2021, 14, 5, 9, 100)}, // three digits read
        {"07/13/2021 14:05:09.042", kept},
        {"00/03/2021 14:05:09.042", kept},
        {"07/03/2021 24:05:09.042", kept},
        {"07/03/2021 14:60:09.042", kept},
        {"07/03/2021 14:05:09", kept},
        {"07-03-2021 14:05:09.042", kept},
        {"07/03/2021 14:05:09.-01", kept},
        {"", kept},
        {"garbage", kept},
    };
    for (const Case& c : cases) {
        FbxDateTime value = kept;
        // The expected return value is derived from the row: success means a result other than
        // kept. This works as long as no row spells out the date in kept.
        EXPECT_EQ(value.FromString(c.text), c.result != kept) << c.text;
        EXPECT_TRUE(value == c.result) << c.text;
    }
    EXPECT_FALSE(parsed.FromString(nullptr));

    FbxDateTime now;
    now.SetFromSystemTime();
    EXPECT_TRUE(now.IsValid());
    EXPECT_NE(now, dt);
}

TEST(FbxDistance, UnitsByNameAndConversion) {
    struct Case {
        const char* name;
        FbxSystemUnit unit;
    };
    // Names match in any letter case, as abbreviation, symbol or plural. Unknown, empty and null
    // names fall back to centimetres instead of failing.
    const Case cases[] = {
        {"mm", FbxSystemUnit::Millimeter},
        {"Millimetres", FbxSystemUnit::Millimeter},
        {"METERS", FbxSystemUnit::Meter},
        {"m", FbxSystemUnit::Meter},
        {"dm", FbxSystemUnit::Decimeter},
        {"km", FbxSystemUnit::Kilometer},
        {"\"", FbxSystemUnit::Inch},
        {"Inches", FbxSystemUnit::Inch},
        {"'", FbxSystemUnit::Foot},
        {"feet", FbxSystemUnit::Foot},
        {"yd", FbxSystemUnit::Yard},
        {"Miles", FbxSystemUnit::Mile},
        {"parsec", FbxSystemUnit::Centimeter},
        {"", FbxSystemUnit::Centimeter},
        {nullptr, FbxSystemUnit::Centimeter},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(FbxDistance(1.0f, c.name).GetUnit() == c.unit) << (c.name ? c.name : "(null)");

    // The internal value is in inches, so 2.54 cm must read as 1.
    const FbxDistance inch(2.54f, FbxSystemUnit::Centimeter);
    EXPECT_FLOAT_EQ(inch.InternalValue(), 1.0f);
    EXPECT_EQ(inch.GetUnitName(), "cm");
    EXPECT_FLOAT_EQ(FbxDistance(3.0f, "m").ConvertValue(FbxSystemUnit::Millimeter), 3000.0f);
    EXPECT_EQ(FbxDistance(1.0f, FbxSystemUnit(3.0)).GetUnitName(), "custom unit");

    EXPECT_TRUE(FbxDistance() == FbxDistance(0.0f, FbxSystemUnit::Centimeter));
    // The unit is compared with a tolerance, the value exactly: a factor of 1.0000005 still passes
    // for centimetres, but the next float above 1 already makes two distances differ.
    EXPECT_TRUE(FbxDistance(1.0f, "cm") == FbxDistance(1.0f, FbxSystemUnit(1.0000005)));
    EXPECT_FALSE(FbxDistance(1.0f, "cm") == FbxDistance(1.0f, "mm"));
    EXPECT_FALSE(FbxDistance(1.0f, "cm") == FbxDistance(1.0000001f, "cm"));
}

TEST(FbxStringList, InsertRemoveAndAccess) {
    FbxStringList list;
    // Add and InsertAt answer the index where the item landed. An index past the end is clamped, a
    // negative one is refused with -1.
    EXPECT_EQ(list.Add("b", 2), 0);
    EXPECT_EQ(list.InsertAt(0, "a", 1), 0);
    EXPECT_EQ(list.InsertAt(99, "c", 3), 2); // clamped to the count
    EXPECT_EQ(list.InsertAt(-1, "x"), -1);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_STREQ(list.GetStringAt(0), "a");
    EXPECT_STREQ(list.GetStringAt(2), "c");
    EXPECT_EQ(list.GetItemAt(1)->mReference, 2u);
    EXPECT_EQ(list.GetStringAt(3), nullptr);
    EXPECT_EQ(list.GetItemAt(-1), nullptr);

    // An item keeps its address when others are removed before it: the pointer taken at index 2
    // must be found again at index 1.
    FbxStringListItem* kept = list.GetItemAt(2);
    EXPECT_TRUE(list.SetStringAt(1, "B"));
    EXPECT_FALSE(list.SetStringAt(3, "z"));
    list.RemoveAt(0);
    list.RemoveAt(5); // outside: nothing
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetItemAt(1), kept);
    EXPECT_STREQ(list.GetStringAt(0), "B");

    // GetText appends to the string it is given, so the prefix has to survive.
    FbxString text = "pre:";
    list.GetText(text);
    EXPECT_EQ(text, "pre:B~c");
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(FbxStringList, TextCutsAtTildes) {
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
        int last;
    };
    // A tilde ends a piece, so a trailing one adds no empty piece: "a~~b~" gives "a", "" and "b".
    // The return value is the index of the last piece, hence 2 there and -1 for empty text.
    const Case cases[] = {
        {"a~~b~", {"a", "", "b"}, 2}, {"one", {"one"}, 0},           {"", {}, -1}, {"~", {""}, 0},
        {"~x", {"", "x"}, 1},         {"a~b~c", {"a", "b", "c"}, 2},
    };
    for (const Case& c : cases) {
        FbxStringList list;
        // An earlier item with a nonzero reference shows that SetText replaces the list and that
        // new items start with reference 0.
        list.Add("old", 5);
        EXPECT_EQ(list.SetText(c.text), c.last) << c.text;
        ASSERT_EQ(list.GetCount(), static_cast<int>(c.pieces.size())) << c.text;
        for (int i = 0; i < list.GetCount(); ++i) {
            EXPECT_EQ(list.GetStringAt(i), c.pieces[static_cast<size_t>(i)]) << c.text;
            EXPECT_EQ(list.GetItemAt(i)->mReference, 0u);
        }
    }
}

TEST(FbxStringList, AssignmentCopiesItems) {
    FbxStringList source;
    source.Add("u", 10);
    source.Add("v", 20);
    // The target begins longer than the source, so an assignment that merely overwrote items would
    // leave "r" behind.
    FbxStringList target;
    target.Add("p");
    target.Add("q");
    target.Add("r");
    target = source;
    ASSERT_EQ(target.GetCount(), 2);
    EXPECT_STREQ(target.GetStringAt(0), "u");
    EXPECT_EQ(target.GetItemAt(1)->mReference, 20u);
    EXPECT_NE(target.GetItemAt(0), source.GetItemAt(0));
    source.SetStringAt(0, "changed");
    EXPECT_STREQ(target.GetStringAt(0), "u");

    // Clearing the target before copying would lose both items here, as source and target are the
    // same list.
    testsupport::SelfAssign(target);
    EXPECT_EQ(target.GetCount(), 2);
    FbxStringList copy(target);
    EXPECT_STREQ(copy.GetStringAt(1), "v");
}

} // namespace
} // namespace fbx
