#pragma once
// Value types of legacy curve node channels: how many double components a
// channel's value has, how many bytes it occupies, which type its components
// are and how it reads and writes as text. There is one descriptor per type
// name; the built-in ones are constant objects, entered into the registry
// when the library loads, and the registry is only read afterwards.
//
// A value is `GetSize()` bytes: doubles for every family but time, whose
// value is one 64-bit tick count.
#include <cstddef>
#include <cstdint>

namespace fbx {

class KFCurveNodeType {
public:
    // The family decides the size, the component count and the operations.
    enum EFamily : uint8_t {
        eBase,          // no value operations, size and count 0
        eTime,          // 8 bytes of ticks, no components
        eNumber,        // one double
        eVector,        // three doubles, components "x", "y", "z"
        eColor,         // three doubles, "r", "g", "b"
        eTranslationUV, // three doubles, "U", "V"
        eScalingUV,     // three doubles, "U", "V"
        eHSB,           // three doubles, "H", "S", "B"
        eVector4,       // four doubles, "x", "y", "z", "w"
        eColorAndAlpha, // four doubles, "r", "g", "b", "a"
        eMatrix         // sixteen doubles
    };

    // A type whose components are of componentType, or of itself when that is null.
    constexpr KFCurveNodeType(const char* name, EFamily family,
                              const KFCurveNodeType* componentType = nullptr)
        : family_(family), size_(SizeOf(family)), componentCount_(CountOf(family)), name_(name),
          componentType_(componentType ? componentType : this) {}
    KFCurveNodeType(const KFCurveNodeType&) = delete;
    KFCurveNodeType& operator=(const KFCurveNodeType&) = delete;

    const char* GetName() const { return name_; }
    EFamily GetFamily() const { return family_; }
    uint32_t GetSize() const { return size_; }
    uint32_t GetComponentCount() const { return componentCount_; }
    const KFCurveNodeType* GetComponentType() const { return componentType_; }

    // Zeroes a value; false for the base family.
    bool ResetValue(void* value) const;
    // Reads a value: a number as the C library's atof reads it (always
    // true), a vector as "{a,b,c}" with as many numbers as the family has
    // components, a time as a time-code text. False for the base family or
    // text that does not read; components read before the failure stay stored.
    bool ParseValue(const char* text, void* value) const;
    // Writes a value with two decimals ("2.50", "{1.00,2.00,3.00}"), a time
    // as a time code. At most capacity - 1 characters and a terminating zero
    // are written; false for the base family or no room at all.
    bool FormatValue(char* text, size_t capacity, const void* value) const;
    // The component's name, "?" past the named ones; null for families without names.
    const char* GetComponentName(int index) const;

    // "Bool", "Action", "Integer", "Enum", "Camera Index" and "Visibility".
    bool IsDiscrete() const;
    // "Time" for the time type, "Number" for every other.
    const KFCurveNodeType* GetScalarType() const;
    // A byte comparison for time and for types without components, else
    // every component pair within the tolerance.
    bool IsEqual(const void* a, const void* b, double tolerance) const;

private:
    static constexpr uint32_t CountOf(EFamily family) {
        switch (family) {
        case eNumber:
            return 1;
        case eVector:
        case eColor:
        case eTranslationUV:
        case eScalingUV:
        case eHSB:
            return 3;
        case eVector4:
        case eColorAndAlpha:
            return 4;
        case eMatrix:
            return 16;
        default:
            return 0;
        }
    }
    static constexpr uint32_t SizeOf(EFamily family) {
        return family == eTime ? 8u : CountOf(family) * static_cast<uint32_t>(sizeof(double));
    }

    EFamily family_;
    uint32_t size_;
    uint32_t componentCount_;
    const char* name_;
    const KFCurveNodeType* componentType_;
};

// The table of value types, sorted by name in byte order.
class KFCurveNodeTypeRegistry {
public:
    // "Trigger" gives the "Action" type; any other name is looked up exactly.
    static const KFCurveNodeType* Find(const char* name);
    // Enters a descriptor and keeps the table sorted; a second descriptor of
    // a registered name stands after the first. The table grows as needed.
    // Answers the descriptor registered under that name before, or null.
    static const KFCurveNodeType* Add(const KFCurveNodeType* type);
    static int GetCount();
    static const KFCurveNodeType* GetAt(int index); // null out of range
};

// Handles of the built-in types, usable without a lookup.
struct KFCurveNodeTypes {
    static const KFCurveNodeType* const Number;
    static const KFCurveNodeType* const Time;
    static const KFCurveNodeType* const Vector;
    static const KFCurveNodeType* const Vector4;
    static const KFCurveNodeType* const Matrix;
    static const KFCurveNodeType* const Real;
    static const KFCurveNodeType* const Integer;
    static const KFCurveNodeType* const Float;
    static const KFCurveNodeType* const Action;
    static const KFCurveNodeType* const Intensity;
    static const KFCurveNodeType* const ConeAngle;
    static const KFCurveNodeType* const Fog;
    static const KFCurveNodeType* const Shape;
    static const KFCurveNodeType* const FieldOfView;
    static const KFCurveNodeType* const FieldOfViewX;
    static const KFCurveNodeType* const FieldOfViewY;
    static const KFCurveNodeType* const OpticalCenterX;
    static const KFCurveNodeType* const OpticalCenterY;
    static const KFCurveNodeType* const Roll;
    static const KFCurveNodeType* const CameraIndex;
    static const KFCurveNodeType* const TimeWarp;
    static const KFCurveNodeType* const Visibility;
    static const KFCurveNodeType* const Bool;
    static const KFCurveNodeType* const Enum;
    static const KFCurveNodeType* const Color;
    static const KFCurveNodeType* const ColorAndAlpha;
    static const KFCurveNodeType* const TranslationUV;
    static const KFCurveNodeType* const ScalingUV;
    static const KFCurveNodeType* const HSB;
    static const KFCurveNodeType* const Translation;
    static const KFCurveNodeType* const Scaling;
    static const KFCurveNodeType* const Rotation;
    static const KFCurveNodeType* const LclTranslation;
    static const KFCurveNodeType* const LclScaling;
    static const KFCurveNodeType* const LclRotation;
    static const KFCurveNodeType* const MatrixTranslation;
    static const KFCurveNodeType* const MatrixScaling;
    static const KFCurveNodeType* const MatrixRotation;
    static const KFCurveNodeType* const MatrixTransformation;
    static const KFCurveNodeType* const Orientation;
    static const KFCurveNodeType* const LookAt;
    static const KFCurveNodeType* const Quaternion;
    static const KFCurveNodeType* const LclQuaternion;
    static const KFCurveNodeType* const Occlusion;
    static const KFCurveNodeType* const Weight;
    static const KFCurveNodeType* const IKReachTranslation;
    static const KFCurveNodeType* const IKReachRotation;
};

} // namespace fbx
