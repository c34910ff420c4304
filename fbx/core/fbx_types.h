#pragma once
// The value shapes of the property model and their 23 type codes.
// Integers are little-endian in memory; FbxDouble2..FbxDouble4x4 are plain
// arrays of doubles without padding, so a value can be copied byte for byte.
#include <cstdint>
#include <string>

namespace fbx {

class FbxObject;

using FbxChar = std::int8_t;
using FbxUChar = std::uint8_t;
using FbxShort = std::int16_t;
using FbxUShort = std::uint16_t;
using FbxUInt = std::uint32_t;
using FbxLongLong = std::int64_t;
using FbxULongLong = std::uint64_t;
using FbxBool = bool;
using FbxInt = std::int32_t;
using FbxFloat = float;
using FbxDouble = double;
using FbxString = std::string;
using FbxEnum = FbxInt;
// A property of the reference code holds no value, only connections.
using FbxReference = FbxObject*;

// Codes 10 and 17 share one shape; only data types and readers tell them apart.
enum EFbxType : int {
    eFbxUndefined = 0,
    eFbxChar = 1,
    eFbxUChar = 2,
    eFbxShort = 3,
    eFbxUShort = 4,
    eFbxUInt = 5,
    eFbxLongLong = 6,
    eFbxULongLong = 7,
    eFbxHalfFloat = 8,
    eFbxBool = 9,
    eFbxInt = 10,
    eFbxFloat = 11,
    eFbxDouble = 12,
    eFbxDouble2 = 13,
    eFbxDouble3 = 14,
    eFbxDouble4 = 15,
    eFbxDouble4x4 = 16,
    eFbxEnum = 17,
    eFbxString = 18,
    eFbxTime = 19,
    eFbxReference = 20,
    eFbxBlob = 21,
    eFbxDistance = 22,
    eFbxDateTime = 23,
    eFbxTypeCount = 24
};

// N doubles; the fresh value is all zeros.
template <int N> struct FbxDoubleN {
    double mData[N] = {};

    double& operator[](int i) { return mData[i]; }
    const double& operator[](int i) const { return mData[i]; }
    double* Buffer() { return mData; }
    const double* Buffer() const { return mData; }
    // Component-wise ==: a NaN differs from everything, +0 equals -0.
    bool operator==(const FbxDoubleN& o) const {
        for (int i = 0; i < N; ++i)
            if (!(mData[i] == o.mData[i]))
                return false;
        return true;
    }
    bool operator!=(const FbxDoubleN& o) const { return !(*this == o); }
};

struct FbxDouble2 : FbxDoubleN<2> {
    FbxDouble2() = default;
    FbxDouble2(double x, double y) : FbxDoubleN<2>{{x, y}} {}
};

struct FbxDouble3 : FbxDoubleN<3> {
    FbxDouble3() = default;
    FbxDouble3(double x, double y, double z) : FbxDoubleN<3>{{x, y, z}} {}
};

struct FbxDouble4 : FbxDoubleN<4> {
    FbxDouble4() = default;
    FbxDouble4(double x, double y, double z, double w) : FbxDoubleN<4>{{x, y, z, w}} {}
};

// Four rows of four doubles; the fresh value is all zeros, not the identity.
struct FbxDouble4x4 {
    FbxDouble4 mData[4];

    FbxDouble4& operator[](int row) { return mData[row]; }
    const FbxDouble4& operator[](int row) const { return mData[row]; }
    bool operator==(const FbxDouble4x4& o) const {
        return mData[0] == o.mData[0] && mData[1] == o.mData[1] && mData[2] == o.mData[2] &&
               mData[3] == o.mData[3];
    }
    bool operator!=(const FbxDouble4x4& o) const { return !(*this == o); }
};

static_assert(sizeof(FbxDouble2) == 16 && sizeof(FbxDouble3) == 24 && sizeof(FbxDouble4) == 32 &&
                  sizeof(FbxDouble4x4) == 128,
              "value shapes must be packed arrays of doubles");

} // namespace fbx
