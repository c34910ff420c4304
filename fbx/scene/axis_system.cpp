#include "fbx/scene/axis_system.h"

namespace fbx {

// Constant-initialised: usable by other static initialisers.
const FbxAxisSystem FbxAxisSystem::YUpRightHanded(2, 2, 0);

bool FbxAxisSystem::operator==(const FbxAxisSystem& other) const {
    return UpAxis == other.UpAxis && UpAxisSign == other.UpAxisSign && FrontAxis == other.FrontAxis &&
           FrontAxisSign == other.FrontAxisSign && CoordAxis == other.CoordAxis &&
           CoordAxisSign == other.CoordAxisSign;
}

FbxAMatrix FbxAxisSystem::GetAxisMatrix() const {
    FbxAMatrix m;
    // Fields set by hand outside 0..2 would index out of the rows; such a
    // system maps nothing.
    const bool valid =
        UpAxis >= 0 && UpAxis <= 2 && FrontAxis >= 0 && FrontAxis <= 2 && CoordAxis >= 0 && CoordAxis <= 2;
    m.SetRow(0, FbxVector4(0, 0, 0, 0));
    m.SetRow(1, FbxVector4(0, 0, 0, 0));
    m.SetRow(2, FbxVector4(0, 0, 0, 0));
    m.SetRow(3, FbxVector4(0, 0, 0, 1));
    if (valid) {
        m[0][CoordAxis] = CoordAxisSign;
        m[1][UpAxis] = UpAxisSign;
        m[2][FrontAxis] = FrontAxisSign;
    }
    return m;
}

FbxMatrix FbxAxisSystem::GetConversionMatrix(const FbxAxisSystem& source) const {
    return FbxMatrix(GetAxisMatrix() * source.GetAxisMatrix().Inverse());
}

} // namespace fbx
