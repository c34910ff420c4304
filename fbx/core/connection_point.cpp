/*
 * Keeps a directed graph of points, each with an ordered list of sources and one of destinations,
 * plus views that show a filtered part of their parent's lists. Connecting runs through
 * ConnectBefore and disconnecting through DisconnectConnection; both climb from views to the root
 * points, change the roots' lists and carry the change into the roots' views. Handlers follow the
 * steps through ConnectNotify and can refuse only at the request events. Replacing is a disconnect
 * followed by a connect, while moving reorders the source list in place. Views must stay
 * subsequences of their parent's lists, since positions are translated by walking both together.
 */
#include "fbx/core/connection_point.h"

#include <algorithm>
#include <new>

namespace fbx {

bool FbxConnectionPointFilter::IsValid(FbxConnectionPoint*) const { return false; }

bool FbxConnectionPointFilter::IsEqual(FbxConnectionPointFilter*) const { return false; }

namespace {

bool SameConnection(const FbxConnectionPoint::Connection& a, const FbxConnectionPoint::Connection& b) {
    return a.peer == b.peer && a.type == b.type;
}

// Index in `view` of the entry that stands for parent[p], or -1 when the view
// left it out. The view is a subsequence of the parent list.
int ViewIndexOf(const FbxConnectionList& parent, const FbxConnectionList& view, int p) {
    // With parent A B A C and view A A, p = 2 passes the first A and gives 1; p = 1 also reaches
    // view index 1, but A is not B, so the answer is -1.
    int j = 0;
    for (int i = 0; i < p && j < view.Size(); ++i)
        if (SameConnection(view[j], parent[i]))
            ++j;
    return (j < view.Size() && SameConnection(view[j], parent[p])) ? j : -1;
}

} // namespace

FbxConnectionPoint::FbxConnectionPoint(void* owner) : owner_(owner) {}

FbxConnectionPoint::~FbxConnectionPoint() {
    // The lists are emptied while the filter is still held, because DisconnectConnection asks it
    // about the peer. A view skips the disconnecting and leaves its parent's view list at the end.
    DisconnectAll();
    if (filter_)
        filter_->Unref();
    filter_ = nullptr;
    if (IsAView() && parent_)
        SetParent(nullptr);
}

FbxConnectionPoint* FbxConnectionPoint::Create() { return new FbxConnectionPoint(nullptr); }

void FbxConnectionPoint::Destroy() { delete this; }

bool FbxConnectionPoint::DefersCleanup(FbxConnectionPoint* peer, FbxConnectionPoint* self) {
    return parent_ ? parent_->DefersCleanup(peer, self) : false;
}

bool FbxConnectionPoint::ConnectNotify(int event, FbxConnectionPoint* point, int index,
                                       FbxConnectionPoint* peer, uint32_t type, FbxConnectionPoint* other) {
    // An event climbs the parent chain with `point` unchanged, so a handler further up can tell
    // where it arose. A view made by GetView stops it and agrees, as does a point without a
    // parent.
    if (parent_ && !(flags_ & eOwnedView))
        return parent_->ConnectNotify(event, point, index, peer, type, other);
    return true;
}

void FbxConnectionPoint::Cleanup(FbxConnectionPoint* self) {
    if (parent_)
        parent_->Cleanup(self);
}

FbxConnectionPoint* FbxConnectionPoint::Root() {
    FbxConnectionPoint* p = this;
    // A view without a parent has no root and gives null, which callers must check. A point that
    // is no view is its own root even when it has a parent.
    while (p && p->IsAView())
        p = p->parent_;
    return p;
}

bool FbxConnectionPoint::Accepts(const FbxConnectionPointFilter* filter, FbxConnectionPoint* peer,
                                 uint32_t type) const {
    return !filter || filter->IsValidConnection(peer, type);
}

int FbxConnectionPoint::ViewPosition(const List& parent, const List& view, int parentPos) {
    if (parentPos < 0)
        return -1;
    if (parentPos >= parent.Size())
        return view.Size();
    // For parent A B C and view A C, parent position 2 gives 1: A is matched, B is not, so a new
    // entry goes between A and C in the view.
    int j = 0;
    for (int i = 0; i < parentPos && j < view.Size(); ++i)
        if (SameConnection(view[j], parent[i]))
            ++j;
    return j;
}

bool FbxConnectionPoint::ConnectSrc(FbxConnectionPoint* src, uint32_t type) {
    return ConnectBefore(src, nullptr, this, nullptr, type);
}

bool FbxConnectionPoint::ConnectDst(FbxConnectionPoint* dst, uint32_t type) {
    return ConnectBefore(this, nullptr, dst, nullptr, type);
}

bool FbxConnectionPoint::ConnectSrcAt(int index, FbxConnectionPoint* src, uint32_t type) {
    return ConnectBefore(src, nullptr, this, GetSrc(index), type);
}

bool FbxConnectionPoint::ConnectDstAt(int index, FbxConnectionPoint* dst, uint32_t type) {
    return ConnectBefore(this, GetDst(index), dst, nullptr, type);
}

bool FbxConnectionPoint::ConnectAt(FbxConnectionPoint* src, int srcIndex, FbxConnectionPoint* dst,
                                   int dstIndex, uint32_t type) {
    if (!src || !dst)
        return false;
    return ConnectBefore(src, src->GetDst(srcIndex), dst, dst->GetSrc(dstIndex), type);
}

// Works in fixed stages: acceptance on the way up, reservation, Adding events, positions,
// acceptance by the roots' views, insertion, Added events. A null `before` point, or one that is
// not found, means the end of the list.
bool FbxConnectionPoint::ConnectBefore(FbxConnectionPoint* src, FbxConnectionPoint* srcBefore,
                                       FbxConnectionPoint* dst, FbxConnectionPoint* dstBefore,
                                       uint32_t type) {
    if (!src || !dst || src == dst)
        return false;

    // Both ends and every view on the way up to the root points must accept.
    bool oneWay = false;
    // Both ends climb one level per round until neither is a view; an end that is already a root
    // is asked again meanwhile. Two views of the same root end at one point and are refused.
    for (;;) {
        // Once a destination on the way is one-way, the type keeps the one-way bit, and from then
        // on the source is neither asked, told nor given an entry.
        if (dst->flags_ & eOneWayDst) {
            oneWay = true;
            type |= kOneWayConnection;
        }
        if (!(dst->flags_ & eAcceptSrc) || !dst->Accepts(dst->filter_, src, type) ||
            !dst->ConnectNotify(eRequestSrc, dst, -1, src, type, nullptr))
            return false;
        if (!oneWay && (!(src->flags_ & eAcceptDst) || !src->Accepts(src->filter_, dst, type) ||
                        !src->ConnectNotify(eRequestDst, src, -1, dst, type, nullptr)))
            return false;
        if (!dst->IsAView() && !src->IsAView())
            break;
        if (dst->IsAView())
            dst = dst->parent_;
        if (src->IsAView())
            src = src->parent_;
        if (!src || !dst || src == dst)
            return false;
    }

    // Reserve every list that may take an entry before anything is told or
    // changed: a connection that cannot be stored is refused whole.
    std::vector<int> dstViewPos, srcViewPos;
    try {
        dst->sources_.ReserveOneMore();
        if (!oneWay)
            src->destinations_.ReserveOneMore();
        for (FbxConnectionPoint* v : dst->views_)
            v->sources_.ReserveOneMore();
        if (!oneWay)
            for (FbxConnectionPoint* v : src->views_)
                v->destinations_.ReserveOneMore();
        dstViewPos.assign(dst->views_.size(), -1);
        srcViewPos.assign(oneWay ? 0 : src->views_.size(), -1);
    } catch (const std::bad_alloc&) {
        return false;
    }

    dst->ConnectNotify(eAddingSrc, dst, -1, src, type, nullptr);
    if (!oneWay)
        src->ConnectNotify(eAddingDst, src, -1, dst, type, nullptr);

    // The place is looked up only after the Adding events, so it fits the list as the handlers
    // left it. Where the peer occurs more than once, its first entry counts.
    int dstPos = dstBefore ? dst->sources_.Find(dstBefore) : -1;
    if (dstPos < 0)
        dstPos = dst->GetSrcCount();
    int srcPos = -1;
    if (!oneWay) {
        srcPos = srcBefore ? src->destinations_.Find(srcBefore) : -1;
        if (srcPos < 0)
            srcPos = src->GetDstCount();
    }

    // The views are fixed now; a handler that adds a view meanwhile does not
    // take part in this connection.
    const std::vector<FbxConnectionPoint*> dstViews = dst->views_;
    const std::vector<FbxConnectionPoint*> srcViews =
        oneWay ? std::vector<FbxConnectionPoint*>() : src->views_;
    // Each view may refuse the connection for itself without stopping it. Positions must be worked
    // out before the insertion, because ViewPosition compares the view with a list that does not
    // yet hold the new entry.
    for (std::size_t k = 0; k < dstViews.size(); ++k) {
        FbxConnectionPoint* v = dstViews[k];
        if ((v->flags_ & eAcceptSrc) && v->Accepts(v->filter_, src, type) &&
            v->ConnectNotify(eRequestSrc, v, -1, src, type, nullptr))
            dstViewPos[k] = ViewPosition(dst->sources_, v->sources_, dstPos);
    }
    for (std::size_t k = 0; k < srcViews.size(); ++k) {
        FbxConnectionPoint* v = srcViews[k];
        if ((v->flags_ & eAcceptDst) && v->Accepts(v->filter_, dst, type) &&
            v->ConnectNotify(eRequestDst, v, -1, dst, type, nullptr))
            srcViewPos[k] = ViewPosition(src->destinations_, v->destinations_, srcPos);
    }
    for (std::size_t k = 0; k < dstViews.size(); ++k)
        if (dstViewPos[k] >= 0)
            dstViews[k]->ConnectNotify(eAddingSrc, dstViews[k], -1, src, type, nullptr);
    for (std::size_t k = 0; k < srcViews.size(); ++k)
        if (srcViewPos[k] >= 0)
            srcViews[k]->ConnectNotify(eAddingDst, srcViews[k], -1, dst, type, nullptr);

    // A pair already connected is found in the shorter of its two lists.
    if (oneWay)
        dst->mayRepeatPeers_ = dst->tookOneWaySource_ = true;
    else if (!dst->mayRepeatPeers_ || !src->mayRepeatPeers_) {
        // The search comes before the insertion, so a hit means that the pair is about to be
        // stored a second time. The marks then make DisconnectConnection search from the front,
        // since FindSingle needs unique peers.
        const bool repeated = src->destinations_.Size() < dst->sources_.Size()
                                  ? src->destinations_.Find(dst) >= 0
                                  : dst->sources_.Find(src) >= 0;
        if (repeated)
            dst->mayRepeatPeers_ = src->mayRepeatPeers_ = true;
    }
    // The lists of roots and views are changed before the first Added event goes out, so handlers
    // find them already in agreement.
    dst->sources_.Insert(dstPos, Connection{src, type});
    if (!oneWay)
        src->destinations_.Insert(srcPos, Connection{dst, type});
    for (std::size_t k = 0; k < dstViews.size(); ++k)
        if (dstViewPos[k] >= 0)
            dstViews[k]->sources_.Insert(dstViewPos[k], Connection{src, type});
    for (std::size_t k = 0; k < srcViews.size(); ++k)
        if (srcViewPos[k] >= 0)
            srcViews[k]->destinations_.Insert(srcViewPos[k], Connection{dst, type});

    dst->ConnectNotify(eAddedSrc, dst, dstPos, src, type, nullptr);
    if (!oneWay)
        src->ConnectNotify(eAddedDst, src, srcPos, dst, type, nullptr);
    for (std::size_t k = 0; k < dstViews.size(); ++k)
        if (dstViewPos[k] >= 0)
            dstViews[k]->ConnectNotify(eAddedSrc, dstViews[k], dstViewPos[k], src, type, nullptr);
    for (std::size_t k = 0; k < srcViews.size(); ++k)
        if (srcViewPos[k] >= 0)
            srcViews[k]->ConnectNotify(eAddedDst, srcViews[k], srcViewPos[k], dst, type, nullptr);
    return true;
}

// Takes out one connection of the pair after mapping views to their roots. False means that
// nothing was removed: a missing root, a peer refused by flag or filter, or no entry at either
// end.
bool FbxConnectionPoint::DisconnectConnection(FbxConnectionPoint* src, FbxConnectionPoint* dst) {
    if (!src || !dst)
        return false;
    src = src->Root();
    dst = dst->Root();
    if (!src || !dst)
        return false;
    if (!(dst->flags_ & eAcceptSrc) || (dst->filter_ && !dst->filter_->IsValid(src)))
        return false;
    if (!(src->flags_ & eAcceptDst) || (src->filter_ && !src->filter_->IsValid(dst)))
        return false;

    // Disconnecting removes the first entry of the pair; without repeats it
    // is the only one, and the search may start from the ends and from the
    // place of the list's latest edit.
    const bool unique = !dst->mayRepeatPeers_ && !src->mayRepeatPeers_;
    const auto find = [unique](const List& list, const FbxConnectionPoint* peer) {
        return unique ? list.FindSingle(peer) : list.Find(peer);
    };
    const int i = find(dst->sources_, src);
    const int j = find(src->destinations_, dst);
    // After a one-way connection only the destination's list has the entry, so one index may be
    // -1; the steps below are tied to the index of their own end.
    if (i < 0 && j < 0)
        return false;
    const uint32_t type = i >= 0 ? dst->sources_[i].type : src->destinations_[j].type;

    // These views are chosen by flag and filter alone and told with index -1, even if they hold no
    // entry. The Removed events go only to views that really lost one, with its former position.
    std::vector<FbxConnectionPoint*> dstAffected, srcAffected;
    if (i >= 0)
        for (FbxConnectionPoint* v : dst->views_)
            if ((v->flags_ & eAcceptSrc) && (!v->filter_ || v->filter_->IsValid(src)))
                dstAffected.push_back(v);
    if (j >= 0)
        for (FbxConnectionPoint* v : src->views_)
            if ((v->flags_ & eAcceptDst) && (!v->filter_ || v->filter_->IsValid(dst)))
                srcAffected.push_back(v);

    if (i >= 0)
        dst->ConnectNotify(eRemovingSrc, dst, i, src, type, nullptr);
    if (j >= 0)
        src->ConnectNotify(eRemovingDst, src, j, dst, type, nullptr);
    for (FbxConnectionPoint* v : dstAffected)
        v->ConnectNotify(eRemovingSrc, v, -1, src, type, nullptr);
    for (FbxConnectionPoint* v : srcAffected)
        v->ConnectNotify(eRemovingDst, v, -1, dst, type, nullptr);

    // A view holds only what its flag and filter take, so the views that
    // would not take the peer are not searched: on a point with many views
    // and a long list, reading every view in full made each disconnect cost
    // the whole list.
    std::vector<std::pair<FbxConnectionPoint*, int>> dstRemoved, srcRemoved;
    for (FbxConnectionPoint* v : dst->views_) {
        if (!(v->flags_ & eAcceptSrc) || (v->filter_ && !v->filter_->IsValid(src)))
            continue;
        const int k = find(v->sources_, src);
        if (k >= 0) {
            v->sources_.Erase(k);
            dstRemoved.emplace_back(v, k);
        }
    }
    for (FbxConnectionPoint* v : src->views_) {
        if (!(v->flags_ & eAcceptDst) || (v->filter_ && !v->filter_->IsValid(dst)))
            continue;
        const int k = find(v->destinations_, dst);
        if (k >= 0) {
            v->destinations_.Erase(k);
            srcRemoved.emplace_back(v, k);
        }
    }
    if (i >= 0)
        dst->sources_.Erase(i);
    if (j >= 0)
        src->destinations_.Erase(j);

    if (i >= 0)
        dst->ConnectNotify(eRemovedSrc, dst, i, src, type, nullptr);
    if (j >= 0)
        src->ConnectNotify(eRemovedDst, src, j, dst, type, nullptr);
    for (auto& [v, k] : dstRemoved)
        v->ConnectNotify(eRemovedSrc, v, k, src, type, nullptr);
    for (auto& [v, k] : srcRemoved)
        v->ConnectNotify(eRemovedDst, v, k, dst, type, nullptr);

    // Only the source is asked, and its answer holds for both ends. Cleanup stands last, and
    // neither point is used here after its own.
    if (!src->DefersCleanup(dst, src)) {
        dst->Cleanup(dst);
        src->Cleanup(src);
    }
    return true;
}

bool FbxConnectionPoint::DisconnectAllSrc() {
    bool all = true;
    // Going backwards keeps the positions still to be visited. If the list became shorter
    // meanwhile, say 3 long while i is 5, i is set to 3 and the loop's step continues at 2.
    for (int i = GetSrcCount() - 1; i >= 0; --i) {
        if (i >= GetSrcCount()) {
            i = GetSrcCount();
            continue;
        }
        // The call stands before `all`, so an earlier failure does not stop the later disconnects.
        all = DisconnectConnection(sources_[i].peer, this) && all;
    }
    return all;
}

bool FbxConnectionPoint::DisconnectAllDst() {
    bool all = true;
    for (int i = GetDstCount() - 1; i >= 0; --i) {
        if (i >= GetDstCount()) {
            i = GetDstCount();
            continue;
        }
        all = DisconnectConnection(this, destinations_[i].peer) && all;
    }
    return all;
}

void FbxConnectionPoint::DisconnectAll() {
    // A view's entries are copies of its root's connections, so destroying a view must not cut
    // those; only the views below it go.
    if (!IsAView()) {
        DisconnectAllSrc();
        DisconnectAllDst();
    }
    DestroyViews();
}

namespace {

void NotifyWithViews(FbxConnectionPoint* point, const std::vector<FbxConnectionPoint*>& views, int event,
                     FbxConnectionPoint* peer, uint32_t type, FbxConnectionPoint* other) {
    point->ConnectNotify(event, point, -1, peer, type, other);
    for (FbxConnectionPoint* v : views)
        v->ConnectNotify(event, v, -1, peer, type, other);
}

} // namespace

// Gives the new destination the old one's place in this point's list. The new connection has type
// 0; the old type only goes to the events. If the connect is refused after the disconnect, the
// result is false and the old connection stays removed.
bool FbxConnectionPoint::ReplaceDst(FbxConnectionPoint* oldDst, FbxConnectionPoint* newDst, int newSrcIndex) {
    const int pos = FindDst(oldDst);
    // A replacement that cannot connect would only disconnect: refuse it first.
    if (pos < 0 || !newDst || newDst == this)
        return false;
    const uint32_t type = destinations_[pos].type;
    NotifyWithViews(oldDst, oldDst->views_, eReplacingAtDstEnd, this, type, newDst);
    NotifyWithViews(this, views_, eReplacingAtSrcEnd, oldDst, type, newDst);
    bool result = false;
    if (DisconnectConnection(this, oldDst)) {
        // With destinations X Y Z and Y replaced, pos is 1 and GetDst(1) is now Z, so the new one
        // lands between X and Z. If the old one was last, null means append.
        FbxConnectionPoint* before = GetDst(pos);
        result = ConnectBefore(this, before, newDst, newDst->GetSrc(newSrcIndex), 0);
    }
    // The Replaced events follow even when the replacement failed, so the Replacing events get
    // their counterparts.
    NotifyWithViews(oldDst, oldDst->views_, eReplacedAtDstEnd, this, type, newDst);
    NotifyWithViews(this, views_, eReplacedAtSrcEnd, oldDst, type, newDst);
    Cleanup(this);
    oldDst->Cleanup(oldDst);
    return result;
}

// The mirror of ReplaceDst: the new source takes the old one's place here, and newDstIndex picks
// this point's place among the new source's destinations, where an index out of range means the
// end.
bool FbxConnectionPoint::ReplaceSrc(FbxConnectionPoint* oldSrc, FbxConnectionPoint* newSrc, int newDstIndex) {
    const int pos = FindSrc(oldSrc);
    if (pos < 0 || !newSrc || newSrc == this)
        return false;
    const uint32_t type = sources_[pos].type;
    NotifyWithViews(this, views_, eReplacingAtDstEnd, oldSrc, type, newSrc);
    NotifyWithViews(oldSrc, oldSrc->views_, eReplacingAtSrcEnd, this, type, newSrc);
    bool result = false;
    if (DisconnectConnection(oldSrc, this)) {
        FbxConnectionPoint* before = GetSrc(pos);
        result = ConnectBefore(newSrc, newSrc->GetDst(newDstIndex), this, before, 0);
    }
    NotifyWithViews(this, views_, eReplacedAtDstEnd, oldSrc, type, newSrc);
    NotifyWithViews(oldSrc, oldSrc->views_, eReplacedAtSrcEnd, this, type, newSrc);
    oldSrc->Cleanup(oldSrc);
    Cleanup(this);
    return result;
}

bool FbxConnectionPoint::SetSrcAt(int index, FbxConnectionPoint* src) {
    // An index inside the list replaces; one outside it, negative included, appends. The -1 puts
    // this point at the end of the new source's destinations.
    if (index >= 0 && index < GetSrcCount())
        return ReplaceSrc(sources_[index].peer, src, -1);
    return ConnectSrc(src, 0);
}

bool FbxConnectionPoint::SetDstAt(int index, FbxConnectionPoint* dst) {
    if (index >= 0 && index < GetDstCount())
        return ReplaceDst(destinations_[index].peer, dst, -1);
    return ConnectDst(dst, 0);
}

// `to` is counted before the entry is taken out, and the entry ends up in front of the one that
// stood there. In A B C D, from 1 to 3 gives A C B D and the new index 2; `to` = 4 moves B to the
// end.
bool FbxConnectionPoint::MoveSrcAt(int from, int to) {
    if (IsAView()) {
        // View positions name peers of the root's list.
        FbxConnectionPoint* root = Root();
        if (!root || from < 0 || from >= GetSrcCount() || to < 0 || to > GetSrcCount())
            return false;
        const int rootFrom = root->FindSrc(sources_[from].peer);
        const int rootTo = to == GetSrcCount() ? root->GetSrcCount() : root->FindSrc(sources_[to].peer);
        return root->MoveSrcAt(rootFrom, rootTo);
    }
    const int n = GetSrcCount();
    if (from < 0 || from >= n || to < 0 || to > n)
        return false;
    // Both targets leave the order as it is, so this is a success without events.
    if (to == from || to == from + 1)
        return true;
    const Connection moved = sources_[from];
    // Views are reordered before this list, since ViewIndexOf and ViewPosition compare them with
    // the order before the move. A view that left the entry out is passed over.
    for (FbxConnectionPoint* v : views_) {
        const int vFrom = ViewIndexOf(sources_, v->sources_, from);
        if (vFrom < 0)
            continue;
        const int vTo = ViewPosition(sources_, v->sources_, to);
        if (vTo != vFrom && vTo != vFrom + 1)
            v->sources_.Move(vFrom, vTo);
    }
    ConnectNotify(eMovingSrc, this, from, moved.peer, moved.type, nullptr);
    sources_.Move(from, to);
    const int now = to > from ? to - 1 : to;
    ConnectNotify(eMovedSrc, this, now, moved.peer, moved.type, nullptr);
    return true;
}

bool FbxConnectionPoint::MoveSrcToPositionOf(FbxConnectionPoint* src, FbxConnectionPoint* other) {
    FbxConnectionPoint* root = Root();
    if (!root || !src || !other || src == other)
        return false;
    const int from = root->FindSrc(src);
    const int at = root->FindSrc(other);
    if (from < 0 || at < 0)
        return false;
    // Moving towards the end needs one more, as taking the entry out shifts the target down. In A
    // B C D, A to C's place is from 0 to 3 and gives B C A D; D to B's place is from 3 to 1 and
    // gives A D B C.
    return root->MoveSrcAt(from, from < at ? at + 1 : at);
}

bool FbxConnectionPoint::SwapSrc(int i, int j) {
    if (i < 0 || j < 0 || i >= GetSrcCount() || j >= GetSrcCount())
        return false;
    if (i == j)
        return true;
    FbxConnectionPoint* root = Root();
    if (!root)
        return false;
    int a = root->FindSrc(sources_[i].peer);
    int b = root->FindSrc(sources_[j].peer);
    if (a < 0 || b < 0)
        return false;
    if (a > b)
        std::swap(a, b);
    // The first move puts the earlier entry just behind the later one, which then stands at b - 1
    // and is moved to a. In A B C D with 0 and 2 the list becomes B C A D and then C B A D.
    return root->MoveSrcAt(a, b + 1) && root->MoveSrcAt(b - 1, a);
}

FbxConnectionPoint* FbxConnectionPoint::GetSrc(int index) const {
    return (index >= 0 && index < GetSrcCount()) ? sources_[index].peer : nullptr;
}

FbxConnectionPoint* FbxConnectionPoint::GetDst(int index) const {
    return (index >= 0 && index < GetDstCount()) ? destinations_[index].peer : nullptr;
}

uint32_t FbxConnectionPoint::GetSrcType(int index) const {
    return (index >= 0 && index < GetSrcCount()) ? sources_[index].type : 0;
}

uint32_t FbxConnectionPoint::GetDstType(int index) const {
    return (index >= 0 && index < GetDstCount()) ? destinations_[index].type : 0;
}

int FbxConnectionPoint::FindSrc(const FbxConnectionPoint* peer) const { return sources_.Find(peer); }

int FbxConnectionPoint::FindDst(const FbxConnectionPoint* peer) const { return destinations_.Find(peer); }

// A point that never took a one-way source holds each of its sources in the
// source's destinations too, and the other way round: the shorter list then
// tells, which keeps a check before each of many connections to one point
// from reading that point's whole list every time.
bool FbxConnectionPoint::IsConnectedSrc(const FbxConnectionPoint* peer) const {
    // Views are excluded because their lists may lack what their filter refused. With 1000 sources
    // here and 2 destinations on the peer, only those 2 entries are read.
    if (peer && !IsAView() && !peer->IsAView() && !tookOneWaySource_ && peer->GetDstCount() < GetSrcCount())
        return peer->destinations_.Find(this) >= 0;
    return FindSrc(peer) >= 0;
}

bool FbxConnectionPoint::IsConnectedDst(const FbxConnectionPoint* peer) const {
    // Here the peer is the destination, so its one-way mark counts: its sources could name this
    // point while this point's destinations do not name it.
    if (peer && !IsAView() && !peer->IsAView() && !peer->tookOneWaySource_ &&
        peer->GetSrcCount() < GetDstCount())
        return peer->sources_.Find(this) >= 0;
    return FindDst(peer) >= 0;
}

// Judges the peer alone, without a connection type. DisconnectConnection applies the same test,
// while connecting uses the typed one.
bool FbxConnectionPoint::IsValidSrc(FbxConnectionPoint* peer) const {
    return (flags_ & eAcceptSrc) && (!filter_ || filter_->IsValid(peer));
}

bool FbxConnectionPoint::IsValidDst(FbxConnectionPoint* peer) const {
    return (flags_ & eAcceptDst) && (!filter_ || filter_->IsValid(peer));
}

bool FbxConnectionPoint::IsValidSrcConnection(FbxConnectionPoint* peer, uint32_t type) const {
    return (flags_ & eAcceptSrc) && Accepts(filter_, peer, type);
}

bool FbxConnectionPoint::IsValidDstConnection(FbxConnectionPoint* peer, uint32_t type) const {
    return (flags_ & eAcceptDst) && Accepts(filter_, peer, type);
}

bool FbxConnectionPoint::RequestValidSrcConnection(FbxConnectionPoint* peer, uint32_t type) {
    return IsValidSrcConnection(peer, type) && ConnectNotify(eRequestSrc, this, -1, peer, type, nullptr);
}

bool FbxConnectionPoint::RequestValidDstConnection(FbxConnectionPoint* peer, uint32_t type) {
    return IsValidDstConnection(peer, type) && ConnectNotify(eRequestDst, this, -1, peer, type, nullptr);
}

FbxConnectionPoint* FbxConnectionPoint::FindView(FbxConnectionPointFilter* filter) const {
    // The newest view is looked at first, and a view without a filter does not match.
    for (auto it = views_.rbegin(); it != views_.rend(); ++it) {
        FbxConnectionPointFilter* own = (*it)->filter_;
        // The same filter object always selects the same connections, even a
        // filter whose IsEqual never answers true.
        if (own && (own == filter || own->IsEqual(filter)))
            return *it;
    }
    return nullptr;
}

FbxConnectionPoint* FbxConnectionPoint::GetView(FbxConnectionPointFilter* filter) {
    if (!filter)
        return this;
    if (FbxConnectionPoint* found = FindView(filter))
        return found;
    auto* view = new FbxConnectionPoint(nullptr);
    // The parent is set before SetFilter, which then enters the view in this point's views and
    // fills it. eOwnedView makes this point delete the view in DestroyViews.
    view->parent_ = this;
    view->SetFilter(filter, eView);
    view->flags_ |= eOwnedView;
    return view;
}

void FbxConnectionPoint::AddView(FbxConnectionPoint* view) {
    if (!view || view == this)
        return;
    view->flags_ |= eView;
    if (view->parent_ == this) {
        // SetParent returns at once for an unchanged parent, so a child that was not yet a listed
        // view is entered here; one already listed is left alone.
        if (std::find(views_.begin(), views_.end(), view) == views_.end()) {
            views_.push_back(view);
            view->FillView();
        }
        return;
    }
    view->SetParent(this);
}

// Copies in the parent's order, which keeps the view a subsequence of it. No handler is asked and
// no event is sent; without a parent both lists end up empty.
void FbxConnectionPoint::FillView() {
    sources_.Clear();
    destinations_.Clear();
    if (!parent_)
        return;
    if (flags_ & eAcceptSrc)
        for (int i = 0; i < parent_->sources_.Size(); ++i)
            if (Accepts(filter_, parent_->sources_[i].peer, parent_->sources_[i].type))
                sources_.Append(parent_->sources_[i]);
    if (flags_ & eAcceptDst)
        for (int i = 0; i < parent_->destinations_.Size(); ++i)
            if (Accepts(filter_, parent_->destinations_[i].peer, parent_->destinations_[i].type))
                destinations_.Append(parent_->destinations_[i]);
}

void FbxConnectionPoint::SetFilter(FbxConnectionPointFilter* filter, uint32_t viewFlag) {
    FbxConnectionPointFilter* previous = filter_;
    // The new filter is taken before the previous one is released at the end, so setting the same
    // filter again cannot drop its last reference in between.
    filter_ = filter ? filter->Ref() : nullptr;
    const bool wasView = IsAView();
    const bool nowView = (viewFlag & eView) != 0;
    if (wasView != nowView) {
        flags_ = nowView ? (flags_ | eView) : (flags_ & ~uint32_t(eView));
        if (parent_) {
            if (nowView) {
                parent_->views_.push_back(this);
                FillView();
            } else {
                auto& list = parent_->views_;
                list.erase(std::remove(list.begin(), list.end(), this), list.end());
            }
        }
    } else if (nowView && parent_ && filter_ != previous) {
        // A view whose filter changes must show what the new filter selects.
        FillView();
    }
    if (previous)
        previous->Unref();
}

void FbxConnectionPoint::SetParent(FbxConnectionPoint* parent) {
    if (parent == parent_)
        return;
    if (parent) {
        // The recursive call takes a view off its old parent's list before it enters the new one.
        if (parent_)
            SetParent(nullptr);
        parent_ = parent;
        if (IsAView()) {
            parent->views_.push_back(this);
            FillView();
        }
        return;
    }
    if (IsAView() && parent_) {
        auto& list = parent_->views_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    parent_ = nullptr;
}

void FbxConnectionPoint::DestroyViews() {
    while (!views_.empty()) {
        FbxConnectionPoint* view = views_.back();
        // The view is taken off the list and its parent cleared before the delete, so its
        // destructor does not reach back into this list. Views without eOwnedView are only
        // detached.
        views_.pop_back();
        view->parent_ = nullptr;
        if (view->flags_ & eOwnedView)
            delete view;
    }
}

} // namespace fbx
