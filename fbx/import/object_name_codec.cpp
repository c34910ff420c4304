/*
 * Strips the clash suffixes from object names after a read, and can also produce them. WalkScene
 * goes through the document class by class, hands each object's name to the codec's DecodeName or
 * EncodeName and writes the name space and name back. Decoding works on the text alone: the number
 * suffix goes first, then the case suffix with its masks. Encoding depends on the names met so
 * far, kept in a table sorted without regard to case, so its results follow the order of the walk
 * until Clear empties the table.
 */
#include "fbx/import/object_name_codec.h"

#include <algorithm>
#include <string>

#include "fbx/core/ascii_case.h"
#include "fbx/core/criteria.h"
#include "fbx/core/fbx_object.h"
#include "fbx/core/surface_material.h"
#include "fbx/geometry/deformer.h"
#include "fbx/geometry/shape_deformers.h"
#include "fbx/geometry/texture.h"
#include "fbx/geometry/video.h"
#include "fbx/scene/constraint.h"
#include "fbx/scene/global_settings.h"
#include "fbx/scene/node.h"
#include "fbx/scene/node_attribute.h"
#include "fbx/scene/pose.h"

namespace fbx {

namespace {

const char kNumberMark[] = "_ncl1_";
const char kCaseMark[] = "_ncl2_";
constexpr std::size_t kSeenGrowth = 20;

// The classes whose objects carry encoded names, in the order they are
// walked.
std::vector<FbxClassId> EncodedClasses() {
    return {FbxNode::ClassId,    FbxNodeAttribute::ClassId, FbxPose::ClassId,     FbxGlobalSettings::ClassId,
            FbxSurfaceMaterial::ClassId, FbxTexture::ClassId, FbxVideo::ClassId, FbxDeformer::ClassId,
            FbxSubDeformer::ClassId,     FbxConstraint::ClassId};
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal digits right after `at`, saturated at the mask's width.
uint32_t MaskAfter(const FbxString& text, std::size_t at) {
    // Clamping after each digit keeps the 64-bit product from overflowing, so a long run of digits
    // ends at 4294967295 instead of wrapping. No digit at this position gives 0, a mask that
    // changes nothing.
    uint64_t value = 0;
    for (std::size_t i = at; i < text.size() && IsDigit(text[i]); ++i)
        value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(text[i] - '0'), UINT32_MAX);
    return static_cast<uint32_t>(value);
}

uint32_t MaskOf(const FbxString& tail, const char* key) {
    const std::size_t at = tail.find(key);
    // Both keys are two letters long, so the digits start two places on: "ul5" gives 5, which
    // marks letters 0 and 2.
    return at == FbxString::npos ? 0 : MaskAfter(tail, at + 2);
}

char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

int sSceneRenameCount = 0; // the encodings' process-wide "SCENE" counter

} // namespace

bool FbxNameCodecBase::DecodeNumberSuffix(FbxString& name) {
    std::size_t cut = name.find(kNumberMark);
    const std::size_t caseMark = name.find(kCaseMark);
    if (cut == FbxString::npos) {
        // A count in parentheses: only digits between the last '(' and the
        // last ')', which stands at index 2 or later.
        const std::size_t close = name.rfind(')');
        if (close == FbxString::npos || close < 2)
            return false;
        const std::size_t open = name.rfind('(');
        if (open == FbxString::npos || open > close)
            return false;
        for (std::size_t i = open + 1; i < close; ++i)
            if (!IsDigit(name[i]))
                return false;
        // "Cube(12)" has its '(' at index 4, so "Cube" is what remains.
        cut = open;
    }
    // "Cube_ncl1_3_ncl2_ul1" is cut at 4 and its case mark stands at 11, which gives
    // "Cube_ncl2_ul1". A case mark in front of the cut is already part of the kept text and must
    // not be added twice.
    FbxString decoded = name.substr(0, cut);
    // The case suffix stays for the next step.
    if (caseMark != FbxString::npos && caseMark > cut)
        decoded += name.substr(caseMark);
    name = decoded;
    return true;
}

bool FbxNameCodecBase::DecodeCaseSuffix(FbxString& name) {
    const std::size_t mark = name.find(kCaseMark);
    if (mark == FbxString::npos)
        return false;
    const FbxString tail = name.substr(mark);
    const uint32_t toLower = MaskOf(tail, "ul");
    const uint32_t toUpper = MaskOf(tail, "lu");
    FbxString decoded = name.substr(0, mark);
    // A mask has 32 bits, and shifting by 32 or more would be undefined, so letters from index 32
    // on keep their case.
    const std::size_t bits = std::min<std::size_t>(decoded.size(), 32);
    for (std::size_t i = 0; i < bits; ++i)
        if (toLower & (1u << i))
            decoded[i] = FbxAsciiToLower(decoded[i]);
    // "cUBE_ncl2_ul2lu1" lowers letter 1 and raises letter 0, giving "CuBE". A letter in both
    // masks ends in upper case because this pass runs last.
    for (std::size_t i = 0; i < bits; ++i)
        if (toUpper & (1u << i))
            decoded[i] = ToUpper(decoded[i]);
    name = decoded;
    return true;
}

bool FbxNameCodecBase::DecodeSuffixes(FbxName& name) const {
    FbxString text = name.GetCurrentName();
    const bool numbered = DecodeNumberSuffix(text);
    // Both steps run whatever the first one answers, since a name can carry both suffixes.
    const bool cased = DecodeCaseSuffix(text);
    if (!numbered && !cased)
        return false;
    name.SetCurrentName(text.c_str());
    return true;
}

// Swapping with an empty temporary also gives the storage back, which clear() alone would not do.
void FbxNameCodecBase::Clear() { std::vector<Seen>().swap(seen_); }

bool FbxNameCodecBase::EncodeWithTable(FbxName& name) {
    FbxString text = name.GetCurrentName();
    const auto before = [](const Seen& entry, const FbxString& key) {
        return FbxCompareNoCase(entry.name, key) < 0;
    };
    auto it = std::lower_bound(seen_.begin(), seen_.end(), text, before);
    bool renamed = false;
    if (it != seen_.end() && FbxCompareNoCase(it->name, text) == 0) {
        // The count belongs to the stored name: after "Cube", the name "cube" becomes
        // "cube_ncl1_1" and a later "CUBE" becomes "CUBE_ncl1_2".
        ++it->count;
        text += kNumberMark + std::to_string(it->count);
        renamed = true;
    }
    const std::size_t separator = text.rfind(separator_);
    if (separator != FbxString::npos)
        name.SetNameSpace(text.substr(0, separator).c_str());
    // The suffix may have changed the text, so its place is searched again. The new name enters
    // the table too, with a count of its own, and a later object that already bears it is renamed
    // in turn.
    it = std::lower_bound(seen_.begin(), seen_.end(), text, before);
    if (it == seen_.end() || FbxCompareNoCase(it->name, text) != 0) {
        // The place is kept as an index because reserve can move the entries and invalidate the
        // iterator.
        const std::ptrdiff_t at = it - seen_.begin();
        if (seen_.size() == seen_.capacity())
            seen_.reserve(seen_.capacity() + kSeenGrowth);
        seen_.insert(seen_.begin() + at, Seen{text, 0});
    }
    if (renamed)
        name.SetCurrentName(text.c_str());
    return renamed;
}

bool FbxSceneNameCodec::EncodeName(FbxName& name) {
    bool renamed = false;
    if (FbxEqualsNoCase(name.GetCurrentName(), "SCENE")) {
        const FbxString text =
            name.GetCurrentName() + FbxString(kNumberMark) + std::to_string(++sSceneRenameCount);
        name.SetCurrentName(text.c_str());
        renamed = true;
    }
    // The table call stands first so that it is not short-circuited: a renamed "SCENE" must be
    // remembered like other names.
    return EncodeWithTable(name) || renamed;
}

bool FbxNameCodecBase::WalkScene(FbxObject* document, bool decode) {
    if (!document)
        return false;
    bool changed = false;
    for (const FbxClassId& classId : EncodedClasses()) {
        const FbxCriteria criteria = FbxCriteria::ObjectType(classId);
        // The count is read again after each object.
        for (int i = 0; i < document->GetSrcObjectCount(criteria); ++i) {
            FbxObject* object = document->GetSrcObject(criteria, i);
            // The encoding leaves the document's shapes as they are named.
            if (!object || (!decode && FbxCast<FbxShape>(object)))
                continue;
            FbxName name(object->GetName());
            if (decode ? DecodeName(name) : EncodeName(name))
                changed = true;
            // Both parts are written back even when the codec reports no change, as encoding can
            // set a name space without renaming.
            object->SetNameSpace(name.GetNameSpace());
            object->SetName(name.GetCurrentName());
        }
    }
    return changed;
}

} // namespace fbx
