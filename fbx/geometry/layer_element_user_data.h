#pragma once
// The user-data element (type code 12): any number of named data arrays,
// each of its own type, mapped onto the geometry like every other element.
// Data type i, data name i and direct-array entry i describe one array; an
// entry refers to an owned array of bools, ints, floats or doubles, and
// stays null for any other type.
#include <vector>

#include "fbx/geometry/layer_element.h"

namespace fbx {

class FbxLayerElementUserData : public FbxLayerElementTemplate<FbxLayerElementArray*> {
public:
    static FbxLayerElementUserData* Create(FbxLayerContainer* owner, const char* name, int id,
                                           const std::vector<FbxDataType>& dataTypes,
                                           const std::vector<const char*>& dataNames);
    // A copy of the whole element (id, types, names, data arrays, modes and
    // the arrays the reference mode uses) for the owner, with an empty name.
    static FbxLayerElementUserData* Create(FbxLayerContainer* owner, const FbxLayerElementUserData& source);
    ~FbxLayerElementUserData() override;

    int GetId() const { return id_; }
    int GetDataCount() const { return static_cast<int>(dataTypes_.size()); }
    // The undefined data type for an index out of range.
    FbxDataType GetDataType(int index) const;
    using FbxLayerElement::GetDataType;
    const char* GetDataName(int index) const; // null out of range
    // The data array of entry `index`; null out of range or for a type
    // without an array.
    FbxLayerElementArray* GetDataArray(int index) const;
    // The index of the data array named `name`, or -1.
    int FindDataIndex(const char* name) const;

    // Sizes every existing data array to `count`.
    void ResizeAllDirectArrays(int count);

    // Destroys the data arrays, the names and the types, then empties the
    // direct and index arrays.
    bool Clear() override;
    std::size_t MemoryUsage() const override;
    // The references of the direct array are the element's own data arrays:
    // reading passes over the stored references and keeps the arrays.
    bool ContentReadFrom(const FbxStream& stream) override;

protected:
    FbxLayerElementUserData(int id, const std::vector<FbxDataType>& dataTypes,
                            const std::vector<const char*>& dataNames);
    void AllocateArrays() override;

private:
    void CopyContentFrom(const FbxLayerElementUserData& source);
    void DestroyDataArrays();

    int id_;
    std::vector<FbxDataType> dataTypes_;
    std::vector<FbxString> dataNames_;
};

} // namespace fbx
