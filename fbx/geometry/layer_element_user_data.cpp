/*
 * Manages an element whose direct array holds pointers to separately typed data arrays, which the
 * element allocates, resizes, copies by content and deletes itself. The list of types decides
 * which entries get an array, and the allocating and resizing code ask the same predicate, so they
 * agree on it. Because the direct array stores bare pointers, the arrays behind them have to be
 * deleted before it is emptied or destroyed. Duplicating an element or reading one from a stream
 * therefore never takes over another element's pointers.
 */
#include "fbx/geometry/layer_element_user_data.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "fbx/geometry/content_stream.h"

namespace fbx {

namespace {

bool HasDataArray(const FbxDataType& type) {
    const EFbxType code = type.GetType();
    return code == eFbxBool || code == eFbxInt || code == eFbxFloat || code == eFbxDouble;
}

// The pointers borrow the strings' storage, so the result is good only while `names` lives
// unchanged. Create uses it just for the constructor call, which makes its own strings.
std::vector<const char*> NamesOf(const std::vector<FbxString>& names) {
    std::vector<const char*> pointers;
    pointers.reserve(names.size());
    for (const FbxString& name : names)
        pointers.push_back(name.c_str());
    return pointers;
}

} // namespace

// Types and names are taken as given, without comparing their lengths: GetDataCount follows the
// types, while GetDataName and FindDataIndex follow the names. A null name still takes a slot, so
// later names keep their index.
FbxLayerElementUserData::FbxLayerElementUserData(int id, const std::vector<FbxDataType>& dataTypes,
                                                 const std::vector<const char*>& dataNames)
    : id_(id), dataTypes_(dataTypes) {
    dataNames_.reserve(dataNames.size());
    for (const char* name : dataNames)
        dataNames_.emplace_back(name ? name : "");
}

// Runs before the base destructor, while direct_ can still be walked to find the owned arrays.
FbxLayerElementUserData::~FbxLayerElementUserData() { DestroyDataArrays(); }

FbxLayerElementUserData* FbxLayerElementUserData::Create(FbxLayerContainer* owner, const char* name, int id,
                                                         const std::vector<FbxDataType>& dataTypes,
                                                         const std::vector<const char*>& dataNames) {
    FbxLayerElementUserData* element = new (std::nothrow) FbxLayerElementUserData(id, dataTypes, dataNames);
    if (element)
        element->Initialize(owner, name, FbxLayerElementUserDataDT);
    return element;
}

FbxLayerElementUserData* FbxLayerElementUserData::Create(FbxLayerContainer* owner,
                                                         const FbxLayerElementUserData& source) {
    // Types and names go in through the constructor, since the arrays are made from the types; the
    // contents follow after Initialize, because CopyContentFrom writes only into arrays that
    // already exist.
    FbxLayerElementUserData* element =
        new (std::nothrow) FbxLayerElementUserData(source.id_, source.dataTypes_, NamesOf(source.dataNames_));
    if (element) {
        element->Initialize(owner, "", FbxLayerElementUserDataDT);
        element->CopyContentFrom(source);
    }
    return element;
}

void FbxLayerElementUserData::AllocateArrays() {
    FbxLayerElementTemplate::AllocateArrays();
    // One slot per type, with or without an array, keeps entry i in line with type i. direct_ is
    // used unchecked here, so the base call has to come first.
    direct_->SetCount(static_cast<int>(dataTypes_.size()));
    for (std::size_t i = 0; i < dataTypes_.size(); ++i)
        if (HasDataArray(dataTypes_[i]))
            direct_->SetAt(static_cast<int>(i), new FbxLayerElementArray(dataTypes_[i].GetType()));
}

void FbxLayerElementUserData::CopyContentFrom(const FbxLayerElementUserData& source) {
    const int count = std::min(GetDataCount(), source.GetDataCount());
    for (int i = 0; i < count; ++i) {
        // Values are copied, not pointers: each element deletes its own arrays, so a shared one
        // would be deleted twice.
        FbxLayerElementArray* from = source.GetDataArray(i);
        FbxLayerElementArray* to = GetDataArray(i);
        if (from && to)
            to->CopyFrom(*from, from->GetDataType());
    }
    // The modes and the index array travel as with every other element.
    mappingMode_ = source.mappingMode_;
    referenceMode_ = source.referenceMode_;
    // In the other reference modes this element's index array is left as it is.
    if (referenceMode_ == eIndex || referenceMode_ == eIndexToDirect)
        *index_ = *source.index_;
}

FbxDataType FbxLayerElementUserData::GetDataType(int index) const {
    return index >= 0 && index < GetDataCount() ? dataTypes_[static_cast<std::size_t>(index)] : FbxDataType();
}

const char* FbxLayerElementUserData::GetDataName(int index) const {
    return index >= 0 && index < static_cast<int>(dataNames_.size())
               ? dataNames_[static_cast<std::size_t>(index)].c_str()
               : nullptr;
}

FbxLayerElementArray* FbxLayerElementUserData::GetDataArray(int index) const {
    return direct_ ? direct_->GetAt(index) : nullptr;
}

int FbxLayerElementUserData::FindDataIndex(const char* name) const {
    if (!name)
        return -1;
    // With duplicate names the lowest index wins.
    for (std::size_t i = 0; i < dataNames_.size(); ++i)
        if (dataNames_[i] == name)
            return static_cast<int>(i);
    return -1;
}

// Changes the length of the data arrays, not of direct_. With three types of which the middle one
// has no array, a count of 100 sizes two arrays and direct_ keeps its three entries.
void FbxLayerElementUserData::ResizeAllDirectArrays(int count) {
    for (int i = 0; i < GetDataCount(); ++i)
        if (HasDataArray(dataTypes_[static_cast<std::size_t>(i)]))
            if (FbxLayerElementArray* array = GetDataArray(i))
                array->SetCount(count);
}

void FbxLayerElementUserData::DestroyDataArrays() {
    if (!direct_)
        return;
    const int count = std::max(0, direct_->GetCount());
    for (int i = 0; i < count; ++i) {
        delete direct_->GetAt(i);
        // The null keeps a second pass harmless, as when the destructor follows Clear.
        direct_->SetAt(i, nullptr);
    }
}

bool FbxLayerElementUserData::Clear() {
    // Has to precede direct_->Clear(), which would drop the only pointers to the arrays. The id
    // and the modes survive a Clear.
    DestroyDataArrays();
    dataNames_.clear();
    dataTypes_.clear();
    direct_->Clear();
    index_->Clear();
    return true;
}

std::size_t FbxLayerElementUserData::MemoryUsage() const {
    // Two direct entries, ten indices, two types and two names give 16 + 40 + 4 + 32 + 16 = 108.
    // The values inside the data arrays are not part of the sum.
    return static_cast<std::size_t>(std::max(0, direct_->GetCount())) * 8 +
           static_cast<std::size_t>(std::max(0, index_->GetCount())) * 4 + 4 + 16 * dataTypes_.size() +
           8 * dataNames_.size();
}

bool FbxLayerElementUserData::ContentReadFrom(const FbxStream& stream) {
    // Stored references name arrays of the element that wrote them; taking
    // them in would lose this element's arrays and free foreign memory.
    int32_t count = 0;
    // The negative test comes before the cast, which would turn -1 into a huge size. A count of 3
    // passes over 24 bytes, leaving the stream at the index array.
    if (!ContentReadInt(stream, count) || count < 0 ||
        !ContentSkip(stream, static_cast<std::size_t>(count) * 8))
        return false;
    return ContentReadArray(stream, *index_) && FbxLayerElement::ContentReadFrom(stream);
}

} // namespace fbx
