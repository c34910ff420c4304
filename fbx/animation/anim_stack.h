#pragma once
// An animation stack ("AnimationStack" in files): one take of a scene, a
// collection whose members are its layers, the first one the base layer,
// with the take's description and local and reference time spans.
#include <string>
#include <unordered_map>
#include <vector>

#include "fbx/core/collection.h"
#include "fbx/core/fbx_time.h"

namespace fbx {

class FbxAnimCurve;
class FbxAnimEvaluator;
class FbxDocument;
class FbxTakeInfo;
class FbxThumbnail;

class FbxAnimStack : public FbxCollection {
    FBX_OBJECT_DECLARE(FbxAnimStack, FbxCollection)

public:
    FbxTimeSpan GetLocalTimeSpan() const;
    void SetLocalTimeSpan(const FbxTimeSpan& span);
    FbxTimeSpan GetReferenceTimeSpan() const;
    void SetReferenceTimeSpan(const FbxTimeSpan& span);

    // The description, both spans and the thumbnail from the take; without
    // one, an empty description and zero times, the thumbnail kept.
    void ResetFromTakeInfo(const FbxTakeInfo* takeInfo);

    // The thumbnail becomes the only source of "TakeThumbnail" (none for
    // null), when the property accepts the change.
    void SetTakeThumbnail(FbxThumbnail* thumbnail);
    // The source of "TakeThumbnail" when it is a thumbnail; null otherwise.
    FbxThumbnail* GetTakeThumbnail() const;

    // Merges every layer into the base layer by sampling the evaluated
    // values from start, every period, up to the first sample not below
    // stop, then destroys the other layers. False, with nothing changed, for
    // a stack of fewer than two layers, a period of 0 or less, a sampling
    // that needs more keys than a curve holds, or no animated property.
    bool BakeLayers(FbxAnimEvaluator* evaluator, FbxTime start, FbxTime stop, FbxTime period);

    FbxProperty Description;    // "Description", KString, ""
    FbxProperty LocalStart;     // "LocalStart", Time, 0
    FbxProperty LocalStop;      // "LocalStop", Time, 0
    FbxProperty ReferenceStart; // "ReferenceStart", Time, 0
    FbxProperty ReferenceStop;  // "ReferenceStop", Time, 0
    FbxProperty TakeThumbnail;  // "TakeThumbnail", object: the take's thumbnail as its source

protected:
    void ConstructProperties(bool forceSet) override;
};

// A document's first animation stack of each name, as
// FindSrcObject<FbxAnimStack> finds it, for a reader that looks one up per
// take: made from the document's stacks, then told of each stack the
// reader adds, and of the last one added when the reader destroys it again.
class FbxAnimStackNames {
public:
    explicit FbxAnimStackNames(const FbxDocument& document);
    FbxAnimStack* Find(const std::string& name) const;
    void Added(FbxAnimStack* stack);
    void Removing(const FbxAnimStack* stack);

private:
    std::unordered_map<std::string, FbxAnimStack*> first_;
};

// The curves of the object's properties on the stack's layers: layer by
// layer, property by property, channel by channel, in connection order.
// Nothing for a null object or stack; otherwise the array is replaced.
void FbxGetObjectAnimCurves(FbxObject* object, FbxAnimStack* stack, std::vector<FbxAnimCurve*>& curves);
// Every curve of every curve node of the stack's layers, in that order.
void FbxGetAllAnimCurves(FbxAnimStack* stack, std::vector<FbxAnimCurve*>& curves);

} // namespace fbx
