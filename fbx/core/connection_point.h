#pragma once
// One end of source/destination connections. A point keeps an ordered list
// of its sources and one of its destinations, and optional filtered views:
// sub-points that hold, in the parent's order, only the connections their
// filter accepts, kept up to date by every connect and disconnect.
#include <cstdint>
#include <vector>

#include "fbx/core/connection_list.h"

namespace fbx {

class FbxConnectionPoint;

// What a view selects. Views compare filters with IsEqual so that equal
// queries share one view.
class FbxConnectionPointFilter {
public:
    virtual ~FbxConnectionPointFilter() = default;
    virtual FbxConnectionPointFilter* Ref() { return this; } // the filter to keep
    virtual void Unref() {}
    virtual uint32_t GetUniqueId() const { return 0; }
    virtual bool IsValid(FbxConnectionPoint* point) const;
    virtual bool IsValidConnection(FbxConnectionPoint* point, uint32_t /*type*/) const {
        return IsValid(point);
    }
    virtual bool IsEqual(FbxConnectionPointFilter* filter) const;
};

class FbxConnectionPoint {
public:
    enum EFlags : uint32_t {
        eAcceptSrc = 0x1,
        eAcceptDst = 0x2,
        eOneWayDst = 0x4, // sources are recorded here only, never told
        eView = 0x8,
        eOwnedView = 0x10,
    };
    // Bit the point adds to the type of a connection made to a one-way end.
    static constexpr uint32_t kOneWayConnection = 0x80;

    enum EEvent : int {
        eRequestSrc = 0, // may this point take the peer as a source?
        eRequestDst = 1, // may this point take the peer as a destination?
        eAddingSrc = 2,
        eAddingDst = 3,
        eAddedSrc = 4,
        eAddedDst = 5,
        eRemovingSrc = 6,
        eRemovingDst = 7,
        eRemovedSrc = 8,
        eRemovedDst = 9,
        eReplacingAtSrcEnd = 10,
        eReplacedAtSrcEnd = 11,
        eReplacingAtDstEnd = 12,
        eReplacedAtDstEnd = 13,
        eMovingSrc = 14,
        eMovedSrc = 15,
    };

    using Connection = FbxConnectionEntry;

    explicit FbxConnectionPoint(void* owner = nullptr);
    virtual ~FbxConnectionPoint();
    FbxConnectionPoint(const FbxConnectionPoint&) = delete;
    FbxConnectionPoint& operator=(const FbxConnectionPoint&) = delete;

    static FbxConnectionPoint* Create(); // a heap point without owner
    void Destroy();                      // disconnects everything and frees a Create'd point

    // Hooks for points that stand for something; the base forwards to the
    // parent point when there is one.
    virtual bool DefersCleanup(FbxConnectionPoint* peer, FbxConnectionPoint* self);
    virtual bool ConnectNotify(int event, FbxConnectionPoint* point, int index, FbxConnectionPoint* peer,
                               uint32_t type, FbxConnectionPoint* other);
    virtual void Cleanup(FbxConnectionPoint* self);

    void* GetOwner() const { return owner_; }
    uint32_t GetFlags() const { return flags_; }
    void SetFlags(uint32_t flags) { flags_ = flags; }
    FbxConnectionPoint* GetParent() const { return parent_; }
    FbxConnectionPointFilter* GetFilter() const { return filter_; }

    // Connecting. Every form is refused (false, nothing changed) when an end
    // is null, both ends are one point, an end or its filter does not accept,
    // a request event is answered false, or storage cannot grow.
    bool ConnectSrc(FbxConnectionPoint* src, uint32_t type);
    bool ConnectDst(FbxConnectionPoint* dst, uint32_t type);
    bool ConnectSrcAt(int index, FbxConnectionPoint* src, uint32_t type);
    bool ConnectDstAt(int index, FbxConnectionPoint* dst, uint32_t type);
    static bool ConnectAt(FbxConnectionPoint* src, int srcIndex, FbxConnectionPoint* dst, int dstIndex,
                          uint32_t type);
    // Inserts before srcBefore in src's destinations and before dstBefore in
    // dst's sources; a null or absent position appends.
    static bool ConnectBefore(FbxConnectionPoint* src, FbxConnectionPoint* srcBefore, FbxConnectionPoint* dst,
                              FbxConnectionPoint* dstBefore, uint32_t type);

