/*
 * Pins down the small value types an import reports through: a status with code, text and a note
 * of a refused check, a progress that adds up steps into a percentage, and lists of object counts
 * per type. The status tests follow one object through successive calls, since a later call must
 * replace the code and text but keep the note until Clear. The progress tests feed steps in and
 * watch both the percentage and a callback whose return value can cancel. The count tests fill the
 * reader's list and copy it into the base type. Each test builds its own objects, so they share no
 * state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/core/input_limits.h"
#include "fbx/core/status.h"
#include "fbx/import/progress.h"

using fbx::FbxIOObjectTypeCounts;
using fbx::FbxIOReaderObjectTypeCounts;
using fbx::FbxProgress;
using fbx::FbxStatus;

TEST(Status, SetCodeStoresDefaultTextsAndClearsOthers) {
    struct Case {
        int code;
        // Differs from the code passed in where that code is not a known one: 8 and -1 both end as
        // 0 with an empty text.
        int expectedCode;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, ""},
        {1, 1, "Unknown error"},
        {5, 5, "Invalid password"},
        {6, 6, "Unsupported file version"},
        {7, 7, "Invalid file"},
        {8, 0, ""},
        {-1, 0, ""},
    };
    for (const Case& c : cases) {
        FbxStatus status;
        // Starting from another code and text shows that SetCode replaces both, even when the new
        // code is refused and becomes 0.
        status.SetCodeMessage(3, "previous");
        status.SetCode(c.code);
        EXPECT_EQ(status.code, c.expectedCode) << c.code;
        EXPECT_STREQ(status.GetErrorString(), c.text) << c.code;
    }
}

TEST(Status, SetCodeMessageFormatsAndFallsBack) {
    FbxStatus status;
    status.SetCodeMessage(6, "FBX File version %d is not supported in this product", 8);
    EXPECT_EQ(status.code, 6);
    EXPECT_STREQ(status.GetErrorString(), "FBX File version 8 is not supported in this product");

    const char* empty = "";
    status.SetCodeMessage(1, empty);
    EXPECT_STREQ(status.GetErrorString(), "Unknown error");
    // A null format is accepted and gives the default text of the code, here that of code 1.
    status.SetCodeMessage(1, nullptr);
    EXPECT_STREQ(status.GetErrorString(), "Unknown error");
    // Code 0 always goes with an empty message.
    status.SetCodeMessage(0, "text");
    EXPECT_EQ(status.code, 0);
    EXPECT_STREQ(status.GetErrorString(), "");
}

TEST(Status, LongMessagesAreCutAt4096Characters) {
    FbxStatus status;
    const std::string longText(5000, 'x');
    // Of the 5000 characters the first 4096 are kept and the other 904 are dropped without an
    // error.
    status.SetCodeMessage(7, "%s", longText.c_str());
    EXPECT_EQ(status.message, longText.substr(0, 4096));
}

// The container's note of a refused check stands beside the code and the
// message: setting them leaves it, clearing the status empties it.
TEST(Status, AFailedCheckStandsBesideTheCodeUntilCleared) {
    FbxStatus status;
    EXPECT_EQ(status.DescribeFailedCheck(), "");
    // The record name comes as pointer and length, here 5 for "Outer", so it needs no terminator.
    status.SetFailedCheck("record end offset outside its block", 45, "Outer", 5);
    status.SetCode(FbxStatus::eFailure);
    status.SetCodeMessage(FbxStatus::eInvalidFile, "File is corrupted %s", "x.fbx");
    EXPECT_EQ(status.code, FbxStatus::eInvalidFile);
    EXPECT_STREQ(status.GetErrorString(), "File is corrupted x.fbx");
    EXPECT_EQ(status.DescribeFailedCheck(),
              "record end offset outside its block at byte 45 in record \"Outer\"");
    // The last note stands; at a section's top level it names no record.
    status.SetFailedCheck("file ends inside a record header", 27, nullptr, 0);
    EXPECT_EQ(status.DescribeFailedCheck(), "file ends inside a record header at byte 27");
    FbxStatus copy;
    // Assignment must carry the note along with the code and the message.
    copy = status;
    EXPECT_EQ(copy.DescribeFailedCheck(), status.DescribeFailedCheck());
    status.Clear();
    EXPECT_EQ(status.GetFailedCheck().check, nullptr);
    EXPECT_EQ(status.DescribeFailedCheck(), "");
    // A name of any length is kept short.
    const std::string longName(100000, 'n');
    status.SetFailedCheck("more records than a block holds", 0, longName.data(), longName.size());
    EXPECT_EQ(status.GetFailedCheck().record, longName.substr(0, fbx::kFbxMaxFailedCheckRecordName));
}

TEST(Progress, TotalCurrentAndCancel) {
    FbxProgress progress;
    progress.SetTotal(-5.0f);
    EXPECT_EQ(progress.GetTotal(), 0.0f);
    progress.Update(3.0f, "a");
    EXPECT_EQ(progress.GetProgress(), 100.0f); // a total of 0 counts as complete

    progress.SetTotal(10.0f);
    progress.Reset();
    // A sum below zero reads as 0 percent.
    progress.Update(-4.0f, "below");
    EXPECT_EQ(progress.GetProgress(), 0.0f);
    // Updates add up, and 25 more is far beyond the total of 10, so the percentage is held at 100.
    progress.Update(25.0f, "beyond");
    std::string status;
    EXPECT_EQ(progress.GetProgress(&status), 100.0f);
    EXPECT_EQ(status, "beyond");
}

TEST(Progress, CallbackSeesEachThresholdStepAndCanCancel) {
    struct Seen {
        std::vector<float> percentages;
        size_t cancelAfter = 1000;
    } seen;
    auto callback = [](void* data, float percentage, const char*) {
        Seen* s = static_cast<Seen*>(data);
        s->percentages.push_back(percentage);
        // Returning false asks for the cancel, so the call that brings the count up to cancelAfter
        // is the one that cancels.
        return s->percentages.size() < s->cancelAfter;
    };
    FbxProgress progress;
    progress.SetProgressCallback(callback, &seen);
    for (int i = 0; i < 6; ++i)
        progress.Update(0.5f, "step");
    // The sums are 0.5, 1.0, 1.5, 2.0, 2.5 and 3.0. A report needs more than one point since the
    // last one: 1.0 and 2.5 are exactly one point on and stay silent, while 1.5 and 3.0 are
    // reported.
    EXPECT_EQ(seen.percentages, (std::vector<float>{1.5f, 3.0f}));

    seen.percentages.clear();
    seen.cancelAfter = 1;
    progress.Reset();
    for (int i = 0; i < 10; ++i)
        progress.Update(2.0f, "step");
    // The first report cancels, and the nine later updates neither call back nor count: progress
    // stays at 2, not 20.
    EXPECT_TRUE(progress.IsCanceled());
    EXPECT_EQ(seen.percentages.size(), 1u);
    EXPECT_EQ(progress.GetProgress(), 2.0f);
    progress.Reset();
    EXPECT_FALSE(progress.IsCanceled());
}

TEST(ObjectTypeCounts, BaseRefusesReaderListAppends) {
    FbxIOObjectTypeCounts base;
    EXPECT_FALSE(base.Add("Model", 3));
    EXPECT_EQ(base.GetCount(), 0);

    FbxIOReaderObjectTypeCounts counts;
    EXPECT_TRUE(counts.Add("Model", 3));
    EXPECT_TRUE(counts.Add("Geometry", 2));
    std::string name = "untouched";
    int count = -7;
    EXPECT_FALSE(counts.GetAt(-1, name, count));
    EXPECT_FALSE(counts.GetAt(2, name, count));
    EXPECT_EQ(name, "untouched");
    EXPECT_EQ(count, -7);
    ASSERT_TRUE(counts.GetAt(1, name, count));
    EXPECT_EQ(name, "Geometry");
    EXPECT_EQ(count, 2);

    // The base refuses single appends but takes over a whole list.
    base.Assign(counts);
    EXPECT_EQ(base.GetCount(), 2);
    // Assigning a list to itself must not empty it before copying.
    base.Assign(base);
    EXPECT_EQ(base.GetCount(), 2);
    base.Clear();
    EXPECT_EQ(base.GetCount(), 0);
}
