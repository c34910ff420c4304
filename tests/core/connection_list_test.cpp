/*
 * Tests the list that holds a connection point's entries, an array with a movable gap of free room
 * inside. The tests compare it with a plain vector under random edits, search it with the gap at
 * chosen places, and follow its capacity. Positions passed in and read back count entries only, so
 * the gap must not show in indexing or in either search.
 */
#include "fbx/core/connection_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

using namespace fbx;

namespace {

// Peers are never followed: small integers stand for them.
FbxConnectionPoint* Peer(intptr_t tag) { return reinterpret_cast<FbxConnectionPoint*>(tag); }

// The type is derived from the tag, 7 giving 70, so a test can tell whether an entry's two fields
// stayed together through the edits.
FbxConnectionEntry Entry(intptr_t tag) { return {Peer(tag), static_cast<uint32_t>(tag * 10)}; }

std::vector<intptr_t> Tags(const FbxConnectionList& list) {
    std::vector<intptr_t> tags;
    for (int i = 0; i < list.Size(); ++i)
        tags.push_back(reinterpret_cast<intptr_t>(list[i].peer));
    return tags;
}

} // namespace

// Edits anywhere, in any order, read back like the same edits on a plain
// array: the gap never shows.
TEST(ConnectionList, EditsReadBackLikeAnArray) {
    FbxConnectionList list;
    std::vector<intptr_t> model;
    // The fixed seed repeats the same edits in each run, so a failing step number can be
    // reproduced.
    std::mt19937 random(26);
    intptr_t next = 1;
    for (int step = 0; step < 4000; ++step) {
        const int size = static_cast<int>(model.size());
        // Of the eight values, 0 to 3 insert, with 0 appending, 4 to 6 erase and 7 moves. An empty
        // list always inserts, which also keeps the later modulo by size from dividing by zero.
        const unsigned choice = random() % 8;
        if (choice < 4 || size == 0) {
            const int at = choice == 0 ? size : static_cast<int>(random() % (size + 1));
            list.Insert(at, Entry(next));
            model.insert(model.begin() + at, next++);
        } else if (choice < 7) {
            const int at = static_cast<int>(random() % size);
            list.Erase(at);
            model.erase(model.begin() + at);
        } else {
            const int from = static_cast<int>(random() % size);
            const int before = static_cast<int>(random() % (size + 1));
            // The target is counted before the entry is taken out. Moving from 1 to before 4 puts
            // it at index 3 of the model, because the erase shifts the later entries down by one.
            list.Move(from, before);
            const intptr_t moved = model[static_cast<size_t>(from)];
            model.erase(model.begin() + from);
            model.insert(model.begin() + (before > from ? before - 1 : before), moved);
        }
        ASSERT_EQ(Tags(list), model) << "step " << step;
        if (!model.empty()) {
            const intptr_t probe = model[random() % model.size()];
            const int expected =
                static_cast<int>(std::find(model.begin(), model.end(), probe) - model.begin());
            // Tags are used once, so both searches must give the same single position.
            ASSERT_EQ(list.Find(Peer(probe)), expected);
            ASSERT_EQ(list.FindSingle(Peer(probe)), expected);
            ASSERT_EQ(list[expected].type, static_cast<uint32_t>(probe * 10));
        }
    }
}

// Wherever the latest edit left the gap, every entry is found and an absent
// peer is not.
TEST(ConnectionList, FindsAroundTheGap) {
    struct Case {
        int erased; // position of the edit that placed the gap; -1: none
    };
    // With 30 entries these erase nothing, the first, two inner ones and the last, which leaves
    // the gap at either end or between entries.
    const Case cases[] = {{-1}, {0}, {7}, {15}, {29}};
    for (const Case& c : cases) {
        FbxConnectionList list;
        for (intptr_t tag = 1; tag <= 30; ++tag)
            list.Append(Entry(tag));
        if (c.erased >= 0)
            list.Erase(c.erased);
        const std::vector<intptr_t> tags = Tags(list);
        for (size_t i = 0; i < tags.size(); ++i) {
            EXPECT_EQ(list.FindSingle(Peer(tags[i])), static_cast<int>(i)) << c.erased;
            EXPECT_EQ(list.Find(Peer(tags[i])), static_cast<int>(i)) << c.erased;
        }
        EXPECT_EQ(list.FindSingle(Peer(99)), -1);
        EXPECT_EQ(list.Find(Peer(99)), -1);
    }
    FbxConnectionList empty;
    EXPECT_EQ(empty.FindSingle(Peer(1)), -1);
    EXPECT_EQ(empty.Find(Peer(1)), -1);
}

TEST(ConnectionList, CapacityDoublesFromOneAndNeverShrinks) {
    FbxConnectionList list;
    EXPECT_EQ(list.Capacity(), 0);
    std::vector<int> capacities;
    for (intptr_t tag = 1; tag <= 9; ++tag) {
        // Inserting at the front shows that growth does not depend on appending.
        list.Insert(0, Entry(tag));
        capacities.push_back(list.Capacity());
    }
    // Capacity grows only when the list is full: the fifth entry takes 4 to 8 and the ninth takes
    // 8 to 16.
    EXPECT_EQ(capacities, (std::vector<int>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
    while (!list.Empty())
        list.Erase(list.Size() / 2);
    list.Clear();
    EXPECT_EQ(list.Capacity(), 16);
    // The emptied list still has room for 16, so reserving one more must not allocate further.
    list.ReserveOneMore();
    EXPECT_EQ(list.Capacity(), 16);
}
