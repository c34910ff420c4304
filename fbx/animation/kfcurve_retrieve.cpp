// Reading a curve body from an FBX file: "Default", "KeyVer", then either
// the parallel key arrays of key version 4007 and later or the "Key" list of
// older versions, and the extrapolation blocks.
//
// The file is untrusted: array lengths are checked against the key count
// (missing values read as 0, keys without an attribute record take the
// default record), keys whose times do not strictly increase are dropped,
// and no count in the file sizes an allocation beyond the data present.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fbx/animation/kfcurve.h"
#include "fbx/animation/kfcurve_ticks.h"
#include "fbx/fileio/fbx_io.h"

namespace fbx {

namespace {

using F = KFCurveFlags;

// ReadArrays also compares with this exact number: in a text file the attribute data of version
// 4007 is read as floats, that of later versions as integers.
constexpr int kFirstArrayVersion = 4007;

// Any other letter gives eNone, including the '0' that FbxRetrieveExtrapolation passes as the
// default when a block has no "Type".
int ExtrapolationFromLetter(char letter) {
    switch (letter) {
    case 'C':
        return KFCurve::eConstant;
    case 'R':
        return KFCurve::eRepetition;
    case 'M':
        return KFCurve::eMirrorRepetition;
    case 'K':
        return KFCurve::eKeepSlope;
    default:
        return KFCurve::eNone;
    }
}

// Replaces the tangent mode and leaves the interpolation bits alone. Everything under
// TangentWithGenericMask is cleared, so generic flags have to be set after the mode, as
// ReadGenericLetter does.
inline uint32_t WithTangentMode(uint32_t flags, uint32_t mode) {
    return (flags & ~F::TangentWithGenericMask) | mode;
}

// Compares whole values, so the caller passes flags already masked with TangentMask.
inline bool IsUserMode(uint32_t mode) { return mode == F::TangeantUser || mode == F::TangeantUserBreak; }

} // namespace

// Reads the "Key" list of key versions below 4007 into a curve, one key at
// a time: key k exists (with its working attribute) while it is read, so
// that the tangent rules can look at it and at key k-1.
class KFCurveReader {
public:
    KFCurveReader(KFCurve& curve, FbxIO& parser, int keyVersion)
        : curve_(curve), parser_(parser), keyVersion_(keyVersion), binary_(parser.IsBinary()) {}

    void ReadKeyList(std::vector<int>& rejected);
    void ReadArrays();
    void CleanUpOldCurve();

private:
    // Key k's record is fresh and has a count of one until ShareWorkingRecord runs, so it is
    // written directly. Key k-1 may by then share its record with earlier keys or use the default
    // record, which is why Previous() goes through KeyAttributeForWrite.
    KFCurveKeyAttribute& Work() { return *curve_.Key(k_).mAttribute; }
    KFCurveKeyAttribute& Previous() { return *curve_.KeyAttributeForWrite(k_ - 1); }
    // Needs k_ > 0. Callers either test that themselves or call PreviousCubic() first, whose own
    // test of k_ short-circuits the condition.
    uint32_t PreviousFlags() const { return curve_.Flags(k_ - 1); }
    bool PreviousCubic() const { return k_ > 0 && curve_.IsCubic(k_ - 1); }
    float Number() { return static_cast<float>(parser_.FieldReadD()); }
    // Looks at the type code of the next field without consuming it. The readers use it for binary
    // files; in text files they take the fields purely by position.
    bool NextIs(char code) const { return parser_.FieldReadGetType() == code; }
    char Letter() { return parser_.FieldReadCH(); }

    void ReadInterpolation(char letter);
    void ReadOlderTangent();
    void ReadUTangent();
    void ReadWeightLetter();
    void ReadGenericLetter();
    void ConvertBezierHandles(char letter);
    void LosePreviousLeftWeight();
    void ShareWorkingRecord();

