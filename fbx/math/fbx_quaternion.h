#pragma once
// A quaternion of four doubles x, y, z, w; the default (0, 0, 0, 1) is no
// rotation.
namespace fbx {

class FbxQuaternion {
public:
    constexpr FbxQuaternion() = default;
    constexpr FbxQuaternion(double x, double y, double z, double w) : mData{x, y, z, w} {}

    void Set(double x, double y, double z, double w) {
        mData[0] = x;
        mData[1] = y;
        mData[2] = z;
        mData[3] = w;
    }
    double& operator[](int index) { return mData[index]; }
    const double& operator[](int index) const { return mData[index]; }

    // The Hamilton product this · other.
    FbxQuaternion operator*(const FbxQuaternion& other) const;
    // Negates x, y and z.
    void Conjugate();
    // Divides all four by the four-component length; a zero quaternion
    // becomes the identity (0, 0, 0, 1).
    void Normalize();

    double mData[4] = {0.0, 0.0, 0.0, 1.0};
};

} // namespace fbx
