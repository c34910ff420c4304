/*
 * Defines the built-in value types as constant descriptors and keeps pointers to them in one table
 * sorted by name. The value operations choose their path by the descriptor's family: time is
 * handled as a 64-bit tick count, the other families as one or more doubles. Lookup, insertion and
 * indexed access all share that table, which is built on first use and has no locking, so
 * additions must not overlap with other uses. Some questions are answered by the descriptor's
 * address rather than its name or family, so each built-in type must remain a single object.
 */
#include "fbx/animation/kfcurve_node_type.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fbx/core/fbx_time.h"
#include "fbx/core/number_text.h"

namespace fbx {

namespace {

using T = KFCurveNodeType;

// The built-in descriptors, constant objects so that their handles are valid
// before any code runs.
const T sNumber("Number", T::eNumber);
// GetScalarType tests for this very object. Another descriptor of the time family would get
// "Number" as its scalar type.
const T sTime("Time", T::eTime);
const T sVector("Vector", T::eVector);
const T sVector4("Vector4", T::eVector4);
const T sMatrix("Matrix", T::eMatrix);
// This and the other types built on sNumber store, parse and format exactly like it; they differ
// in name and address only.
const T sReal("Real", T::eNumber, &sNumber);
const T sInteger("Integer", T::eNumber, &sNumber);
const T sFloat("Float", T::eNumber, &sNumber);
const T sAction("Action", T::eNumber, &sNumber);
const T sIntensity("Intensity", T::eNumber, &sNumber);
const T sConeAngle("Cone angle", T::eNumber, &sNumber);
const T sFog("Fog", T::eNumber, &sNumber);
const T sShape("Shape", T::eNumber, &sNumber);
const T sFieldOfView("FieldOfView", T::eNumber, &sNumber);
const T sFieldOfViewX("FieldOfViewX", T::eNumber, &sNumber);
const T sFieldOfViewY("FieldOfViewY", T::eNumber, &sNumber);
const T sOpticalCenterX("OpticalCenterX", T::eNumber, &sNumber);
const T sOpticalCenterY("OpticalCenterY", T::eNumber, &sNumber);
const T sRoll("Roll", T::eNumber, &sNumber);
const T sCameraIndex("Camera Index", T::eNumber, &sNumber);
const T sTimeWarp("TimeWarp", T::eNumber, &sNumber);
const T sVisibility("Visibility", T::eNumber, &sNumber);
const T sBool("Bool", T::eNumber, &sNumber);
const T sEnum("Enum", T::eNumber, &sNumber);
// GetComponentType answers "Vector" here, not "Number". The type of a single double comes from
// GetScalarType.
const T sColor("Color", T::eColor, &sVector);
const T sColorAndAlpha("ColorAndAlpha", T::eColorAndAlpha, &sVector4);
// Holds three doubles although only two have names, so asking for the name of component 2 gives
// "?".
const T sTranslationUV("Translation UV", T::eTranslationUV, &sVector);
const T sScalingUV("Scaling UV", T::eScalingUV, &sVector);
const T sHSB("HSB", T::eHSB, &sVector);
const T sTranslation("Translation", T::eVector, &sVector);
const T sScaling("Scaling", T::eVector, &sVector);
const T sRotation("Rotation", T::eVector, &sVector);
const T sLclTranslation("Lcl Translation", T::eVector, &sVector);
const T sLclScaling("Lcl Scaling", T::eVector, &sVector);
const T sLclRotation("Lcl Rotation", T::eVector, &sVector);
// The matrix types take sixteen doubles, 128 bytes, even where the name speaks of a translation or
// scaling alone.
const T sMatrixTranslation("Matrix Translation", T::eMatrix, &sMatrix);
const T sMatrixScaling("Matrix Scaling", T::eMatrix, &sMatrix);
const T sMatrixRotation("Matrix Rotation", T::eMatrix, &sMatrix);
const T sMatrixTransformation("Matrix Transformation", T::eMatrix, &sMatrix);
const T sOrientation("Orientation", T::eVector, &sVector);
const T sLookAt("Look at", T::eVector, &sVector);
const T sQuaternion("Quaternion", T::eVector4, &sVector4);
const T sLclQuaternion("Lcl Quaternion", T::eVector4, &sVector4);
const T sOcclusion("Occlusion", T::eNumber, &sNumber);
const T sWeight("Weight", T::eNumber, &sNumber);
// A single number, unlike "Translation": its text is "0.50", not a braced list.
const T sIKReachTranslation("IK Reach Translation", T::eNumber, &sNumber);
const T sIKReachRotation("IK Reach Rotation", T::eNumber, &sNumber);

// Registration order.
const T* const kBuiltIns[] = {
    &sNumber,
    &sTime,
    &sVector,
    &sVector4,
    &sMatrix,
    &sReal,
    &sInteger,
    &sFloat,
    &sAction,
    &sIntensity,
    &sConeAngle,
    &sFog,
    &sShape,
    &sFieldOfView,
    &sFieldOfViewX,
    &sFieldOfViewY,
    &sOpticalCenterX,
    &sOpticalCenterY,
    &sRoll,
    &sCameraIndex,
    &sTimeWarp,
    &sVisibility,
    &sBool,
    &sEnum,
    &sColor,
    &sColorAndAlpha,
    &sTranslationUV,
    &sScalingUV,
    &sHSB,
    &sTranslation,
    &sScaling,
    &sRotation,
    &sLclTranslation,
    &sLclScaling,
    &sLclRotation,
    &sMatrixTranslation,
    &sMatrixScaling,
    &sMatrixRotation,
    &sMatrixTransformation,
    &sOrientation,
    &sLookAt,
    &sQuaternion,
    &sLclQuaternion,
    &sOcclusion,
    &sWeight,
    &sIKReachTranslation,
    &sIKReachRotation,
};

// strcmp order, so capitals come before small letters: "IK Reach Rotation" stands before
// "Integer". Find searches with the same order, and the two must stay in step.
bool NameLess(const T* a, const T* b) { return std::strcmp(a->GetName(), b->GetName()) < 0; }

// Built on first use, which the initialiser below makes the library's load.
std::vector<const T*>& Table() {
    // As a function-local static it is ready even when the initialiser of another source file asks
    // for a type before this file's own initialisers have run.
    static std::vector<const T*> table = [] {
        std::vector<const T*> sorted;
        // Inserting at the upper bound keeps the table sorted at every step and leaves equal names
        // in the order they were entered.
        for (const T* type : kBuiltIns)
            sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), type, NameLess), type);
        return sorted;
    }();
    return table;
}

