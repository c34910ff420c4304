#pragma once
// The import and export options as one tree of properties under the root
// "IOSRoot", addressed by '|'-separated paths such as
// "Import|AdvOptGrp|Cache|CacheSize". Groups are "KString" properties without
// a value and with flag 0x10000; options carry typed values. Building the
// tree is the object's property construction: the manager's general import
// and export trees, then one group per registered reader and writer format.
#include <memory>
#include <string>
#include <vector>

#include "fbx/core/fbx_object.h"

namespace fbx {

class FbxIOSettings : public FbxObject {
    FBX_OBJECT_DECLARE(FbxIOSettings, FbxObject)

public:
    // Flag bits the settings operations set.
    enum EFlags : uint32_t {
        eNotSavable = 0x40,     // savable false
        eNotEnabled = 0x8000,   // enabled false
        eGroup = 0x10000,       // a group of options
        eNotVisible = 0x400000, // visible false
    };

    // The property at the path: "IOSRoot" alone is the root; a leading
    // "IOSRoot|" is skipped. Names compare exactly. Invalid when missing.
    FbxProperty GetProperty(const char* path) const;

    // Typed access; a getter answers the default and a setter does nothing
    // when the path names no property.
    bool GetBoolProp(const char* path, bool defaultValue) const;
    void SetBoolProp(const char* path, bool value);
    int GetIntProp(const char* path, int defaultValue) const;
    void SetIntProp(const char* path, int value);
    double GetDoubleProp(const char* path, double defaultValue) const;
    void SetDoubleProp(const char* path, double value);
    FbxTime GetTimeProp(const char* path, FbxTime defaultValue) const;
    void SetTimeProp(const char* path, FbxTime value);
    FbxString GetStringProp(const char* path, const FbxString& defaultValue) const;
    void SetStringProp(const char* path, const FbxString& value);

    // Building. A child that exists by name is taken as it is; each call
    // applies the flags again and attaches a fresh display record.
    FbxProperty AddPropertyGroup(const char* name, const FbxDataType& type, const char* label = "");
    FbxProperty AddProperty(const FbxProperty& parent, const char* name, const FbxDataType& type,
                            const char* label = "", bool visible = true, bool savable = true,
                            bool enabled = true);
    // `defaultValue` points to a value of the data type's base type, or is null.
    FbxProperty AddPropertyWithDefault(const FbxProperty& parent, const char* name, const FbxDataType& type,
                                       const char* label, const void* defaultValue, bool visible = true,
                                       bool savable = true, bool enabled = true);
    FbxProperty AddPropertyMinMax(const FbxProperty& parent, const char* name, const FbxDataType& type,
                                  const char* label, const void* defaultValue, const double* minValue,
                                  const double* maxValue, bool visible = true, bool savable = true,
                                  bool enabled = true);

    // The display labels of a group or option (the first is its label, or
    // its name when that is empty); null for a property without them.
    const std::vector<std::string>* GetDisplayLabels(const FbxProperty& property) const;

protected:
    void Construct(const FbxObject* cloneSource) override;
    void ConstructProperties(bool forceSet) override;
    void Destruct(bool recursive) override;

private:
    // Six display labels; the first is the label shown for the property.
    struct DisplayRecord {
        std::vector<std::string> labels = std::vector<std::string>(6);
    };
    void ApplySwitches(FbxProperty& property, bool visible, bool savable, bool enabled);
    void AttachDisplayRecord(FbxProperty& property, const char* name, const char* label);
    bool OwnsDisplayRecord(const void* record) const;

    std::vector<std::unique_ptr<DisplayRecord>> displayRecords_;
};

} // namespace fbx
