#pragma once
// Which world axis points up, which to the front and which is the third
// ("coordinate") axis, each with a direction. The three axis indices (0 X,
// 1 Y, 2 Z) are always a permutation of 0, 1, 2. Two systems are equal only
// when all six fields are.
#include "fbx/math/fbx_matrix.h"

namespace fbx {

class FbxNode;
class FbxScene;

class FbxAxisSystem {
public:
    enum EUpVector { eXAxis = 1, eYAxis = 2, eZAxis = 3 };
    // The first or second of the two axes left after the up axis, in X, Y, Z order.
    enum EFrontVector { eParityEven = 1, eParityOdd = 2 };
    enum ECoordSystem { eRightHanded = 0, eLeftHanded = 1 };

    // Up is ±1, ±2, ±3 for X, Y, Z and front ±1 or ±2 for the parity, each
    // negative for the negative direction; handedness 0 right, 1 left.
    constexpr FbxAxisSystem(int up, int front, int handedness);
    constexpr FbxAxisSystem(EUpVector up, EFrontVector front, ECoordSystem coordSystem)
        : FbxAxisSystem(static_cast<int>(up), static_cast<int>(front), static_cast<int>(coordSystem)) {}
    // A copy of YUpRightHanded.
    constexpr FbxAxisSystem() : FbxAxisSystem(2, 2, 0) {}

    bool operator==(const FbxAxisSystem& other) const;
    bool operator!=(const FbxAxisSystem& other) const { return !(*this == other); }

    // Carries a point given in the source system into this one.
    FbxMatrix GetConversionMatrix(const FbxAxisSystem& source) const;
    // Zero except (0, CoordAxis), (1, UpAxis) and (2, FrontAxis), which hold
    // the signs, and (3, 3) = 1: (coord, up, front, 1) into X, Y, Z.
    FbxAMatrix GetAxisMatrix() const;

    int UpAxis = 1;
    int UpAxisSign = 1;
    int FrontAxis = 2;
    int FrontAxisSign = 1;
    int CoordAxis = 0;
    int CoordAxisSign = 1;

    // ---- Conversion of a whole scene to this system (axis_conversion.cpp) ----
    // Rewrites the transforms and translation animation of the nodes below
    // the root, the camera vectors and skin clusters of every node and the
    // global matrices of every pose, then states this system in the global
    // settings. Vertices are not touched. Nothing for a null scene or one
    // already in this system.
    void ConvertScene(FbxScene* scene) const;
    // The node part of ConvertScene below the root, from the source system.
    void ConvertChildren(FbxNode* root, const FbxAxisSystem& source) const;

    // Up +Y, front +Z, coordinate +X.
    static const FbxAxisSystem YUpRightHanded;
};

constexpr FbxAxisSystem::FbxAxisSystem(int up, int front, int handedness) {
    // Out-of-range arguments are taken as their nearest meaningful value so
    // that the fields always stay a permutation of the three axes.
    int upIndex = (up < 0 ? -up : up) - 1;
    upIndex = upIndex < 0 ? 0 : upIndex > 2 ? 2 : upIndex;
    UpAxis = upIndex;
    UpAxisSign = up < 0 ? -1 : 1;
    const int rest[2] = {upIndex == 0 ? 1 : 0, upIndex == 2 ? 1 : 2};
    const int frontIndex = (front < 0 ? -front : front) == 1 ? 0 : 1;
    FrontAxis = rest[frontIndex];
    FrontAxisSign = front < 0 ? -1 : 1;
    CoordAxis = rest[1 - frontIndex];
    const int distance = UpAxis - FrontAxis;
    const int a = (distance == 1 || distance == -1) ? -1 : 1;
    const int b = distance < 0 ? -1 : 1;
    const int c = handedness == 1 ? -1 : 1;
    CoordAxisSign = UpAxisSign * FrontAxisSign * a * b * c;
}

} // namespace fbx
