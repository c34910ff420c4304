/*
 * Checks a pair of pivot sets, source and destination, that hold a record of their values only
 * once something off the defaults has been written. A table of getter and setter pairs runs the
 * same checks on each vector field, while the scalars and the pivot state have tests of their own.
 * The last tests empty the sets with Reset and load a set into a transform record. Each test
 * builds its own sets, so no record made in one can hide a missing one in another.
 */
#include "fbx/scene/node_pivots.h"

#include <gtest/gtest.h>

using namespace fbx;

namespace {

constexpr FbxNodePivotSets::EPivotSet kSource = FbxNodePivotSets::eSourcePivot;
constexpr FbxNodePivotSets::EPivotSet kDestination = FbxNodePivotSets::eDestinationPivot;

// All four components, unlike FbxVector4's own comparison.
void ExpectVector(const FbxVector4& actual, const FbxVector4& expected, const char* what) {
    // Compared exactly, without a tolerance: the sets hand back what was stored and do no
    // arithmetic on it.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(actual[i], expected[i]) << what << " component " << i;
}

// One vector field of a set, read and written through the sets' own pair.
struct VectorField {
    const char* name;
    // A plain function pointer works here because the lambda in FIELD captures nothing. It returns
    // a copy, so the result stays valid after a later write to the sets.
    FbxVector4 (*get)(const FbxNodePivotSets&, FbxNodePivotSets::EPivotSet);
    void (FbxNodePivotSets::*set)(FbxNodePivotSets::EPivotSet, const FbxVector4&);
    FbxVector4 defaultValue;
};

// The name is pasted after Get and Set, so both methods must share it. The second argument fills
// x, y and z while the fourth component is fixed at 1: FIELD(GeometricScaling, 1) gives the
// default (1, 1, 1, 1), the other fields (0, 0, 0, 1).
#define FIELD(Name, w)                                                                                       \
    VectorField {                                                                                            \
#Name, [](const FbxNodePivotSets& s,                                                                 \
                  FbxNodePivotSets::EPivotSet                                                                \
                      set) { return FbxVector4(s.Get##Name(set)); }, &FbxNodePivotSets::Set##Name,           \
                                                                  FbxVector4(w, w, w, 1)                     \
    }

// The order must match FbxNodePivots::EVector. The vector test uses one index for both, so an
// entry out of place fails its check of which vector exists.
const VectorField kFields[] = {
    FIELD(RotationOffset, 0),       FIELD(RotationPivot, 0),     FIELD(PreRotation, 0),
    FIELD(PostRotation, 0),         FIELD(ScalingOffset, 0),     FIELD(ScalingPivot, 0),
    FIELD(GeometricTranslation, 0), FIELD(GeometricRotation, 0), FIELD(GeometricScaling, 1),
};

#undef FIELD

} // namespace

TEST(PivotSets, FreshSetsReadTheDefaultsWithoutRecords) {
    FbxNodePivotSets sets;
    for (FbxNodePivotSets::EPivotSet set : {kSource, kDestination}) {
        EXPECT_FALSE(sets.HasRecord(set));
        EXPECT_TRUE(sets.IsAtDefaults(set));
        EXPECT_EQ(sets.GetPivotState(set), 1);
        for (const VectorField& field : kFields)
            ExpectVector(field.get(sets, set), field.defaultValue, field.name);
        EXPECT_EQ(sets.GetRotationOrder(set), 0);
        EXPECT_FALSE(sets.GetRotationSpaceForLimitOnly(set));
        EXPECT_EQ(sets.GetQuaternionInterpolation(set), 0);
    }
    // Absent vectors are the shared constants: no copy, no allocation.
    EXPECT_EQ(&sets.GetRotationPivot(kSource), &sets.GetScalingPivot(kDestination));
}

TEST(PivotSets, VectorWritesMakeTheRecordOnlyForValuesOffTheDefaults) {
    // New sets for each field, since a record left by the previous field would make the HasRecord
    // checks meaningless.
    for (int f = 0; f < FbxNodePivots::eVectorCount; ++f) {
        const VectorField& field = kFields[f]; // in the record's field order
        FbxNodePivotSets sets;
        FbxVector4 atDefault = field.defaultValue;
        atDefault[3] = 5.0; // only x, y and z are compared
        (sets.*field.set)(kSource, atDefault);
        EXPECT_FALSE(sets.HasRecord(kSource)) << field.name;

        // Off the default for every field: x differs from the zeros, and y and z differ from the
        // ones of the geometric scaling.
        const FbxVector4 value(1, 0, 0, 1);
        (sets.*field.set)(kDestination, value);
        EXPECT_TRUE(sets.HasRecord(kDestination)) << field.name;
        EXPECT_FALSE(sets.IsAtDefaults(kDestination));
        EXPECT_FALSE(sets.HasRecord(kSource));
        ExpectVector(field.get(sets, kDestination), value, field.name);
        ExpectVector(field.get(sets, kSource), field.defaultValue, field.name);
        for (int v = 0; v < FbxNodePivots::eVectorCount; ++v) // each vector made on its own write
            EXPECT_EQ(sets.GetPivots(kDestination).Has(static_cast<FbxNodePivots::EVector>(v)), v == f);

        // Off the defaults, the default is a value like any other.
        (sets.*field.set)(kDestination, atDefault);
        // The fourth component, 5, shows that the write was stored. Had it been skipped as a
        // default, (1, 0, 0, 1) would still be read.
        ExpectVector(field.get(sets, kDestination), atDefault, field.name);
    }
}

TEST(PivotSets, ScalarWritesAndTheirShortcuts) {
    FbxNodePivotSets sets;
    // Zero is the default of both scalars, so neither write makes a record.
    sets.SetRotationOrder(kSource, 0);
    sets.SetQuaternionInterpolation(kSource, 0);
    EXPECT_FALSE(sets.HasRecord(kSource));

    sets.SetUseRotationSpaceForLimitOnly(kDestination, false); // leaves the defaults all the same
    EXPECT_TRUE(sets.HasRecord(kDestination));
    EXPECT_FALSE(sets.IsAtDefaults(kDestination));

    sets.SetRotationOrder(kSource, 5);
    sets.SetQuaternionInterpolation(kSource, 3);
    sets.SetUseRotationSpaceForLimitOnly(kSource, true);
    EXPECT_EQ(sets.GetRotationOrder(kSource), 5);
    EXPECT_EQ(sets.GetQuaternionInterpolation(kSource), 3);
    EXPECT_TRUE(sets.GetRotationSpaceForLimitOnly(kSource));
    sets.SetRotationOrder(kSource, 0); // off the defaults now: stored
    EXPECT_EQ(sets.GetRotationOrder(kSource), 0);
    // The destination has a record of its own since the limit-only write, yet none of the source's
    // values show up in it.
    EXPECT_EQ(sets.GetRotationOrder(kDestination), 0);
}

TEST(PivotSets, PivotStateSkipsOneAndReachesTheRecord) {
    FbxNodePivotSets sets;
    // The state is kept outside the record as well: it reads back as 0 while the set has no record
    // and still counts as at its defaults.
    sets.SetPivotState(kSource, 0);
    // Writing 1 is ignored, so the earlier 0 stays. Only Reset brings the state back to 1 in these
    // tests.
    sets.SetPivotState(kSource, 1);
    EXPECT_EQ(sets.GetPivotState(kSource), 0);
    EXPECT_TRUE(sets.IsAtDefaults(kSource));
    EXPECT_FALSE(sets.HasRecord(kSource));

    sets.SetRotationPivot(kSource, FbxVector4(1, 2, 3));
    EXPECT_EQ(sets.GetPivots(kSource).mPivotState, 0); // copied in when the record was made
    // Once a record exists, a new state has to reach it too, or the set and its record would
    // disagree.
    sets.SetPivotState(kSource, 4);
    EXPECT_EQ(sets.GetPivots(kSource).mPivotState, 4);
    EXPECT_EQ(sets.GetPivotState(kDestination), 1);
}

TEST(PivotSets, ResetEmptiesTheRecordsAndKeepsThem) {
    FbxNodePivotSets sets;
    sets.SetRotationOffset(kSource, FbxVector4(1, 1, 1));
    sets.SetGeometricScaling(kDestination, FbxVector4(2, 2, 2));
    sets.SetRotationOrder(kDestination, 3);
    sets.SetPivotState(kDestination, 0);
    // Kept to compare after Reset: the same address shows that the record was emptied in place, so
    // pointers to it stay usable.
    const FbxNodePivots* record = &sets.GetPivots(kDestination);

    sets.Reset();
    for (FbxNodePivotSets::EPivotSet set : {kSource, kDestination}) {
        // Having a record and being at the defaults are separate facts. After Reset both hold, so
        // HasRecord can't tell whether a set has values of its own.
        EXPECT_TRUE(sets.HasRecord(set));
        EXPECT_TRUE(sets.IsAtDefaults(set));
        EXPECT_EQ(sets.GetPivotState(set), 1);
        for (int v = 0; v < FbxNodePivots::eVectorCount; ++v)
            EXPECT_FALSE(sets.GetPivots(set).Has(static_cast<FbxNodePivots::EVector>(v)));
        EXPECT_EQ(sets.GetRotationOrder(set), 0);
        EXPECT_EQ(sets.GetPivots(set).mPivotState, 1);
    }
    EXPECT_EQ(&sets.GetPivots(kDestination), record);
    // At defaults again: a default write is skipped once more.
    sets.SetRotationOffset(kSource, FbxVector4(0, 0, 0, 1));
    EXPECT_FALSE(sets.GetPivots(kSource).Has(FbxNodePivots::eRotationOffset));
}

TEST(PivotSets, ApplyLoadsASetIntoATransformRecord) {
    FbxNodePivotSets sets;
    sets.SetRotationOffset(kDestination, FbxVector4(1, 2, 3));
    sets.SetRotationPivot(kDestination, FbxVector4(4, 5, 6));
    sets.SetPreRotation(kDestination, FbxVector4(90, 0, 0));
    sets.SetPostRotation(kDestination, FbxVector4(0, 0, 45));
    sets.SetScalingOffset(kDestination, FbxVector4(7, 8, 9));
    sets.SetScalingPivot(kDestination, FbxVector4(10, 11, 12));
    sets.SetGeometricTranslation(kDestination, FbxVector4(13, 14, 15)); // not part of the record loaded
    sets.SetRotationOrder(kDestination, 5);
    sets.SetUseRotationSpaceForLimitOnly(kDestination, true);

    FbxNodeTransformData transform;
    sets.ApplyPivotSetToTransform(kDestination, transform);
    // The order is not passed on as it stands: 5 in the set reads as 10 from the transform, while
    // 0 further down reads as 0.
    EXPECT_EQ(transform.GetRotationOrder().GetOrder(), 10);
    EXPECT_TRUE(transform.GetLimitOnlyFlag());
    ExpectVector(transform.GetRotationOffset(), FbxVector4(1, 2, 3), "rotation offset");
    ExpectVector(transform.GetRotationPivot(), FbxVector4(4, 5, 6), "rotation pivot");
    ExpectVector(transform.GetScalingOffset(), FbxVector4(7, 8, 9), "scaling offset");
    ExpectVector(transform.GetScalingPivot(), FbxVector4(10, 11, 12), "scaling pivot");
    // Both offsets and both pivots are off zero, which sets the four low bits. Loading a set at
    // its defaults clears them again.
    EXPECT_EQ(transform.GetPivotFlags(), 0x0F);
    EXPECT_EQ(transform.GetRotationSpaceFlags(),
              FbxNodeTransformData::kPreRotation | FbxNodeTransformData::kPostRotation);

    // The source set at its defaults puts everything back.
    sets.ApplyPivotSetToTransform(kSource, transform);
    // The transform is reused on purpose, so values left from the destination set would show.
    // Loading only reads, and a set without a record still has none afterwards.
    EXPECT_FALSE(sets.HasRecord(kSource));
    EXPECT_EQ(transform.GetRotationOrder().GetOrder(), 0);
    EXPECT_FALSE(transform.GetLimitOnlyFlag());
    ExpectVector(transform.GetRotationPivot(), FbxVector4(0, 0, 0, 1), "rotation pivot");
    EXPECT_EQ(transform.GetPivotFlags(), 0);
    EXPECT_EQ(transform.GetRotationSpaceFlags(), 0);
}