    bool DisconnectSrc(FbxConnectionPoint* src) { return DisconnectConnection(src, this); }
    bool DisconnectDst(FbxConnectionPoint* dst) { return DisconnectConnection(this, dst); }
    static bool DisconnectConnection(FbxConnectionPoint* src, FbxConnectionPoint* dst);
    bool DisconnectAllSrc();
    bool DisconnectAllDst();
    void DisconnectAll();

    bool ReplaceSrc(FbxConnectionPoint* oldSrc, FbxConnectionPoint* newSrc, int newDstIndex);
    bool ReplaceDst(FbxConnectionPoint* oldDst, FbxConnectionPoint* newDst, int newSrcIndex);
    bool SetSrcAt(int index, FbxConnectionPoint* src);
    bool SetDstAt(int index, FbxConnectionPoint* dst);

    bool MoveSrcAt(int from, int to);
    bool MoveSrcToPositionOf(FbxConnectionPoint* src, FbxConnectionPoint* other);
    bool SwapSrc(int i, int j);

    int GetSrcCount() const { return sources_.Size(); }
    int GetDstCount() const { return destinations_.Size(); }
    FbxConnectionPoint* GetSrc(int index) const;
    FbxConnectionPoint* GetDst(int index) const;
    uint32_t GetSrcType(int index) const;
    uint32_t GetDstType(int index) const;
    int FindSrc(const FbxConnectionPoint* peer) const;
    int FindDst(const FbxConnectionPoint* peer) const;
    // Whether the peer is a source (a destination) of this point; a two-way
    // connection is looked for in the shorter of the two lists that hold it.
    bool IsConnectedSrc(const FbxConnectionPoint* peer) const;
    bool IsConnectedDst(const FbxConnectionPoint* peer) const;

    bool IsValidSrc(FbxConnectionPoint* peer) const;
    bool IsValidDst(FbxConnectionPoint* peer) const;
    bool IsValidSrcConnection(FbxConnectionPoint* peer, uint32_t type) const;
    bool IsValidDstConnection(FbxConnectionPoint* peer, uint32_t type) const;
    bool RequestValidSrcConnection(FbxConnectionPoint* peer, uint32_t type);
    bool RequestValidDstConnection(FbxConnectionPoint* peer, uint32_t type);

    // The view for a filter, made and filled on first request; null gives
    // this point. Views live until this point is destroyed.
    FbxConnectionPoint* GetView(FbxConnectionPointFilter* filter);
    FbxConnectionPoint* FindView(FbxConnectionPointFilter* filter) const;
    int GetViewCount() const { return static_cast<int>(views_.size()); }
    void AddView(FbxConnectionPoint* view);
    void SetFilter(FbxConnectionPointFilter* filter, uint32_t viewFlag);
    void SetParent(FbxConnectionPoint* parent);
    void DestroyViews();

private:
    using List = FbxConnectionList;

    bool IsAView() const { return (flags_ & eView) != 0; }
    bool Accepts(const FbxConnectionPointFilter* filter, FbxConnectionPoint* peer, uint32_t type) const;
    void FillView();
    static int ViewPosition(const List& parent, const List& view, int parentPos);
    FbxConnectionPoint* Root();

    void* owner_;
    uint32_t flags_ = eAcceptSrc | eAcceptDst;
    FbxConnectionPoint* parent_ = nullptr;
    List sources_;
    List destinations_;
    std::vector<FbxConnectionPoint*> views_;
    FbxConnectionPointFilter* filter_ = nullptr;
    // Set on a root point once a connection may have gone in twice (the same
    // pair connected again, or a one-way end that cannot tell); never cleared.
    bool mayRepeatPeers_ = false;
    // Set on a root point once it took a source that does not list it back.
    bool tookOneWaySource_ = false;
};

} // namespace fbx