// The variable exists only for its initialiser, which calls Table() and so builds the table during
// static initialisation.
[[maybe_unused]] const bool sRegisteredAtLoad = (Table(), true);

// The longest "%.2f" text of a double: sign, 309 integer digits, point, two decimals.
constexpr size_t kNumberTextSize = 320;

// Gives "2.50" for 2.5, with a point as decimal sign whatever the locale, because to_chars ignores
// it.
std::string FixedTwo(double value) {
    char buffer[kNumberTextSize];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    // to_chars writes no terminating zero, so the text ends at result.ptr.
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

// Text that does not fit is cut and still counts as success: "{1.00,2.00,3.00}" with a capacity of
// 5 becomes "{1.0". Only a null buffer or a capacity of 0 fails.
bool CopyOut(const std::string& formatted, char* text, size_t capacity) {
    if (!text || capacity == 0)
        return false;
    const size_t length = std::min(formatted.size(), capacity - 1);
    std::memcpy(text, formatted.data(), length);
    text[length] = '\0';
    return true;
}

// Reads exactly count numbers. For "{1,2}" with a count of 3 it stores 1 and 2, then fails because
// a comma must follow the 2. Anything after the closing brace is ignored.
bool ParseBraced(const char* text, double* values, uint32_t count) {
    if (!text || *text != '{')
        return false;
    const char* p = text + 1;
    for (uint32_t i = 0; i < count; ++i) {
        const char* end = p;
        double value = 0.0;
        // A parse that consumed no characters is refused as well, so an empty place as in "{1,,3}"
        // is not taken for a number.
        if (!ParseDouble(p, value, &end) || end == p)
            return false;
        values[i] = value;
        // The separator must follow the number directly; a blank before the comma or brace makes
        // the text unreadable.
        if (*end != (i + 1 == count ? '}' : ','))
            return false;
        p = end + 1;
    }
    return true;
}

// The output has the form ParseBraced accepts, but two decimals limit what survives the round
// trip: 1.239 comes back as 1.24.
std::string FormatBraced(const double* values, uint32_t count) {
    std::string out = "{";
    for (uint32_t i = 0; i < count; ++i) {
        if (i > 0)
            out += ',';
        out += FixedTwo(values[i]);
    }
    out += '}';
    return out;
}

} // namespace

