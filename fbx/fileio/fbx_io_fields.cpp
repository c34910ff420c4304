// Field reading: positioning on named records of the current block, typed
// values at the value cursor, child blocks, whole arrays and times.
#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/fileio/fbx_io_impl.h"

namespace fbx {

namespace {

// Handed out by the text readers when there is no current record, so callers get a valid empty
// string instead of null.
const char kEmptyText[1] = {'\0'};

// Gives a pointer that is never null, with count 0, so callers can loop without a test. The one
// element is there because C++ has no arrays of length zero; it is not part of the result.
template <typename T> const T* EmptyArray(int& count) {
    static const T kEmpty[1] = {};
    count = 0;
    return kEmpty;
}

// ASCII sections from this version on store times as ticks, older ones as seconds.
constexpr int kFirstTickTimeVersion = 2001;

} // namespace

// The record that the value readers work on. It is null when no section is open, when no field has
// been chosen, or when the chosen field has no record left to read; the readers turn that into
// their empty value.
FbxIOFieldInstance* FbxIO::CurrentInstance() const {
    FbxIOFieldList* list = impl_->currentList;
    if (list == nullptr)
        return nullptr;
    FbxIOField* field = list->GetCurrentField();
    return field != nullptr ? field->GetReadInstance() : nullptr;
}

// Selects the record at the field's read position. Since FieldReadEnd moves that position on,
// repeating begin and end with one name walks through the records of that name until this returns
// false. After an unknown name the former field stays current, so reading values despite a false
// result would take them from that field.
bool FbxIO::FieldReadBegin(const char* name) {
    FbxIOFieldList* list = impl_->currentList;
    if (list == nullptr)
        return false;
    int index = -1;
    FbxIOField* field = list->FindField(name, &index);
    if (field == nullptr)
        return false;
    list->SetCurrentFieldIndex(index);
    FbxIOFieldInstance* instance = field->GetReadInstance();
    if (instance == nullptr)
        return false;
    // Starting again on a record that was partly read gives its first value once more.
    instance->cursor = 0;
    return true;
}

// Jumps to one record of the name, counted from 0, instead of taking the next one.
bool FbxIO::FieldReadBeginIndex(const char* name, int instance) {
    FbxIOFieldList* list = impl_->currentList;
    if (list == nullptr)
        return false;
    int index = -1;
    FbxIOField* field = list->FindField(name, &index);
    if (field == nullptr)
        return false;
    list->SetCurrentFieldIndex(index);
    // Checked before the read index is set, so an index out of range leaves the position within
    // the field as it was, although the field has already become the current one.
    if (instance < 0 || instance >= field->GetInstanceCount())
        return false;
    field->SetReadIndex(instance);
    field->GetReadInstance()->cursor = 0;
    return true;
}

// Moves the field on to its next record. Pointers from the whole array getters end here, so their
// contents must be used or copied before this call.
void FbxIO::FieldReadEnd() {
    FbxIOFieldList* list = impl_->currentList;
    if (list == nullptr)
        return;
    if (FbxIOField* field = list->GetCurrentField()) {
        // The reader is done with the record: arrays decoded from it go.
        if (FbxIOFieldInstance* instance = field->GetReadInstance())
            instance->ReleaseArray();
        field->NextInstance();
    }
}

// Counts the records of the name in the current block without changing the current field or any
// read position.
int FbxIO::FieldGetCount(const char* name) const {
    FbxIOFieldList* list = impl_->currentList;
    if (list == nullptr)
        return 0;
    FbxIOField* field = list->FindField(name);
    return field != nullptr ? field->GetInstanceCount() : 0;
}

void FbxIO::FieldReadResetPosition() {
    if (impl_->currentList != nullptr)
        impl_->currentList->ResetPosition();
}

// Steps down into the child block of the current record, after which the field methods work on
// that block until FieldReadBlockEnd. False can mean that the record has no block or that its
// block is corrupt; only the second sets the status.
bool FbxIO::FieldReadBlockBegin() {
    FbxIOImpl& d = *impl_;
    FbxIOFieldInstance* instance = CurrentInstance();
    // A child position of 0 stands for no block, as offset 0 is the start of the file.
    if (instance == nullptr || instance->GetChildPosition() == 0)
        return false;
    FbxIOFieldList* child = d.currentList->BeginChild(instance->GetChildPosition(), instance->GetChildEnd());
    if (child == nullptr) {
        // The current list is still the parent at this point, so the note names the record whose
        // block was refused.
        FbxIONoteFailedCheck(&status_, "blocks nested deeper than the limit", instance->GetChildPosition(),
                             d.currentList->PeekCurrentField());
        status_.SetCodeMessage(FbxStatus::eInvalidFile, "File is corrupted %s", d.fullPath.c_str());
        return false;
    }
    d.currentList = child;
    if (!child->ReadBlock()) {
        // A block that fails to load is left at once: the parser stays at the
        // level of the record, so the caller reads on with its siblings.
        d.currentList = child->GetParent();
        // The parent was fetched from the child on the line before, because the child is not to be
        // used once EndChild has run.
        d.currentList->EndChild();
        status_.SetCodeMessage(FbxStatus::eInvalidFile, "File is corrupted %s", d.fullPath.c_str());
        return false;
    }
    return true;
}

// Steps back up to the record that holds the block, so the caller ends that record with
// FieldReadEnd afterwards. The top list of a section has no parent: a surplus call leaves it
// current.
void FbxIO::FieldReadBlockEnd() {
    FbxIOImpl& d = *impl_;
    if (d.currentList == nullptr)
        return;
    // Decodes of an open batch may read the blocks of the list being left.
    if (d.batch != nullptr && d.batch->GetBaseList() == d.currentList)
        d.batch->LeaveBase(d.currentList->GetParent());
    if (FbxIOFieldList* parent = d.currentList->GetParent()) {
        d.currentList = parent;
        parent->EndChild();
    }
}

int FbxIO::FieldGetNameCount() const {
    return impl_->currentList != nullptr ? impl_->currentList->GetFieldCount() : 0;
}

// The text belongs to the field and lasts no longer than the block's list; an index without a
// field gives null.
const char* FbxIO::FieldGetName(int index) const {
    if (impl_->currentList == nullptr)
        return nullptr;
    FbxIOField* field = impl_->currentList->GetFieldAt(index);
    return field != nullptr ? field->GetName().c_str() : nullptr;
}

const FbxIOFieldInstance* FbxIO::FieldReadGetInstance() const { return CurrentInstance(); }

int FbxIO::FieldReadGetCount() const {
    FbxIOFieldInstance* instance = CurrentInstance();
    return instance != nullptr ? instance->GetValueCount() : 0;
}

int FbxIO::FieldReadGetRemain() const {
    FbxIOFieldInstance* instance = CurrentInstance();
    if (instance == nullptr)
        return 0;
    // Value reads move the cursor on even past the last value, so the difference can be negative:
    // 3 values after 5 reads give -2, reported as 0.
    const int remain = instance->GetValueCount() - static_cast<int>(instance->cursor);
    return remain > 0 ? remain : 0;
}

// Looks at the value under the cursor without moving it, so a caller can choose the matching
// reader. Without a record the answer is 'S'.
char FbxIO::FieldReadGetType() const {
    FbxIOFieldInstance* instance = CurrentInstance();
    return instance != nullptr ? instance->GetValueType(static_cast<int>(instance->cursor)) : 'S';
}

// Each value read takes the value at the cursor and moves the cursor on.
#define FBX_IO_READ_VALUE(expression, none)                                                                  \
    FbxIOFieldInstance* instance = CurrentInstance();                                                        \
    if (instance == nullptr)                                                                                 \
        return none;                                                                                         \
    const int at = static_cast<int>(instance->cursor++);                                                     \
    const bool swap = impl_->byteSwap;                                                                       \
    (void)swap;                                                                                              \
    return expression

// A single character has no byte order, so this is the one reader here that passes no swap flag.
char FbxIO::FieldReadCH() { FBX_IO_READ_VALUE(instance->GetChar(at), 0); }
const char* FbxIO::FieldReadC() { FBX_IO_READ_VALUE(instance->GetString(at, swap), kEmptyText); }
const char* FbxIO::FieldReadS() { FBX_IO_READ_VALUE(instance->GetString(at, swap), kEmptyText); }
// The signed and unsigned readers share a getter and differ in the cast: 32 set bits read as -1
// here and as 4294967295 through FieldReadUI.
int FbxIO::FieldReadI() { FBX_IO_READ_VALUE(static_cast<int>(instance->GetInt(at, swap)), 0); }
unsigned int FbxIO::FieldReadUI() { FBX_IO_READ_VALUE(instance->GetInt(at, swap), 0u); }
int64_t FbxIO::FieldReadLL() { FBX_IO_READ_VALUE(instance->GetInt64(at, swap), 0); }
uint64_t FbxIO::FieldReadULL() { FBX_IO_READ_VALUE(static_cast<uint64_t>(instance->GetInt64(at, swap)), 0u); }
int8_t FbxIO::FieldReadB() { FBX_IO_READ_VALUE(static_cast<int8_t>(instance->GetByte(at, swap)), 0); }
uint8_t FbxIO::FieldReadUB() { FBX_IO_READ_VALUE(instance->GetByte(at, swap), 0); }
int16_t FbxIO::FieldReadSI() { FBX_IO_READ_VALUE(instance->GetShort(at, swap), 0); }
uint16_t FbxIO::FieldReadUS() { FBX_IO_READ_VALUE(static_cast<uint16_t>(instance->GetShort(at, swap)), 0); }
float FbxIO::FieldReadF() { FBX_IO_READ_VALUE(instance->GetFloat(at, swap), 0.0f); }
double FbxIO::FieldReadD() { FBX_IO_READ_VALUE(instance->GetDouble(at, swap), 0.0); }
// Any value other than zero counts as true, so 2 does as well.
bool FbxIO::FieldReadBool() { FBX_IO_READ_VALUE(instance->GetInt(at, swap) != 0, false); }

#undef FBX_IO_READ_VALUE

// Returns the raw bytes of one value and moves the cursor on. Whenever the result is null the
// reported size is 0, and `size` may itself be null.
const void* FbxIO::FieldReadR(size_t* size) {
    size_t length = 0;
    const void* data = nullptr;
    if (FbxIOFieldInstance* instance = CurrentInstance()) {
        const int at = static_cast<int>(instance->cursor++);
        data = instance->GetRaw(at, impl_->byteSwap, length);
    }
    if (size != nullptr)
        *size = data != nullptr ? length : 0;
    return data;
}

// Writes exactly `count` values, so the array must have that much room; without a current record
// they are all 0.0. The cursor moves on by `count`, so a second call continues with the values
// that follow.
void FbxIO::FieldReadDn(double* values, int count) {
    for (int i = 0; i < count; ++i)
        values[i] = FieldReadD();
}

void FbxIO::FieldRead3D(double* values) { FieldReadDn(values, 3); }
void FbxIO::FieldRead4D(double* values) { FieldReadDn(values, 4); }

// Reads a time stored either as whole ticks or as seconds. In a binary file the value's own type
// decides: 'L' is ticks, anything else seconds. ASCII text carries no such type, so the section
// version decides: 1.5 in a section of version 2000 is one and a half seconds, while from 2001 on
// the number is read as ticks.
FbxTime FbxIO::FieldReadT() {
    FbxTime time;
    FbxIOFieldInstance* instance = CurrentInstance();
    if (instance == nullptr) {
        time.SetSecondDouble(0.0);
        return time;
    }
    const FbxIOImpl& d = *impl_;
    const bool ticks =
        d.binary ? FieldReadGetType() == 'L'
                 : (d.currentSection >= 0 && ProjectGetCurrentSectionVersion() >= kFirstTickTimeVersion);
    // The type was only looked at, so the cursor still stands on the value that is read here.
    if (ticks)
        time.Set(FieldReadLL());
    else
        time.SetSecondDouble(FieldReadD());
    return time;
}

namespace {

// One value of the named field, or the default when the block has no such field.
template <typename T> T ReadByName(FbxIO& io, const char* name, T defaultValue, T (FbxIO::*read)()) {
    if (!io.FieldReadBegin(name))
        return defaultValue;
    // The value has to be taken before FieldReadEnd, which moves on to the next record. For text
    // the value is a pointer that is returned after the end, so ending a record must not free its
    // strings.
    const T value = (io.*read)();
    io.FieldReadEnd();
    return value;
}

} // namespace

char FbxIO::FieldReadCHByName(const char* name, char defaultValue) {
    return ReadByName(*this, name, defaultValue, &FbxIO::FieldReadCH);
}

const char* FbxIO::FieldReadCByName(const char* name, const char* defaultValue) {
    return ReadByName(*this, name, defaultValue, &FbxIO::FieldReadC);
}

const char* FbxIO::FieldReadSByName(const char* name, const char* defaultValue) {
    return FieldReadCByName(name, defaultValue);
}

int FbxIO::FieldReadIByName(const char* name, int defaultValue) {
    return ReadByName(*this, name, defaultValue, &FbxIO::FieldReadI);
}

// The default is also what a caller gets once the records of the name are used up, as
// FieldReadBegin then fails too.
int64_t FbxIO::FieldReadLLByName(const char* name, int64_t defaultValue) {
    return ReadByName(*this, name, defaultValue, &FbxIO::FieldReadLL);
}

double FbxIO::FieldReadDByName(const char* name, double defaultValue) {
    return ReadByName(*this, name, defaultValue, &FbxIO::FieldReadD);
}

bool FbxIO::FieldReadBoolByName(const char* name, bool defaultValue) {
    return ReadByName(*this, name, defaultValue, &FbxIO::FieldReadBool);
}

// When the field is missing, `defaults` must hold `count` values or be null; null leaves `values`
// untouched, so the caller can fill it beforehand.
void FbxIO::FieldReadDnByName(const char* name, double* values, const double* defaults, int count) {
    if (!FieldReadBegin(name)) {
        if (defaults != nullptr)
            for (int i = 0; i < count; ++i)
                values[i] = defaults[i];
        return;
    }
    FieldReadDn(values, count);
    FieldReadEnd();
}

void FbxIO::FieldRead3DByName(const char* name, double* values, const double* defaults) {
    FieldReadDnByName(name, values, defaults, 3);
}

FbxTime FbxIO::FieldReadTByName(const char* name) {
    if (!FieldReadBegin(name))
        return FbxTime(0);
    const FbxTime value = FieldReadT();
    FieldReadEnd();
    return value;
}

FbxTimeSpan FbxIO::FieldReadTSByName(const char* name) {
    if (!FieldReadBegin(name))
        return FbxTimeSpan(FbxTime(0), FbxTime(0));
    // Two separate statements fix the order of the reads. As arguments of one call they could be
    // evaluated in either order, which would swap start and stop.
    const FbxTime start = FieldReadT();
    const FbxTime stop = FieldReadT();
    FieldReadEnd();
    return FbxTimeSpan(start, stop);
}

// Decodes the array at the cursor and returns a pointer that the record keeps until FieldReadEnd.
// An array of another type is not converted: the caller gets count 0 and can try another getter at
// the same cursor.
template <typename T> const T* FbxIO::ReadArray(char code, int& count) {
    FbxIOFieldInstance* instance = CurrentInstance();
    if (instance == nullptr)
        return EmptyArray<T>(count);
    const char type = instance->GetValueType(static_cast<int>(instance->cursor));
    // In an ASCII file an array has the type 'a' whatever its elements are, so it is accepted for
    // each T. In a binary file the code must match: an 'f' array asked for as 'd' is turned down.
    if (type != code && !(!impl_->binary && type == 'a'))
        return EmptyArray<T>(count);
    const int at = static_cast<int>(instance->cursor++);
    // The budget only counts its refusals, so the count before the decode is compared with the one
    // after it: 2 before and 3 after mean that this array was refused.
    const uint64_t refusals = impl_->decodeBudget.GetRefusals();
    const T* values = instance->GetArray<T>(at, impl_->byteSwap, *impl_->currentList, count);
    ReportArrayRefusal(refusals, *instance, at);
    return values;
}

void FbxIO::ReportArrayRefusal(uint64_t refusalsBefore, const FbxIOFieldInstance& instance, int at) {
    if (impl_->decodeBudget.GetRefusals() == refusalsBefore)
        return;
    const FbxIOField* field = impl_->currentList->GetCurrentField();
    FbxIONoteFailedCheck(&status_, "decoded arrays beyond the file's allowance", instance.GetValueOffset(at),
                         field);
    // The joined string is a temporary that lives until the call returns, which is long enough for
    // the message.
    ReportDecodeAllowance(
        ("array \"" + (field != nullptr ? field->GetName() : std::string()) + "\"").c_str());
}

// Reads an array into the caller's storage instead of memory kept by the record, so the result
// does not depend on FieldReadEnd. The cursor moves on only when the value was taken as an array;
// after false the caller can try another type at the same place.
template <typename T>
bool FbxIO::FieldReadArrayInto(const FbxIOArrayRoom<T>& room, const FbxIOArrayDone& done,
                               FbxIOArrayBatch* batch, const FbxIOArrayShape<T>& shape) {
    FbxIOFieldInstance* instance = CurrentInstance();
    if (instance == nullptr || impl_->currentList == nullptr)
        return false;
    const int at = static_cast<int>(instance->cursor);
    const uint64_t refusals = impl_->decodeBudget.GetRefusals();
    if (!instance->ReadArrayInto<T>(at, impl_->byteSwap, *impl_->currentList, room, done, batch, shape))
        return false;
    ++instance->cursor;
    // Sees just the refusals made during this call.
    ReportArrayRefusal(refusals, *instance, at);
    return true;
}

#define FBX_IO_ARRAY_INTO(T)                                                                                 \
    template bool FbxIO::FieldReadArrayInto<T>(const FbxIOArrayRoom<T>&, const FbxIOArrayDone&,              \
                                               FbxIOArrayBatch*, const FbxIOArrayShape<T>&);
// The template's body is in this source file, so other files can use only the types instantiated
// here; a new element type needs a line of its own or its callers will not link.
FBX_IO_ARRAY_INTO(bool)
FBX_IO_ARRAY_INTO(uint8_t)
FBX_IO_ARRAY_INTO(int32_t)
FBX_IO_ARRAY_INTO(uint32_t)
FBX_IO_ARRAY_INTO(int64_t)
FBX_IO_ARRAY_INTO(float)
FBX_IO_ARRAY_INTO(double)
#undef FBX_IO_ARRAY_INTO

FbxIODecodePool& FbxIO::DecodePool() {
    // Made when the first section list is set up and then shared by later ones. It outlasts a
    // reopening of the parser and goes with ProjectClose.
    if (!impl_->decodePool)
        impl_->decodePool.reset(new FbxIODecodePool());
    return *impl_->decodePool;
}

const double* FbxIO::FieldReadArrayD(int& count) { return ReadArray<double>('d', count); }
const float* FbxIO::FieldReadArrayF(int& count) { return ReadArray<float>('f', count); }
const int* FbxIO::FieldReadArrayI(int& count) { return ReadArray<int32_t>('i', count); }
// Shares the code 'i' with FieldReadArrayI, so one record can be read as signed or as unsigned.
const unsigned int* FbxIO::FieldReadArrayOfUInt(int& count) { return ReadArray<uint32_t>('i', count); }
const int64_t* FbxIO::FieldReadArrayLL(int& count) { return ReadArray<int64_t>('l', count); }
const bool* FbxIO::FieldReadArrayOfBool(int& count) { return ReadArray<bool>('b', count); }
const uint8_t* FbxIO::FieldReadArrayOfByte(int& count) { return ReadArray<uint8_t>('c', count); }

} // namespace fbx