    KFCurve& curve_;
    FbxIO& parser_;
    const int keyVersion_;
    const bool binary_;
    // Index of the key being read. The helpers below ReadKeyList take their key from here instead
    // of from an argument.
    int k_ = 0;
    bool rejected_ = false;
    // Whether the key before was read with letter 'B', even if that key was rejected. ReadKeyList
    // updates it only after ReadInterpolation, so ConvertBezierHandles still sees the state of the
    // previous key.
    bool previousWasB_ = false;
    // Set by the tangent cases that are followed by a generic letter, from version 4005 on;
    // ReadKeyList reads that letter once the other fields of the key are done.
    bool needGeneric_ = false;
    // The record used by the last key read, at first the default record. Only this one and the
    // default are compared, so attributes in the order A, B, A end up in three records.
    KFCurveKeyAttribute* candidate_ = nullptr;
};

// Reads each key in turn, leaves rejected ones in place and returns their indices in ascending
// order, as RemoveKeys needs them. Key k-1 in the tangent rules is therefore the previous key in
// the file, whether it will be kept or not.
void KFCurveReader::ReadKeyList(std::vector<int>& rejected) {
    int count = parser_.FieldReadIByName("KeyCount", 0);
    if (count <= 0)
        return;
    curve_.KeyClear();
    const bool positioned = parser_.FieldReadBegin("Key");
    // Every key takes at least a time, a value and a letter: a count beyond
    // that describes keys the file does not hold.
    count = std::min(count, positioned ? parser_.FieldReadGetCount() / 3 : 0);
    // Locked storage is not resized, so the keys that do not fit its slots are left out.
    if (!curve_.IsStorageLocked())
        curve_.ResizeKeyBuffer(count, false);
    else
        count = std::min(count, curve_.AllocatedKeySlots());
    // In a binary file the type of the first field marks where a key starts. Fields left over from
    // a malformed key are skipped until this type comes up again.
    const char firstType = parser_.FieldReadGetType();
    candidate_ = KFCurveGetDefaultAttribute();
    bool anyAccepted = false;
    FbxLongLong lastAccepted = 0;
    for (k_ = 0; k_ < count; ++k_) {
        KFCurveKeyAttribute* work = KFCurveNewAttribute();
        work->ResetWeights();
        work->mRefCount = 1;
        curve_.Key(k_) = KFCurveKeyRecord{0, work, 0.0f};
        // The count grows before the fields are read, so that curve methods called with k_ find
        // the key in range.
        curve_.keyCount_ = k_ + 1;
        rejected_ = false;
        needGeneric_ = false;

        if (binary_)
            while (!NextIs(firstType) && parser_.FieldReadGetRemain() > 0)
                parser_.FieldReadT();
        FbxLongLong time;
        // The fields ran out before another key start was found. The slot still gets a key, so
        // indices stay in step, but it is marked for removal.
        if (binary_ && !NextIs(firstType)) {
            time = FbxTime::kInfinite;
            rejected_ = true;
        } else {
            time = parser_.FieldReadT().Get();
            if (time == INT64_MIN)
                rejected_ = true;
        }
        float value = 0.0f;
        // A field that is not a number is not consumed; the value stays 0 and the key is rejected.
        if (binary_ && !NextIs('D') && !NextIs('F'))
            rejected_ = true;
        else
            value = static_cast<float>(parser_.FieldReadD());
        // Time and value must be stored before ReadInterpolation, because ConvertBezierHandles
        // takes the segment's span and the end value from the curve.
        KFCurveKeyRecord& key = curve_.Key(k_);
        key.mTime = time;
        key.mValue = value;

        // The '\0' used for a missing letter falls into the default case of ReadInterpolation,
        // which rejects the key and reads nothing more.
        const char letter = (binary_ && !NextIs('C')) ? '\0' : Letter();
        ReadInterpolation(letter);
        // Keys must follow the last key kept: a key out of order is dropped
        // and later keys are compared with the key before it.
        if (anyAccepted && time <= lastAccepted)
            rejected_ = true;
        previousWasB_ = letter == 'B';
        if (needGeneric_)
            ReadGenericLetter();
        // Comes after the last field of the key, because the comparison needs the finished flags
        // and data.
        ShareWorkingRecord();
        if (rejected_) {
            rejected.push_back(k_);
        } else {
            anyAccepted = true;
            lastAccepted = time;
        }
    }
    if (positioned)
        parser_.FieldReadEnd();
    curve_.FbxRetrieveExtrapolation(&parser_);
}

// Sets the interpolation flags for the letter and reads the fields that belong to it. Each case
// has to consume exactly its own fields, since in a text file the next key starts at whatever
// field comes next.
void KFCurveReader::ReadInterpolation(char letter) {
    KFCurveKeyAttribute& work = Work();
    switch (letter) {
    case 'A':
    case 'C':
    case 'Z':
        work.mFlags = F::Constant;
        // From version 4004 a second letter follows, and 'n' adds ConstantNext. Older versions
        // have no such letter; there a key after a cubic auto key gets a left auto value of 100
        // instead.
        if (keyVersion_ >= 4004) {
            if (!(binary_ && !NextIs('C')) && Letter() == 'n')
                work.mFlags |= F::ConstantNext;
        } else if (PreviousCubic() && (PreviousFlags() & F::TangeantAuto)) {
            curve_.KeySetLeftAuto(k_, 100.0f);
        }
        return;
    case 'L':
        work.mFlags = F::Linear;
        if (keyVersion_ < 4004 && PreviousCubic() && (PreviousFlags() & F::TangeantAuto))
            curve_.KeySetLeftAuto(k_, 100.0f);
        return;
    case 'U':
        work.mFlags = F::Cubic;
        ReadUTangent();
        return;
    case 'T':
        work.mFlags = F::Cubic | F::TangeantTCB;
        // A TCB key uses slots 0, 1 and 2 for tension, continuity and bias, the order in which
        // CleanUpOldCurve reads them. Other cubic keys keep slopes in slots 0 and 1 and two packed
        // weights in slot 2.
        work.SetFloat(0, Number());
        work.SetFloat(1, Number());
        work.SetFloat(2, Number());
        ConvertBezierHandles(letter);
        return;
    case 'B':
    case 'H':
    case 'I':
    case 'O':
    case 'R':
        work.mFlags = F::Cubic;
        // The slopes or handles must be read first: the conversion works on slot 1 of the previous
        // key, which ReadOlderTangent fills from this key's fields.
        ReadOlderTangent();
        ConvertBezierHandles(letter);
        return;
    default:
        work.mFlags = 0;
        rejected_ = true;
        return;
    }
}

// The slope arriving at key k is stored in slot 1 of key k-1, the slope leaving it in slot 0 of
// key k. With 'b', 2, 5 the previous key gets 2 and this key 5; an unbroken tangent has one
// number, used for both.
void KFCurveReader::ReadOlderTangent() {
    const char tangent = Letter();
    // A TCB key has its continuity in slot 1, so an incoming slope must not be written over it.
    const bool previousTakesSlope = k_ > 0 && !(PreviousFlags() & F::TangeantTCB);
    if (tangent == 'A' || tangent == 'a') {
        Work().mFlags = WithTangentMode(Work().mFlags, F::TangeantAuto);
        return;
    }
    const bool broken = tangent == 'B' || tangent == 'b';
    Work().mFlags = WithTangentMode(Work().mFlags, broken ? F::TangeantUserBreak : F::TangeantUser);
    const float leftSlope = Number();
    const float rightSlope = broken ? Number() : leftSlope;
    if (previousTakesSlope)
        Previous().SetFloat(1, leftSlope);
    Work().SetFloat(0, rightSlope);
}

// Keys after a "B" key hold Bezier handle values instead of slopes; turn
// the previous key's handles into slopes now that its segment is known.
void KFCurveReader::ConvertBezierHandles(char letter) {
    if (!previousWasB_ || k_ == 0)
        return;
    const KFCurveKeyRecord& before = curve_.Key(k_ - 1);
    const KFCurveKeyRecord& key = curve_.Key(k_);
    // The order of the times is checked only after this call, so the span can be zero or negative
    // here.
    const double span = kfcurve::Seconds(key.mTime, before.mTime);
    const float beforeValue = before.mValue;
    const float keyValue = key.mValue;
    KFCurveKeyAttribute& previous = Previous();
    // A cubic Bezier leaves its end point with a slope of three times the handle offset over the
    // span. With value 1, handle 2 and a span of 0.5 seconds this gives (2 - 1) * 3 / 0.5 = 6.
    const float right = (previous.GetFloat(0) - beforeValue) * 3.0f;
    previous.SetFloat(0, static_cast<float>(kfcurve::SafeDivide(right, span)));
    // Only a 'B' key has just stored a left handle in slot 1. With value 4, handle 3 and the same
    // 0.5 seconds the slope is (3 - 4) * -3 / 0.5 = 6. After any other letter handled here the
    // slope becomes 0.
    if (letter == 'B') {
        const float left = (previous.GetFloat(1) - keyValue) * -3.0f;
        previous.SetFloat(1, static_cast<float>(kfcurve::SafeDivide(left, span)));
    } else {
        previous.SetFloat(1, 0.0f);
    }
}

// The weight on the incoming side of key k is kept in the record of key k-1, so that record is the
// one set back to the default weight. The first key has nothing to reset.
void KFCurveReader::LosePreviousLeftWeight() {
    if (k_ == 0)
        return;
    KFCurveKeyAttribute& previous = Previous();
    previous.mFlags &= ~F::WeightedNextLeft;
    previous.SetHalf(2, 1, kKFCurveDefaultWeight);
}

// Reads the tangent letter of a 'U' key and the numbers that go with it. A binary file may leave
// the letter out, which counts as 'a'; an unknown letter rejects the key.
void KFCurveReader::ReadUTangent() {
    char tangent = 'a';
    if (!(binary_ && !NextIs('C')))
        tangent = Letter();
    KFCurveKeyAttribute& work = Work();
    switch (tangent) {
    case 'A':
    case 'a': {
        work.mFlags = WithTangentMode(work.mFlags, F::TangeantAuto);
        const bool afterLinear = k_ > 0 && (PreviousFlags() & F::InterpolationMask) == F::Linear;
        work.SetFloat(0, keyVersion_ < 4004 && afterLinear ? -100.0f : 0.0f);
        // Only version 4000 stores a number after this letter. Reading it for other versions would
        // swallow the next field.
        work.SetFloat(1, keyVersion_ == 4000 ? Number() : 0.0f);
        if (keyVersion_ >= 4002)
            LosePreviousLeftWeight();
        if (keyVersion_ < 4004 && PreviousCubic() && (PreviousFlags() & F::TangeantUser))
            Previous().SetFloat(1, 0.0f);
        needGeneric_ = keyVersion_ >= 4005;
        return;
    }
    case 'D':
    case 'd':
        work.mFlags = WithTangentMode(work.mFlags, F::TangeantAuto);
        work.SetFloat(0, 0.0f);
        work.SetFloat(1, Number());
        if (keyVersion_ >= 4002) {
            LosePreviousLeftWeight();
            ReadWeightLetter();
        }
        needGeneric_ = keyVersion_ >= 4005;
        return;
    case 'T':
    case 't':
        work.mFlags = WithTangentMode(work.mFlags, F::TangeantTCB);
        work.SetFloat(0, Number());
        work.SetFloat(1, Number());
        work.SetFloat(2, Number());
        return;
    case 'S':
    case 's':
    case 'B':
    case 'b': {
        const bool broken = tangent == 'B' || tangent == 'b';
        work.mFlags = WithTangentMode(work.mFlags, broken ? F::TangeantUserBreak : F::TangeantUser);
        work.SetFloat(0, Number());
        work.SetFloat(1, Number());
        // Before version 4000 an auto key followed by a user key takes this key's right slope as
        // its next-left slope, so the curve arrives with the slope it leaves with.
        if (keyVersion_ < 4000 && PreviousCubic() && (PreviousFlags() & F::TangentMask) == F::TangeantAuto) {
            const float rightSlope = Work().GetFloat(0);
            Previous().SetFloat(1, rightSlope);
        }
        if (keyVersion_ >= 4002)
            ReadWeightLetter();
        return;
    }
    case 'Q':
    case 'q':
        work.mFlags = WithTangentMode(work.mFlags, F::TangeantAutoBreak);
        work.SetFloat(0, Number());
        work.SetFloat(1, Number());
        ReadWeightLetter();
        needGeneric_ = keyVersion_ >= 4005;
        return;
    case 'P':
    case 'p': {
        work.mFlags = WithTangentMode(work.mFlags, F::TangeantAuto);
        work.SetFloat(0, Number());
        work.SetFloat(1, Number());
        // Left and right auto values that cancel out, such as -20 and 20, keep the mode auto; -20
        // and 35 sum to 15 and make it a broken auto tangent. The first key has no left side to
        // compare, so it stays auto.
        if (k_ > 0) {
            const float sum = curve_.KeyGetLeftAuto(k_, false) + curve_.KeyGetRightAuto(k_, false);
            if (sum > 0.001f || sum < -0.001f)
                Work().mFlags = WithTangentMode(Work().mFlags, F::TangeantAutoBreak);
        }
        ReadWeightLetter();
        needGeneric_ = keyVersion_ >= 4005;
        return;
    }
    default:
        rejected_ = true;
        return;
    }
}

// The letter says which weights follow: 'a' both, 'r' the right one, 'l' the next-left one.
// Another letter means no numbers at all. When both are present the right weight comes first, and
// a weight not given keeps its value from ResetWeights.
void KFCurveReader::ReadWeightLetter() {
    const char letter = Letter();
    uint32_t weighted = 0;
    if (letter == 'a')
        weighted = F::WeightedRight | F::WeightedNextLeft;
    else if (letter == 'r')
        weighted = F::WeightedRight;
    else if (letter == 'l')
        weighted = F::WeightedNextLeft;
    KFCurveKeyAttribute& work = Work();
    work.mFlags |= weighted;
    if (weighted & F::WeightedRight)
        work.SetHalf(2, 0, KFCurveEncodeWeight(Number()));
    if (weighted & F::WeightedNextLeft)
        work.SetHalf(2, 1, KFCurveEncodeWeight(Number()));
}

// Version 4005 knows only 'c' and 'n'; from 4006 on 'b' and 'i' are valid too. An unknown letter
// clears the generic flags and rejects the key.
void KFCurveReader::ReadGenericLetter() {
    const char letter = Letter();
    uint32_t generic = 0;
    bool known = true;
    if (keyVersion_ >= 4006) {
        switch (letter) {
        case 'b':
            generic = F::GenericClamp | F::GenericTimeIndependent;
            break;
        case 'c':
            generic = F::GenericClamp;
            break;
        case 'i':
            generic = F::GenericTimeIndependent;
            break;
        case 'n':
            break;
        default:
            known = false;
        }
    } else if (letter == 'c') {
        generic = F::GenericClamp;
    } else if (letter != 'n') {
        known = false;
    }
    KFCurveKeyAttribute& work = Work();
    work.mFlags = (work.mFlags & ~F::GenericMask) | generic;
    if (!known)
        rejected_ = true;
}

// A run of keys with equal attributes shares one record: the last record
// taken, or the default record, when the working attribute equals it.
void KFCurveReader::ShareWorkingRecord() {
    KFCurveKeyRecord& key = curve_.Key(k_);
    KFCurveKeyAttribute* work = key.mAttribute;
    KFCurveKeyAttribute* defaultRecord = KFCurveGetDefaultAttribute();
    KFCurveKeyAttribute* taken = work;
    if (candidate_ != work && work->Equals(*candidate_))
        taken = candidate_;
    else if (work != defaultRecord && work->Equals(*defaultRecord))
        taken = defaultRecord;
    if (taken != work) {
        // The new reference is counted before the working record gives up its only one, so each
        // record's count stays equal to its users.
        ++taken->mRefCount;
        KFCurveReleaseAttribute(work);
        key.mAttribute = taken;
    }
    candidate_ = taken;
}

// Builds the keys from the times first and then fills in values and attributes through kept, which
// maps key k of the curve to its position in the file's arrays. Without "KeyTime" nothing is read,
// the extrapolation blocks included.
void KFCurveReader::ReadArrays() {
    if (!parser_.FieldReadBegin("KeyTime"))
        return;
    // Keys in file order that are kept: each later than the last one kept.
    std::vector<int> kept;
    {
        int timeCount = 0;
        const int64_t* times = parser_.FieldReadArrayLL(timeCount);
        // Times 0, 10, 5, 20 give kept = 0, 1, 3. The indices ascend, which the loops below rely
        // on to stop early.
        for (int i = 0; i < timeCount; ++i)
            if (kept.empty() || times[i] > times[kept.back()])
                kept.push_back(i);
        int count = static_cast<int>(kept.size());
        if (!curve_.IsStorageLocked())
            curve_.ResizeKeyBuffer(count, false);
        else
            count = std::min(count, curve_.AllocatedKeySlots());
        // Locked storage may hold fewer keys than were accepted, so kept is cut to the same length
        // as the curve.
        kept.resize(count);
        // The attribute stays null until the last loops of this method, which give every key
        // either a record from the file or the default one.
        for (int k = 0; k < count; ++k)
            curve_.Key(k) = KFCurveKeyRecord{times[kept[k]], nullptr, 0.0f};
        curve_.keyCount_ = count;
        parser_.FieldReadEnd();
    }
    const int count = curve_.keyCount_;
    if (count == 0)
        return;

    if (parser_.FieldReadBegin("KeyValueFloat")) {
        int valueCount = 0;
        const float* values = parser_.FieldReadArrayF(valueCount);
        // Since kept ascends, the first index past the end of the array ends the loop; the
        // remaining keys keep the value 0.
        for (int k = 0; k < count && kept[k] < valueCount; ++k)
            curve_.Key(k).mValue = values[kept[k]];
        parser_.FieldReadEnd();
    } else if (parser_.FieldReadBegin("KeyValueDouble")) {
        int valueCount = 0;
        const double* values = parser_.FieldReadArrayD(valueCount);
        for (int k = 0; k < count && kept[k] < valueCount; ++k)
            curve_.Key(k).mValue = static_cast<float>(values[kept[k]]);
        parser_.FieldReadEnd();
    }

    // Which record covers which kept keys; only records that cover a kept
    // key are made, so no count in the file sizes an allocation.
    struct Use {
        uint32_t record;
        int first, end;
        KFCurveKeyAttribute* attribute;
    };
    std::vector<Use> uses;
    if (parser_.FieldReadBegin("KeyAttrRefCount")) {
        int recordCount = 0;
        const unsigned int* references = parser_.FieldReadArrayOfUInt(recordCount);
        // Running total of the file keys covered so far, in 64 bits so that large reference counts
        // cannot wrap it.
        uint64_t fileKey = 0;
        int k = 0;
        for (int j = 0; j < recordCount && k < count; ++j) {
            // Record j covers the next references[j] keys of the file, dropped ones included. With
            // references 2, 0, 3 and kept 0, 1, 3, record 0 covers keys 0 and 1, record 1 none,
            // and record 2 reaches file key 5 and so covers key 2.
            fileKey += references[j];
            const int first = k;
            while (k < count && static_cast<uint64_t>(kept[k]) < fileKey)
                ++k;
            if (k > first)
                uses.push_back(Use{static_cast<uint32_t>(j), first, k, nullptr});
        }
        parser_.FieldReadEnd();
    }
    if (parser_.FieldReadBegin("KeyAttrFlags")) {
        int flagCount = 0;
        const unsigned int* flags = parser_.FieldReadArrayOfUInt(flagCount);
        for (Use& use : uses) {
            // The uses are in ascending record order, so all later ones lack flags as well. Their
            // attribute stays null and their keys get the default record.
            if (use.record >= static_cast<uint32_t>(flagCount))
                break;
            use.attribute = KFCurveNewAttribute();
            use.attribute->mFlags = flags[use.record];
        }
        parser_.FieldReadEnd();
    }
    if (parser_.FieldReadBegin("KeyAttrDataFloat")) {
        int wordCount = 0;
        const void* words;
        // Both forms hold four 32-bit words per record, and only the static type of the array
        // differs.
        if (binary_ || keyVersion_ == kFirstArrayVersion)
            words = parser_.FieldReadArrayF(wordCount);
        else
            words = parser_.FieldReadArrayI(wordCount);
        for (Use& use : uses) {
            if (!use.attribute)
                continue;
            for (int w = 0; w < 4; ++w) {
                // Word 1 of record 2 is at 2 * 4 + 1 = 9. The bits are copied unchanged, because a
                // word can hold packed weights instead of a float.
                const uint64_t at = uint64_t(use.record) * 4 + w;
                if (at < static_cast<uint64_t>(wordCount))
                    std::memcpy(&use.attribute->mData[w], static_cast<const uint32_t*>(words) + at, 4);
            }
        }
        parser_.FieldReadEnd();
    }
    for (const Use& use : uses) {
        if (!use.attribute)
            continue;
        // The count must equal the number of keys that point to the record, since every key
        // releases its reference separately.
        use.attribute->mRefCount = static_cast<uint32_t>(use.end - use.first);
        for (int k = use.first; k < use.end; ++k)
            curve_.Key(k).mAttribute = use.attribute;
    }
    KFCurveKeyAttribute* defaultRecord = KFCurveGetDefaultAttribute();
    for (int k = 0; k < count; ++k) {
        KFCurveKeyRecord& key = curve_.Key(k);
        if (!key.mAttribute) {
            key.mAttribute = defaultRecord;
            ++defaultRecord->mRefCount;
        }
    }
    curve_.FbxRetrieveExtrapolation(&parser_);
}

// Rewrites the tangents of curves older than version 4000 in three passes, turning many automatic
// and TCB tangents into user slopes. The order of the passes matters, as each one looks at the
// modes the one before has left. Needs at least one key, because n - 1 is used as an index.
void KFCurveReader::CleanUpOldCurve() {
    KFCurve& c = curve_;
    const int n = c.keyCount_;
    auto mode = [&](int i) { return c.Flags(i) & F::TangentMask; };
    auto cubicWith = [&](int i, uint32_t wanted) { return c.IsCubic(i) && mode(i) == wanted; };
    auto setMode = [&](int i, uint32_t wanted) {
        KFCurveKeyAttribute* a = c.KeyAttributeForWrite(i);
        a->mFlags = WithTangentMode(a->mFlags, wanted);
        return a;
    };
    // Weights are reset only when the key was not cubic before; a key that already is keeps its
    // own.
    auto makeCubic = [&](int i) {
        KFCurveKeyAttribute* a = c.KeyAttributeForWrite(i);
        if ((a->mFlags & F::InterpolationMask) != F::Cubic)
            a->ResetWeights();
        a->mFlags = (a->mFlags & ~F::InterpolationMask) | F::Cubic;
    };
    auto setUser = [&](int i, uint32_t wanted, float right, float nextLeft) {
        KFCurveKeyAttribute* a = setMode(i, wanted);
        a->SetFloat(0, right);
        a->SetFloat(1, nextLeft);
    };

    // The last key becomes a cubic auto key whatever it was, so the first pass treats it by the
    // rules for auto keys.
    makeCubic(n - 1);
    setMode(n - 1, F::TangeantAuto);

    // Goes backwards and changes only key i, so the mode of key p is still the one from the file
    // when key i is decided, while key i + 1 is already converted.
    for (int i = n - 1; i >= 1; --i) {
        const int p = i - 1;
        const bool afterTcb = cubicWith(p, F::TangeantTCB);
        if (cubicWith(i, F::TangeantUser) && afterTcb) {
            setMode(i, F::TangeantUserBreak);
        } else if ((c.Flags(i) & F::InterpolationMask) == F::Linear && afterTcb) {
            // Taken before makeCubic, while the key still counts as linear; the slope of the
            // straight segment is then used for both sides.
            const float slope = c.KeyComputeRightDerivative(i);
            makeCubic(i);
            setUser(i, F::TangeantUserBreak, slope, slope);
        } else if (cubicWith(i, F::TangeantAuto)) {
            // Becomes the next-left slope of key i. The last key has no following segment and
            // takes 0; the key before it uses the time-independent slope between the two.
            float r = i < n - 1 ? c.KeyComputeRightDerivative(i + 1) : 0.0f;
            if (i + 1 == n - 1)
                r = c.TimeIndependentSlope(i, i + 1);
            if (c.IsCubic(p) && IsUserMode(mode(p))) {
                // Slot 1 of a user key is the slope arriving at key i; leaving with the same slope
                // keeps the tangent unbroken.
                setUser(i, F::TangeantUser, c.Word(p, 1), r);
            } else if (afterTcb) {
                // Key i borrows the TCB values of its predecessor so that KeyComputeLeftDerivative
                // below works from them. The result then replaces them as a user slope, except on
                // the last key, which stays TCB.
                KFCurveKeyAttribute* a = setMode(i, F::TangeantTCB);
                const KFCurveKeyAttribute& previous = *c.Key(p).mAttribute;
                for (int w = 0; w < 3; ++w)
                    a->mData[w] = previous.mData[w];
                if (i < n - 1)
                    setUser(i, F::TangeantUser, c.KeyComputeLeftDerivative(i), r);
            } else if ((c.Flags(p) & F::InterpolationMask) == F::Constant) {
                setUser(i, F::TangeantUser, 0.0f, r);
            }
        }
    }

    // Fixes the slopes of an auto key followed by a key that is not auto. In auto, auto, linear
    // only the second key changes: the first was compared while its neighbour was still auto.
    for (int i = 1; i < n; ++i) {
        if (cubicWith(i - 1, F::TangeantAuto) && !cubicWith(i, F::TangeantAuto)) {
            const float right = c.KeyComputeRightDerivative(i - 1);
            const float nextLeft = c.KeyComputeRightDerivative(i);
            setUser(i - 1, F::TangeantUser, right, nextLeft);
        }
    }

    for (int i = n - 1; i >= 1; --i) {
        if (!cubicWith(i, F::TangeantTCB) || !c.IsCubic(i - 1) || !IsUserMode(mode(i - 1)))
            continue;
        // The derivatives and the TCB values of key i are all read before setUser at the end of
        // the loop overwrites slots 0 and 1.
        const float right = c.KeyComputeRightDerivative(i);
        // The last key has no segment after it, so its next-left slope is unused: 0.
        float nextLeft = i + 1 < n ? c.KeyComputeLeftDerivative(i + 1) : 0.0f;
        // When the next key is not TCB, its incoming slope is worked out from the TCB values of
        // key i. With all three at 0, values 0, 2, 6 and spans of one second, outgoing is 2,
        // incoming 4 and nextLeft 0.5 * (2 + 4) = 3. Without a third key it is just outgoing, 2.
        if (i + 1 < n && !cubicWith(i + 1, F::TangeantTCB)) {
            const KFCurveKeyAttribute& own = *c.Key(i).mAttribute;
            const double tension = own.GetFloat(0), continuity = own.GetFloat(1), bias = own.GetFloat(2);
            const float v0 = c.Key(i).mValue, v1 = c.Key(i + 1).mValue;
            const double spanA = kfcurve::Seconds(c.Key(i + 1).mTime, c.Key(i).mTime);
            const float outgoing = static_cast<float>(
                kfcurve::SafeDivide((1.0 + bias) * (1.0 - continuity) * static_cast<double>(v1 - v0), spanA));
            if (i + 2 < n) {
                const float v2 = c.Key(i + 2).mValue;
                const double spanB = kfcurve::Seconds(c.Key(i + 2).mTime, c.Key(i + 1).mTime);
                const float incoming = static_cast<float>(kfcurve::SafeDivide(
                    (1.0 + continuity) * (1.0 - bias) * static_cast<double>(v2 - v1), spanB));
                nextLeft =
                    static_cast<float>((1.0 - tension) * 0.5 * (static_cast<double>(outgoing) + incoming));
            } else {
                nextLeft = static_cast<float>((1.0 - tension) * outgoing);
            }
        }
        setUser(i, F::TangeantUserBreak, right, nextLeft);
    }
}

// ---- KFCurve entry points ----

bool KFCurve::Retrieve(FbxIO* parser) {
    // The "Default" field is left open on purpose: FbxRetrieveLegacy reads its value and closes
    // it. If the field is missing, the curve is unchanged.
    if (!parser || !parser->FieldReadBegin("Default"))
        return false;
    FbxRetrieveLegacy(parser, false, false);
    return true;
}

// The caller must have entered the "Default" field already. Existing keys are cleared even when
// onlyDefault is set.
bool KFCurve::FbxRetrieveLegacy(FbxIO* parser, bool onlyDefault, bool withColor) {
    if (!parser)
        return true;
    // Listeners are not told of what reading does, and attribute sharing
    // waits for the end so that records change only under the reader's hand.
    std::vector<std::pair<Listener, void*>> listeners;
    listeners.swap(listeners_);
    const bool sharing = GetAttributeSharing();
    SetAttributeSharing(false);

    KeyClear();
    flags_ &= ~kNotifyFlag;
    defaultValue_ = static_cast<float>(parser->FieldReadD());
    NotifyChange(KFCurveChange::Value, -1);
    parser->FieldReadEnd();
    if (!onlyDefault) {
        // A missing "KeyVer" gives 0, which selects the key list and the clean-up for the oldest
        // curves.
        const int keyVersion = parser->FieldReadIByName("KeyVer", 0);
        KFCurveReader reader(*this, *parser, keyVersion);
        std::vector<int> rejected;
        if (keyVersion >= kFirstArrayVersion)
            reader.ReadArrays();
        else
            reader.ReadKeyList(rejected);
        if (withColor && parser->FieldReadBegin("Color")) {
            for (float& component : color_)
                component = static_cast<float>(parser->FieldReadD());
            parser->FieldReadEnd();
        }
        // Must come before CleanUpOldCurve, which derives slopes from neighbouring keys and may
        // only see those that stay. ReadArrays leaves the list empty, as it never stores a dropped
        // key.
        RemoveKeys(rejected);
        if (keyVersion < 4000 && keyCount_ > 0)
            reader.CleanUpOldCurve();
    }
    // Pending changes are discarded before notification is switched on and the listeners return,
    // so none of the reading is reported later.
    changes_.Clear();
    flags_ |= kNotifyFlag;
    SetAttributeSharing(sharing);
    listeners_.swap(listeners);
    // Sharing was off while reading, so equal neighbouring records are joined now, over the final
    // set of keys.
    KeyShareAttributes(0, keyCount_);
    CacheClear();
    return true;
}

void KFCurve::FbxRetrieveExtrapolation(FbxIO* parser) {
    if (!parser)
        return;
    const char* names[2] = {"Pre-Extrapolation", "Post-Extrapolation"};
    for (int side = 0; side < 2; ++side) {
        // Each block is optional; a side without one keeps its current setting.
        if (!parser->FieldReadBegin(names[side]))
            continue;
        // Remembered so that a failed FieldReadBlockBegin can be told apart: if the current field
        // has changed, the block was entered and must be left again.
        const FbxIOFieldInstance* field = parser->FieldReadGetInstance();
        if (parser->FieldReadBlockBegin()) {
            const int type = ExtrapolationFromLetter(parser->FieldReadCHByName("Type", '0'));
            const uint32_t repetition = static_cast<uint32_t>(parser->FieldReadIByName("Repetition", 0));
            if (side == 0) {
                SetPreExtrapolation(type);
                SetPreExtrapolationCount(repetition);
            } else {
                SetPostExtrapolation(type);
                SetPostExtrapolationCount(repetition);
            }
            parser->FieldReadBlockEnd();
        } else if (parser->FieldReadGetInstance() != field) {
            // A block that failed its check was entered all the same; step
            // back out so that the curve block reads on, extrapolation unchanged.
            parser->FieldReadBlockEnd();
        }
        parser->FieldReadEnd();
    }
}

// Removes the keys at the given ascending indices in one pass. The key
// after each removed run keeps its incoming tangent, as a removal one key
// at a time would leave it; when every key goes, the default value stays.
void KFCurve::RemoveKeys(const std::vector<int>& indices) {
    // The indices must be free of duplicates and within the key range. The pass below moves on to
    // the next index only on a match, so a repeated one would block all removals after it.
    if (indices.empty())
        return;
    KeyModifyBegin();
    struct Run {
        int next; // index of the key after the run, before compaction
        KFCurveTangentInfo incoming;
    };
    std::vector<Run> runs;
    // With seven keys and indices 1, 2, 5 the runs end at 2 and 5, and the tangents of keys 3 and
    // 6 are saved. This happens before any key moves, while their old neighbours are still there.
    // A run that reaches the end has no key after it.
    for (size_t r = 0; r < indices.size(); ++r) {
        const bool runEnds = r + 1 == indices.size() || indices[r + 1] != indices[r] + 1;
        const int next = indices[r] + 1;
        if (runEnds && next < keyCount_)
            runs.push_back(Run{next, KeyGetLeftTangentInfo(next)});
    }
    int write = 0;
    size_t skip = 0;
    size_t run = 0;
    std::vector<std::pair<int, KFCurveTangentInfo>> restore;
    for (int read = 0; read < keyCount_; ++read) {
        if (skip < indices.size() && indices[skip] == read) {
            // Only removed keys release their record. Kept keys take their reference along to the
            // new slot, so its count does not change.
            KFCurveReleaseAttribute(Key(read).mAttribute);
            Key(read).mAttribute = nullptr;
            ++skip;
            continue;
        }
        // Stores the new position of the key. In the example above keys 3 and 6 are restored as
        // keys 1 and 3.
        if (run < runs.size() && runs[run].next == read)
            restore.emplace_back(write, runs[run++].incoming);
        if (write != read)
            Key(write) = Key(read);
        ++write;
    }
    // Slots past the new end still hold copies of keys that have moved down, so they are cleared
    // before the count shrinks.
    ClearSlots(write, keyCount_);
    keyCount_ = write;
    // Has to wait until the keys and the count are final, because an incoming tangent is stored
    // with the key before it.
    for (const auto& entry : restore)
        KeySetLeftTangentInfo(entry.first, entry.second, false);
    CacheClear();
    // Both indices are positions from before the removal.
    NotifyChange(KFCurveChange::KeyRemove, indices.front());
    NotifyChange(KFCurveChange::KeyRemove, indices.back());
    KeyModifyEnd();
}

// A curve is created only once "Default" has been found, so a null result leaves nothing to free.
// The caller gets back either the curve passed in or the new one.
KFCurve* KFCurveRetrieveInto(FbxIO* parser, KFCurve* curve, bool onlyDefault, bool withColor) {
    if (!parser || !parser->FieldReadBegin("Default"))
        return nullptr;
    if (!curve) {
        curve = KFCurve::Create();
        if (!curve)
            return nullptr;
    } else {
        curve->KeyClear();
    }
    curve->FbxRetrieveLegacy(parser, onlyDefault, withColor);
    return curve;
}

KFCurve* KFCurveCreateAndRetrieve(FbxIO* parser, bool onlyDefault, bool withColor) {
    return KFCurveRetrieveInto(parser, nullptr, onlyDefault, withColor);
}

} // namespace fbx