bool KFCurveNodeType::ResetValue(void* value) const {
    if (family_ == eBase || !value)
        return false;
    // All bytes zero is 0.0 for each double and 0 for the ticks, so one call serves every family.
    std::memset(value, 0, size_);
    return true;
}

bool KFCurveNodeType::ParseValue(const char* text, void* value) const {
    if (family_ == eBase || !text || !value)
        return false;
    if (family_ == eTime) {
        FbxLongLong ticks;
        // The time starts from the ticks already stored, so value must hold a valid tick count
        // before the call. Copying the bytes avoids any demand on its alignment.
        std::memcpy(&ticks, value, sizeof ticks);
        FbxTime time(ticks);
        time.SetTimeString(text);
        ticks = time.Get();
        std::memcpy(value, &ticks, sizeof ticks);
        return true;
    }
    // From here the value is used in place as doubles, so it must be aligned for them and have
    // room for componentCount_ of them.
    double* doubles = static_cast<double*>(value);
    if (family_ == eNumber) {
        // The parse result is not checked, so true does not tell the caller that the text held a
        // number.
        double number = 0.0;
        ParseDouble(text, number);
        *doubles = number;
        return true;
    }
    return ParseBraced(text, doubles, componentCount_);
}

// The two paths check the buffer in different places: the time path here, since it writes straight
// into text, and the others in CopyOut after formatting.
bool KFCurveNodeType::FormatValue(char* text, size_t capacity, const void* value) const {
    if (family_ == eBase || !value)
        return false;
    if (family_ == eTime) {
        if (!text || capacity == 0)
            return false;
        FbxLongLong ticks;
        std::memcpy(&ticks, value, sizeof ticks);
        FbxTime(ticks).GetTimeString(text, capacity, 5);
        return true;
    }
    const double* doubles = static_cast<const double*>(value);
    if (family_ == eNumber)
        return CopyOut(FixedTwo(*doubles), text, capacity);
    return CopyOut(FormatBraced(doubles, componentCount_), text, capacity);
}

// Null and "?" mean different things. Numbers, matrices and the base family have no component
// names at all and give null, while a named family gives "?" for a negative index or one past its
// names.
const char* KFCurveNodeType::GetComponentName(int index) const {
    static const char* const kVector[] = {"x", "y", "z"};
    static const char* const kColor[] = {"r", "g", "b"};
    static const char* const kUV[] = {"U", "V"};
    static const char* const kHSB[] = {"H", "S", "B"};
    static const char* const kVector4[] = {"x", "y", "z", "w"};
    static const char* const kColorAndAlpha[] = {"r", "g", "b", "a"};
    const char* const* names = nullptr;
    int count = 0;
    switch (family_) {
    case eTime:
        // Time has no components, yet it answers "?" for any index instead of null.
        return "?";
    case eVector:
        names = kVector, count = 3;
        break;
    case eColor:
        names = kColor, count = 3;
        break;
    case eTranslationUV:
    case eScalingUV:
        names = kUV, count = 2;
        break;
    case eHSB:
        names = kHSB, count = 3;
        break;
    case eVector4:
        names = kVector4, count = 4;
        break;
    case eColorAndAlpha:
        names = kColorAndAlpha, count = 4;
        break;
    default:
        return nullptr;
    }
    return index >= 0 && index < count ? names[index] : "?";
}

