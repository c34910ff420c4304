/*
 * Builds and evaluates the queries that choose which connections a view shows. A view asks the
 * filter embedded in a query, the filter turns the connection point into a property, and the query
 * tests that property, with combining queries passing it on to their operands. Criteria handles
 * own references to queries and combined queries own references to their operands, so a whole tree
 * lives as long as its top is held. Non-strict class queries come from a shared cache that lasts
 * until ClearCache.
 */
#include "fbx/core/criteria.h"

#include <map>

#include "fbx/core/fbx_object.h"
#include "fbx/core/property.h"

namespace fbx {

namespace {

// The object of a property when the property is that object's root.
const FbxObject* RootOwnerObject(const FbxProperty& property) {
    // A property that is not a root yields no object, so class queries reject it even when its
    // owner is of the right class.
    if (!property.IsRoot())
        return nullptr;
    FbxPropertyOwner* owner = property.GetOwner();
    return owner ? owner->GetPropertyOwnerObject() : nullptr;
}

class FbxQueryOperator final : public FbxQuery {
public:
    enum EOperator : uint32_t { eAnd = 0, eOr = 1 };
    FbxQueryOperator(const FbxQuery* left, const FbxQuery* right, EOperator op)
        : left_(left), right_(right), op_(op) {
        left_->Ref();
        right_->Ref();
    }
    uint32_t GetUniqueId() const override { return eOperator; }
    bool IsValid(const FbxProperty& property) const override {
        if (op_ == eAnd)
            return left_->IsValid(property) && right_->IsValid(property);
        return left_->IsValid(property) || right_->IsValid(property);
    }
    bool IsEqual(const FbxQuery& other) const override {
        if (other.GetUniqueId() != eOperator)
            return false;
        // The cast relies on the id check above. Operands are compared in order, so swapping them
        // gives an unequal query.
        const auto& o = static_cast<const FbxQueryOperator&>(other);
        return op_ == o.op_ && left_->IsEqual(*o.left_) && right_->IsEqual(*o.right_);
    }
    bool SelectsOnlyObjectsOf(const FbxClassId& classId) const override {
        // For an and, one side limited to the class is enough, because the other side can only
        // narrow the result. An or accepts what either side accepts, so both must be limited.
        if (op_ == eAnd)
            return left_->SelectsOnlyObjectsOf(classId) || right_->SelectsOnlyObjectsOf(classId);
        return left_->SelectsOnlyObjectsOf(classId) && right_->SelectsOnlyObjectsOf(classId);
    }

private:
    ~FbxQueryOperator() override {
        left_->Unref();
        right_->Unref();
    }
    const FbxQuery* left_;
    const FbxQuery* right_;
    EOperator op_;
};

class FbxQueryNot final : public FbxQuery {
public:
    explicit FbxQueryNot(const FbxQuery* operand) : operand_(operand) { operand_->Ref(); }
    uint32_t GetUniqueId() const override { return eNot; }
    // Negating a class query also accepts properties that are not roots, since the class query
    // answers false for them.
    bool IsValid(const FbxProperty& property) const override { return !operand_->IsValid(property); }
    bool IsEqual(const FbxQuery& other) const override {
        return other.GetUniqueId() == eNot &&
               operand_->IsEqual(*static_cast<const FbxQueryNot&>(other).operand_);
    }

private:
    ~FbxQueryNot() override { operand_->Unref(); }
    const FbxQuery* operand_;
};

// An object of the class or of a derived class; with `strict`, of exactly
// that class. The runtime class decides.
class FbxQueryObjectType final : public FbxQuery {
public:
    FbxQueryObjectType(const FbxClassId& classId, bool strict) : classId_(classId), strict_(strict) {}
    // The id carries the strictness, so the id check in IsEqual also keeps strict and non-strict
    // queries of one class apart.
    uint32_t GetUniqueId() const override { return strict_ ? eStrictObjectType : eObjectType; }
    bool IsValid(const FbxProperty& property) const override {
        const FbxObject* object = RootOwnerObject(property);
        if (!object)
            return false;
        const FbxClassId runtime = object->GetRuntimeClassId();
        return strict_ ? (classId_.IsValid() && runtime == classId_) : runtime.Is(classId_);
    }
    bool IsEqual(const FbxQuery& other) const override {
        return other.GetUniqueId() == GetUniqueId() &&
               static_cast<const FbxQueryObjectType&>(other).classId_ == classId_;
    }
    bool SelectsOnlyObjectsOf(const FbxClassId& classId) const override { return classId_.Is(classId); }

private:
    FbxClassId classId_;
    bool strict_;
};

class FbxQueryIsProperty final : public FbxQuery {
public:
    uint32_t GetUniqueId() const override { return eIsProperty; }
    bool IsValid(const FbxProperty& property) const override {
        return !property.GetHandle().GetPage() || property.GetHandle().GetId() != 0;
    }
    bool IsEqual(const FbxQuery& other) const override { return other.GetUniqueId() == eIsProperty; }
};

// Ordered by the identity of the class record.
using ObjectTypeCache = std::map<const FbxClassIdInfo*, FbxCriteria>;
ObjectTypeCache* sObjectTypeCache = nullptr;

} // namespace

FbxQuery* FbxQuery::Create() { return new FbxQuery; }

bool FbxQuery::IsValid(const FbxProperty&) const { return true; }

bool FbxQuery::IsEqual(const FbxQuery&) const { return false; }

void FbxQuery::Unref() const {
    if (--refCount_ == 0)
        delete this;
}

// The filter is a member of its query, so keeping the filter means keeping the whole query alive.
FbxConnectionPointFilter* FbxQuery::Filter::Ref() {
    query_->Ref();
    return this;
}

void FbxQuery::Filter::Unref() { query_->Unref(); }

bool FbxQuery::Filter::IsValid(FbxConnectionPoint* point) const {
    const FbxPropertyHandle handle = FbxPropertyHandle::FromConnectionPoint(point);
    // A point that yields no page is refused before the query runs, so even a negated query cannot
    // accept it.
    return handle.GetPage() && query_->IsValid(FbxProperty(handle));
}

bool FbxQuery::Filter::IsEqual(FbxConnectionPointFilter* filter) const {
    // A null filter or one of another kind fails the cast and compares unequal.
    const auto* other = dynamic_cast<const Filter*>(filter);
    return other && other->GetUniqueId() == GetUniqueId() && query_->IsEqual(*other->query_);
}

FbxCriteria::FbxCriteria(const FbxCriteria& other) : query_(other.query_) {
    if (query_)
        query_->Ref();
}

FbxCriteria& FbxCriteria::operator=(const FbxCriteria& other) {
    // The new reference is taken before the old one is dropped. On self-assignment with a count of
    // 1, the other order would destroy the query and then keep a pointer to it.
    if (other.query_)
        other.query_->Ref();
    if (query_)
        query_->Unref();
    query_ = other.query_;
    return *this;
}

FbxCriteria::~FbxCriteria() {
    if (query_)
        query_->Unref();
}

FbxCriteria FbxCriteria::ObjectType(const FbxClassId& classId) {
    if (!sObjectTypeCache)
        sObjectTypeCache = new ObjectTypeCache;
    auto it = sObjectTypeCache->find(classId.GetClassIdInfo());
    // A new query starts with a count of 1, held by the temporary handle. The copy in the map
    // makes it 2 and the end of the temporary leaves 1, so the cache keeps the query alive after
    // callers drop theirs.
    if (it == sObjectTypeCache->end())
        it = sObjectTypeCache
                 ->emplace(classId.GetClassIdInfo(), FbxCriteria(new FbxQueryObjectType(classId, false)))
                 .first;
    return it->second;
}

// Not cached: each call makes a new query, yet two for the same class compare equal.
FbxCriteria FbxCriteria::ObjectTypeStrict(const FbxClassId& classId) {
    return FbxCriteria(new FbxQueryObjectType(classId, true));
}

FbxCriteria FbxCriteria::IsProperty() { return FbxCriteria(new FbxQueryIsProperty); }

FbxCriteria FbxCriteria::operator&&(const FbxCriteria& right) const {
    if (!query_ || !right.query_)
        return FbxCriteria();
    return FbxCriteria(new FbxQueryOperator(query_, right.query_, FbxQueryOperator::eAnd));
}

FbxCriteria FbxCriteria::operator||(const FbxCriteria& right) const {
    if (!query_ || !right.query_)
        return FbxCriteria();
    return FbxCriteria(new FbxQueryOperator(query_, right.query_, FbxQueryOperator::eOr));
}

FbxCriteria FbxCriteria::operator!() const {
    return query_ ? FbxCriteria(new FbxQueryNot(query_)) : FbxCriteria();
}

// Criteria already handed out hold their own references and outlive the cache. The next ObjectType
// call starts a new map.
void FbxCriteria::ClearCache() {
    delete sObjectTypeCache;
    sObjectTypeCache = nullptr;
}

} // namespace fbx
