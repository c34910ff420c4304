#pragma once
// Criteria: reference-counted queries over the other end of a connection
// (an object of a class or a derived class, an object of exactly one class,
// a property that is not an object's root, and and/or/not of these). A
// connection point keeps one view per query it was asked with, and equal
// queries share that view, so a count by class reads a ready list.
#include <cstdint>

#include "fbx/core/class_id.h"
#include "fbx/core/connection_point.h"

namespace fbx {

class FbxProperty;

class FbxQuery {
public:
    enum EUniqueId : uint32_t {
        eBase = 0x14000000, // accepts everything, equals nothing
        eOperator = 0x14000001,
        eNot = 0x14000002,
        eObjectType = 0x14000003,
        eStrictObjectType = 0x14000004,
        eIsProperty = 0x14000005,
    };

    static FbxQuery* Create(); // the base query, one reference held

    virtual uint32_t GetUniqueId() const { return eBase; }
    virtual bool IsValid(const FbxProperty& property) const;
    virtual bool IsEqual(const FbxQuery& other) const;
    // Whether everything this query accepts is the root property of an
    // object whose runtime class is `classId` or derives from it.
    virtual bool SelectsOnlyObjectsOf(const FbxClassId& /*classId*/) const { return false; }

    void Ref() const { ++refCount_; }
    void Unref() const; // the query is destroyed with its last reference
    // What a connection point keeps for this query.
    FbxConnectionPointFilter* GetFilter() const { return &filter_; }

protected:
    FbxQuery() = default;
    virtual ~FbxQuery() = default;
    FbxQuery(const FbxQuery&) = delete;
    FbxQuery& operator=(const FbxQuery&) = delete;

private:
    class Filter final : public FbxConnectionPointFilter {
    public:
        explicit Filter(FbxQuery* query) : query_(query) {}
        FbxConnectionPointFilter* Ref() override;
        void Unref() override;
        uint32_t GetUniqueId() const override { return query_->GetUniqueId(); }
        bool IsValid(FbxConnectionPoint* point) const override;
        bool IsEqual(FbxConnectionPointFilter* filter) const override;

    private:
        FbxQuery* query_;
    };

    mutable uint32_t refCount_ = 1;
    mutable Filter filter_{this};
};

// A handle holding one reference to a query, or null. A null criteria
// selects nothing wherever it is passed.
class FbxCriteria {
public:
    FbxCriteria() = default;
    FbxCriteria(const FbxCriteria& other);
    FbxCriteria& operator=(const FbxCriteria& other);
    ~FbxCriteria();

    // The one shared criteria of a class, made on first request and kept
    // until ClearCache.
    static FbxCriteria ObjectType(const FbxClassId& classId);
    static FbxCriteria ObjectTypeStrict(const FbxClassId& classId);
    static FbxCriteria IsProperty();
    // Null when an operand is null.
    FbxCriteria operator&&(const FbxCriteria& right) const;
    FbxCriteria operator||(const FbxCriteria& right) const;
    FbxCriteria operator!() const;

    FbxQuery* GetQuery() const { return query_; }
    FbxConnectionPointFilter* GetFilter() const { return query_ ? query_->GetFilter() : nullptr; }

    // Releases every cached class criteria; the last manager calls it.
    static void ClearCache();

private:
    explicit FbxCriteria(FbxQuery* adopted) : query_(adopted) {}

    FbxQuery* query_ = nullptr;
};

} // namespace fbx