// Compares addresses, so a descriptor entered later through Add is not discrete, even if it is
// named "Bool".
bool KFCurveNodeType::IsDiscrete() const {
    return this == &sBool || this == &sAction || this == &sInteger || this == &sEnum ||
           this == &sCameraIndex || this == &sVisibility;
}

const KFCurveNodeType* KFCurveNodeType::GetScalarType() const { return this == &sTime ? &sTime : &sNumber; }

bool KFCurveNodeType::IsEqual(const void* a, const void* b, double tolerance) const {
    // Two null values are equal; a null and a real value are not.
    if (!a || !b)
        return a == b;
    // The tolerance plays no part here: times one tick apart differ. Base types have size 0, so
    // any two of their non-null values compare equal.
    if (family_ == eTime || componentCount_ == 0)
        return std::memcmp(a, b, size_) == 0;
    const double* x = static_cast<const double*>(a);
    const double* y = static_cast<const double*>(b);
    // The limit itself still counts as equal: 1.0 and 1.5 match at a tolerance of 0.5. The negated
    // test makes a NaN unequal to everything, itself included, and so also two equal infinities,
    // whose difference is NaN.
    for (uint32_t i = 0; i < componentCount_; ++i)
        if (!(std::fabs(x[i] - y[i]) <= tolerance))
            return false;
    return true;
}

// ---- Registry ----

const KFCurveNodeType* KFCurveNodeTypeRegistry::Find(const char* name) {
    if (!name)
        return nullptr;
    // Answered before the table is searched, so a descriptor registered as "Trigger" can be
    // reached through GetAt but not through Find.
    if (std::strcmp(name, "Trigger") == 0)
        return &sAction;
    const std::vector<const T*>& table = Table();
    // The search gives the first entry not below the name, hence the exact comparison afterwards.
    // Among descriptors of one name, the earliest registered is found.
    auto at = std::lower_bound(table.begin(), table.end(), name, [](const T* type, const char* key) {
        return std::strcmp(type->GetName(), key) < 0;
    });
    return at != table.end() && std::strcmp((*at)->GetName(), name) == 0 ? *at : nullptr;
}

// The table keeps the pointer and makes no copy, so the descriptor and its name must live as long
// as the table is used. A null descriptor or name is not entered.
const KFCurveNodeType* KFCurveNodeTypeRegistry::Add(const KFCurveNodeType* type) {
    if (!type || !type->GetName())
        return nullptr;
    // Looked up before the insertion; afterwards a new name would find the descriptor just added
    // instead of null.
    const KFCurveNodeType* existing = Find(type->GetName());
    std::vector<const T*>& table = Table();
    // Going in after its equals, a second descriptor of a name never replaces the first for Find.
    // Entries behind it move up by one, so indices passed to GetAt are not stable across an Add.
    table.insert(std::upper_bound(table.begin(), table.end(), type, NameLess), type);
    return existing;
}

int KFCurveNodeTypeRegistry::GetCount() { return static_cast<int>(Table().size()); }

// Indices follow the sorted names, not the registration order of kBuiltIns.
const KFCurveNodeType* KFCurveNodeTypeRegistry::GetAt(int index) {
    const std::vector<const T*>& table = Table();
    return index >= 0 && index < static_cast<int>(table.size()) ? table[static_cast<size_t>(index)] : nullptr;
}

// ---- Handles ----

