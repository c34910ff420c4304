#pragma once
// Two doubles, x and y; the default is (0, 0). Inequality is exact: a NaN
// component always differs.
namespace fbx {

class FbxVector2 {
public:
    constexpr FbxVector2() = default;
    constexpr FbxVector2(double x, double y) : mData{x, y} {}

    void Set(double x, double y) {
        mData[0] = x;
        mData[1] = y;
    }
    double& operator[](int index) { return mData[index]; }
    const double& operator[](int index) const { return mData[index]; }
    bool operator!=(const FbxVector2& other) const {
        return mData[0] != other.mData[0] || mData[1] != other.mData[1];
    }
    double* Buffer() { return mData; }
    const double* Buffer() const { return mData; }

    double mData[2] = {0.0, 0.0};
};

} // namespace fbx