const KFCurveNodeType* const KFCurveNodeTypes::Number = &sNumber;
// The handles hold the same addresses as the table entries, so a built-in type obtained from Find
// can be compared with a handle by pointer.
const KFCurveNodeType* const KFCurveNodeTypes::Time = &sTime;
const KFCurveNodeType* const KFCurveNodeTypes::Vector = &sVector;
const KFCurveNodeType* const KFCurveNodeTypes::Vector4 = &sVector4;
const KFCurveNodeType* const KFCurveNodeTypes::Matrix = &sMatrix;
const KFCurveNodeType* const KFCurveNodeTypes::Real = &sReal;
const KFCurveNodeType* const KFCurveNodeTypes::Integer = &sInteger;
const KFCurveNodeType* const KFCurveNodeTypes::Float = &sFloat;
// Also what Find returns for "Trigger".
const KFCurveNodeType* const KFCurveNodeTypes::Action = &sAction;
const KFCurveNodeType* const KFCurveNodeTypes::Intensity = &sIntensity;
const KFCurveNodeType* const KFCurveNodeTypes::ConeAngle = &sConeAngle;
const KFCurveNodeType* const KFCurveNodeTypes::Fog = &sFog;
const KFCurveNodeType* const KFCurveNodeTypes::Shape = &sShape;
const KFCurveNodeType* const KFCurveNodeTypes::FieldOfView = &sFieldOfView;
const KFCurveNodeType* const KFCurveNodeTypes::FieldOfViewX = &sFieldOfViewX;
const KFCurveNodeType* const KFCurveNodeTypes::FieldOfViewY = &sFieldOfViewY;
const KFCurveNodeType* const KFCurveNodeTypes::OpticalCenterX = &sOpticalCenterX;
const KFCurveNodeType* const KFCurveNodeTypes::OpticalCenterY = &sOpticalCenterY;
const KFCurveNodeType* const KFCurveNodeTypes::Roll = &sRoll;
const KFCurveNodeType* const KFCurveNodeTypes::CameraIndex = &sCameraIndex;
const KFCurveNodeType* const KFCurveNodeTypes::TimeWarp = &sTimeWarp;
const KFCurveNodeType* const KFCurveNodeTypes::Visibility = &sVisibility;
const KFCurveNodeType* const KFCurveNodeTypes::Bool = &sBool;
const KFCurveNodeType* const KFCurveNodeTypes::Enum = &sEnum;
const KFCurveNodeType* const KFCurveNodeTypes::Color = &sColor;
const KFCurveNodeType* const KFCurveNodeTypes::ColorAndAlpha = &sColorAndAlpha;
const KFCurveNodeType* const KFCurveNodeTypes::TranslationUV = &sTranslationUV;
const KFCurveNodeType* const KFCurveNodeTypes::ScalingUV = &sScalingUV;
const KFCurveNodeType* const KFCurveNodeTypes::HSB = &sHSB;
const KFCurveNodeType* const KFCurveNodeTypes::Translation = &sTranslation;
const KFCurveNodeType* const KFCurveNodeTypes::Scaling = &sScaling;
const KFCurveNodeType* const KFCurveNodeTypes::Rotation = &sRotation;
// The channel reader compares node types with this handle and the next two to recognise local
// translation, scaling and rotation.
const KFCurveNodeType* const KFCurveNodeTypes::LclTranslation = &sLclTranslation;
const KFCurveNodeType* const KFCurveNodeTypes::LclScaling = &sLclScaling;
const KFCurveNodeType* const KFCurveNodeTypes::LclRotation = &sLclRotation;
const KFCurveNodeType* const KFCurveNodeTypes::MatrixTranslation = &sMatrixTranslation;
const KFCurveNodeType* const KFCurveNodeTypes::MatrixScaling = &sMatrixScaling;
const KFCurveNodeType* const KFCurveNodeTypes::MatrixRotation = &sMatrixRotation;
const KFCurveNodeType* const KFCurveNodeTypes::MatrixTransformation = &sMatrixTransformation;
const KFCurveNodeType* const KFCurveNodeTypes::Orientation = &sOrientation;
const KFCurveNodeType* const KFCurveNodeTypes::LookAt = &sLookAt;
const KFCurveNodeType* const KFCurveNodeTypes::Quaternion = &sQuaternion;
const KFCurveNodeType* const KFCurveNodeTypes::LclQuaternion = &sLclQuaternion;
const KFCurveNodeType* const KFCurveNodeTypes::Occlusion = &sOcclusion;
const KFCurveNodeType* const KFCurveNodeTypes::Weight = &sWeight;
const KFCurveNodeType* const KFCurveNodeTypes::IKReachTranslation = &sIKReachTranslation;
const KFCurveNodeType* const KFCurveNodeTypes::IKReachRotation = &sIKReachRotation;

} // namespace fbx
