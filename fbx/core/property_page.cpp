/*
 * Keeps a page's properties as entries sorted by id and answers for an id from the nearest page
 * along the instance-of chain that holds the wanted part. Info, value and flags are resolved
 * separately, so an instance stores just its overrides. Setters reach an own entry through
 * OwnEntryForWrite, and EraseIfEmpty drops one left holding nothing. Pages of one chain share an
 * id counter, so an id names the same property along the whole chain. Tree walks merge the levels
 * with Cursor; name lookups use an optional index with a scan behind it.
 */
#include "fbx/core/property_page.h"

#include <algorithm>
#include <climits>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "fbx/core/ascii_case.h"
#include "fbx/core/fbx_time.h"

namespace fbx {

// ---------------------------------------------------------------------------
// Shared records

namespace {

// Intrusive counted pointer for the records below, which carry their own refs field starting at 0;
// the first Ref to take a record owns it. The count is a plain int, so sharing a record between
// threads needs outside locking.
template <typename T> class Ref {
public:
    Ref() = default;
    explicit Ref(T* p) : p_(p) {
        if (p_)
            ++p_->refs;
    }
    Ref(const Ref& o) : Ref(o.p_) {}
    Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    // The by-value parameter serves copy and move alike. The old record is released when the
    // parameter dies, after the swap, so self-assignment cannot free the record it is about to
    // keep.
    Ref& operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~Ref() { reset(); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() {
        if (p_ && --p_->refs == 0)
            delete p_;
        p_ = nullptr;
    }

private:
    T* p_ = nullptr;
};

} // namespace

// Codes whose values are plain bytes of at most 32 with an all-zero fresh
// value live inside the record; the others are value objects of their own.
namespace {

constexpr std::size_t kInlineValueSize = 32;

// A type listed here is never passed to FbxTypeAllocate or FbxTypeDeallocate, so it must need
// neither construction nor destruction.
bool StoredInline(EFbxType type) {
    switch (type) {
    case eFbxChar:
    case eFbxUChar:
    case eFbxShort:
    case eFbxUShort:
    case eFbxUInt:
    case eFbxLongLong:
    case eFbxULongLong:
    case eFbxBool:
    case eFbxInt:
    case eFbxFloat:
    case eFbxDouble:
    case eFbxDouble2:
    case eFbxDouble3:
    case eFbxDouble4:
    case eFbxEnum:
    case eFbxTime:
        return true;
    default:
        return false;
    }
}

} // namespace

// FbxDouble4 is the widest inline type: four 8-byte doubles fill the 32 bytes exactly. A wider
// type added to StoredInline would write past the buffer unless kInlineValueSize grows with it.
static_assert(std::is_trivially_copyable_v<FbxDouble4> && sizeof(FbxDouble4) <= kInlineValueSize, "");
static_assert(std::is_trivially_copyable_v<FbxTime> && sizeof(FbxTime) == sizeof(FbxLongLong), "");

// One typed value, with data pointing either into the record's own bytes or at storage from
// FbxTypeAllocate. An undefined type has null data, so readers test data before they use it. The
// type stays as constructed; writes convert to it.
struct FbxPropertyValue {
    explicit FbxPropertyValue(EFbxType t) : type(t) {
        if (StoredInline(t))
            data = bytes;
        else if (t != eFbxUndefined)
            data = FbxTypeAllocate(t);
    }
    ~FbxPropertyValue() {
        // Inline data is part of this record and must not be handed to the type deallocator.
        if (data && data != bytes)
            FbxTypeDeallocate(type, data);
    }
    // A memberwise copy would leave data pointing into the other record's bytes, or release one
    // allocation twice. CopyOf is the way to duplicate a value.
    FbxPropertyValue(const FbxPropertyValue&) = delete;
    FbxPropertyValue& operator=(const FbxPropertyValue&) = delete;

    static FbxPropertyValue* CopyOf(const FbxPropertyValue& other) {
        auto* copy = new FbxPropertyValue(other.type);
        if (copy->data && other.data)
            FbxTypeCopy(copy->data, copy->type, other.data, other.type);
        return copy;
    }

    int refs = 0;
    EFbxType type;
    void* data = nullptr;
    // Zeroed here, which gives inline types their fresh value. The alignment lets the buffer hold
    // doubles as well as smaller types.
    alignas(double) unsigned char bytes[kInlineValueSize] = {};
};

// What describes a property apart from its value and flags. One record can be shared by entries of
// several pages, so changes go through InfoForWrite, which copies a shared record first.
struct FbxPropertyInfo {
    FbxPropertyInfo(FbxSymbol n, EFbxType t, FbxPropertyPage* dt) : name(n), type(t), dataType(dt) {}

    // A copy that carries everything: name, label, type, user data, limits
    // and enum items.
    static FbxPropertyInfo* CopyOf(const FbxPropertyInfo& o) {
        auto* copy = new FbxPropertyInfo(o.name, o.type, o.dataType);
        copy->label = o.label;
        copy->userData = o.userData;
        // Limits are duplicated, not shared, because WriteLimit writes into an existing limit in
        // place and would otherwise change the original info too.
        if (o.minimum)
            copy->minimum = Ref<FbxPropertyValue>(FbxPropertyValue::CopyOf(*o.minimum));
        if (o.maximum)
            copy->maximum = Ref<FbxPropertyValue>(FbxPropertyValue::CopyOf(*o.maximum));
        if (o.enumItems)
            copy->enumItems = std::make_unique<std::vector<std::string>>(*o.enumItems);
        return copy;
    }

    int refs = 0;
    FbxSymbol name;
    FbxSymbol label;
    EFbxType type;             // the base type code, data-type pages followed through
    // A plain pointer that is not counted: the info does not keep the data-type page alive.
    FbxPropertyPage* dataType; // null when the info carries only a code
    void* userData = nullptr;
    Ref<FbxPropertyValue> minimum;
    Ref<FbxPropertyValue> maximum;
    std::unique_ptr<std::vector<std::string>> enumItems;
};

// Ties a connection point to the property it stands for. The point gets this record as its owner,
// which is how FromConnectionPoint finds the page and id again. The record has its own allocation,
// so the point's address holds when entries shift inside the vector.
struct FbxPropertyConnection {
    FbxPropertyConnection(FbxPropertyPage* p, int i) : point(this), page(p), id(i) {}
    int refs = 0;
    FbxConnectionPoint point;
    FbxPropertyPage* page;
    int id;
};

// What one page itself stores for an id. A missing info or value, or a flag bit outside the mask,
// means that the answer comes from further along the chain. The parent is an id too, -1 for the
// root.
struct FbxPropertyPage::Entry {
    int id;
    int parent;
    FbxPropertyFlags flags;
    bool removed = false; // destroyed on this page while a page it inherits from still has it
    Ref<FbxPropertyInfo> info;
    Ref<FbxPropertyValue> value;
    Ref<FbxPropertyConnection> connection;

    // An entry that says nothing beyond what the chain says can be erased without changing any
    // answer. A removed mark is not empty: erasing it would bring the inherited property back.
    bool Empty() const { return !removed && !info && !value && !connection && flags.mask == 0; }
};

// Shared by a page and its instances, directly or through further instances, so an id given out on
// one of them is never given out again on another.
struct FbxPropertyPage::IdCounter {
    int refs = 0;
    int next = 0;
};

// Maps a parent id and a pooled name to a child id. Names compare by symbol key, so a lookup
// hashes a pointer and not the text.
struct FbxPropertyPage::NameIndex {
    struct Key {
        int parent;
        const void* name;
        bool operator==(const Key& o) const { return parent == o.parent && name == o.name; }
    };
    struct Hash {
        std::size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.name) * 31u + static_cast<std::size_t>(k.parent);
        }
    };
    std::unordered_map<Key, int, Hash> ids;
};

// Walks the ids of a page and its instance-of chain in ascending order, each
// id once, as the nearest page shows it.
class FbxPropertyPage::Cursor {
public:
    // Levels are stored nearest page first, each placed at its first entry with an id above
    // `after`; -1 therefore starts at the root. The cursor keeps positions and entry pointers, so
    // the pages it walks must not gain or lose entries meanwhile.
    Cursor(const FbxPropertyPage* page, int after) {
        for (const FbxPropertyPage* p = page; p; p = p->instanceOf_) {
            auto it = std::upper_bound(p->entries_.begin(), p->entries_.end(), after,
                                       [](int id, const Entry& e) { return id < e.id; });
            const Level level{p, static_cast<std::size_t>(it - p->entries_.begin())};
            if (count_ < kInline)
                inline_[count_++] = level;
            else
                more_.push_back(level);
        }
    }

    // Takes the smallest id waiting on any level and steps past it on all levels that hold it.
    // With own ids 2 and 5 over a template with 0, 1, 2 and 3, the walk gives 0, 1, 2, 3, 5, and
    // `nearest` for 2 is the page's own entry.
    bool Next() {
        for (;;) {
            int best = INT_MAX;
            bool any = false;
            const std::size_t total = count_ + more_.size();
            for (std::size_t k = 0; k < total; ++k)
                if (const Level& l = At(k); l.pos < l.page->entries_.size()) {
                    best = std::min(best, l.page->entries_[l.pos].id);
                    any = true;
                }
            if (!any)
                return false;
            nearest = nullptr;
            info = nullptr;
            bool hidden = false;
            for (std::size_t k = 0; k < total; ++k) {
                Level& l = At(k);
                if (l.pos >= l.page->entries_.size() || l.page->entries_[l.pos].id != best)
                    continue;
                // The position advances even when the entry is hidden, or the next step would meet
                // the same id again.
                const Entry& e = l.page->entries_[l.pos++];
                if (hidden)
                    continue;
                if (!nearest)
                    nearest = &e;
                // A removed mark hides what lies beyond it. If the mark is the nearest entry, the
                // id is skipped altogether; if it lies further along, nearer entries still count
                // but no info is taken from behind it.
                if (e.removed)
                    hidden = true;
                else if (!info && e.info)
                    info = e.info.get();
            }
            id = best;
            if (!nearest->removed)
                return true;
        }
    }

    int id = -1;
    const Entry* nearest = nullptr;
    const FbxPropertyInfo* info = nullptr;

private:
    struct Level {
        const FbxPropertyPage* page;
        std::size_t pos;
    };
    // Chains are short (object, template, now and then a clone source), so
    // the levels live inline and a walk step allocates nothing.
    static constexpr std::size_t kInline = 4;
    // With four inline levels, k = 3 reads inline_[3] and k = 4 reads more_[0].
    Level& At(std::size_t k) { return k < kInline ? inline_[k] : more_[k - kInline]; }
    Level inline_[kInline] = {};
    std::size_t count_ = 0;
    std::vector<Level> more_;
};

// ---------------------------------------------------------------------------
// Construction and destruction

FbxPropertyPage::FbxPropertyPage(FbxPropertyPage* instanceOf, IdCounter* counter)
    : instanceOf_(instanceOf), counter_(counter) {
    ++counter_->refs;
}

FbxPropertyPage::~FbxPropertyPage() {
    // Entries are released while the other members still exist, so whatever their records do on
    // destruction meets an intact page.
    entries_.clear();
    if (--counter_->refs == 0)
        delete counter_;
}

// The root is the first property added and the counter starts at 0, so its id is 0. The rest of
// the code relies on that.
FbxPropertyPage* FbxPropertyPage::CreatePage(const char* name, EFbxType type) {
    auto* page = new FbxPropertyPage(nullptr, new IdCounter);
    page->AddWithTypeCode(-1, name, type);
    return page;
}

// A base data type passes its type code and children on to the new root. Without one the root is
// undefined and holds no value storage.
FbxPropertyPage* FbxPropertyPage::CreateDataTypePage(const char* name, FbxPropertyPage* baseDataType) {
    auto* page = new FbxPropertyPage(nullptr, new IdCounter);
    if (baseDataType)
        page->AddWithDataType(-1, name, baseDataType);
    else
        page->AddWithTypeCode(-1, name, eFbxUndefined);
    return page;
}

// The instance starts with no entries and shows everything through the chain. It shares the
// counter, so properties added later on either page cannot collide. The slot remembers its place
// in the instance list for DestroyPage.
FbxPropertyPage* FbxPropertyPage::CreatePageInstanceOf(FbxPropertyPage* instanceOf) {
    if (!instanceOf)
        return nullptr;
    auto* page = new FbxPropertyPage(instanceOf, instanceOf->counter_);
    page->instanceSlot_ = instanceOf->instances_.size();
    instanceOf->instances_.push_back(page);
    return page;
}

FbxPropertyPage* FbxPropertyPage::GetInstance(int i) const {
    return (i >= 0 && i < GetInstanceCount()) ? instances_[i] : nullptr;
}

void FbxPropertyPage::TakeInheritedFrom(const FbxPropertyPage& page) {
    // Everything this page shows through `page` becomes its own. Infos are
    // shared, not rebuilt, so labels, limits and enum items survive; setters
    // copy a shared info before they change it.
    std::vector<Entry> taken;
    // The walk covers `page` and everything behind it, because the caller cuts the link
    // completely. It must run while instanceOf_ is still set, since EffectiveFlags below reads the
    // chain from this page.
    for (Cursor c(&page, -1); c.Next();) {
        Entry* own = OwnEntry(c.id);
        // This page had hidden the property. With the chain gone there is nothing left to hide, so
        // the mark is cleared and the final pass erases the entry.
        if (own && own->removed) {
            own->removed = false; // marked for erasure below
            own->flags.mask = 0;
            continue;
        }
        Entry add{c.id, c.nearest->parent, {}, false, {}, {}, {}};
        Entry& e = own ? *own : add;
        if (!e.info && c.info)
            e.info = Ref<FbxPropertyInfo>(const_cast<FbxPropertyInfo*>(c.info));
        // Values are copied where infos are shared, because SetValue writes into an own value
        // without asking who else holds it.
        if (!e.value)
            if (FbxPropertyValue* v = page.FindValue(c.id))
                e.value = Ref<FbxPropertyValue>(FbxPropertyValue::CopyOf(*v));
        // The flags are resolved once and then masked in full, since no chain remains to supply
        // the unmasked bits.
        e.flags.value = EffectiveFlags(c.id);
        e.flags.mask = FbxPropertyFlags::eAllFlags;
        if (!own)
            taken.push_back(std::move(add));
    }
    addedOwn_ = true; // the names it showed through `page` are its own now
    for (Entry& e : taken) {
        auto at = std::lower_bound(entries_.begin(), entries_.end(), e.id,
                                   [](const Entry& x, int id) { return x.id < id; });
        entries_.insert(at, std::move(e));
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.Empty(); }),
                   entries_.end());
}

// Instances outlive the page: each first takes over what it showed through it and then stands
// alone, even if this page had a template of its own. The page deletes itself, so no pointer or
// handle to it may be used afterwards.
void FbxPropertyPage::DestroyPage() {
    for (FbxPropertyPage* instance : instances_) {
        instance->TakeInheritedFrom(*this);
        instance->instanceOf_ = nullptr;
    }
    instances_.clear();
    if (instanceOf_) {
        // The slot is known, so a template with many instances loses one in
        // constant time.
        auto& list = instanceOf_->instances_;
        if (instanceSlot_ < list.size() && list[instanceSlot_] == this) {
            // The last instance moves into the freed slot and its own slot number follows.
            // Removing A from [A, B, C] leaves [C, B] with C at slot 0, so instance indexes are
            // not stable.
            list[instanceSlot_] = list.back();
            list[instanceSlot_]->instanceSlot_ = instanceSlot_;
            list.pop_back();
        }
    }
    delete this;
}

// ---------------------------------------------------------------------------
// Entry storage

FbxPropertyPage::Entry* FbxPropertyPage::OwnEntry(int id) {
    return const_cast<Entry*>(static_cast<const FbxPropertyPage*>(this)->OwnEntry(id));
}

const FbxPropertyPage::Entry* FbxPropertyPage::OwnEntry(int id) const {
    // The check also protects the call to back() that follows.
    if (entries_.empty())
        return nullptr;
    if (entries_.back().id == id) // the entry just added is the usual question
        return &entries_.back();
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const Entry& e, int key) { return e.id < key; });
    return (it != entries_.end() && it->id == id) ? &*it : nullptr;
}

// Finds or inserts the own entry for an id; a new one overrides nothing yet. The parent is used
// just for a new entry. Insertion moves other entries, so earlier entry pointers into this page
// are invalid afterwards.
FbxPropertyPage::Entry& FbxPropertyPage::OwnEntryForWrite(int id, int parentId) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const Entry& e, int key) { return e.id < key; });
    if (it != entries_.end() && it->id == id)
        return *it;
    return *entries_.insert(it, Entry{id, parentId, {}, false, {}, {}, {}});
}

void FbxPropertyPage::EraseIfEmpty(int id) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const Entry& e, int key) { return e.id < key; });
    if (it != entries_.end() && it->id == id && it->Empty())
        entries_.erase(it);
}

const FbxPropertyPage::Entry* FbxPropertyPage::Nearest(int id, const FbxPropertyPage** where) const {
    // The first page with an entry decides, even if that entry holds a mere flag override. The
    // result is good for existence and parent; info and value need FindInfo and FindValue, which
    // look past entries lacking them.
    for (const FbxPropertyPage* p = this; p; p = p->instanceOf_)
        if (const Entry* e = p->OwnEntry(id)) {
            if (e->removed)
                return nullptr;
            if (where)
                *where = p;
            return e;
        }
    return nullptr;
}

// The record found may belong to another page or be shared; callers that change it go through
// InfoForWrite.
FbxPropertyInfo* FbxPropertyPage::FindInfo(int id) const {
    for (const FbxPropertyPage* p = this; p; p = p->instanceOf_)
        if (const Entry* e = p->OwnEntry(id)) {
            if (e->removed)
                return nullptr;
            if (e->info)
                return e->info.get();
        }
    return nullptr;
}

// Resolved apart from the info: a page may override a value and still take name and type from its
// template.
FbxPropertyValue* FbxPropertyPage::FindValue(int id) const {
    for (const FbxPropertyPage* p = this; p; p = p->instanceOf_)
        if (const Entry* e = p->OwnEntry(id)) {
            if (e->removed)
                return nullptr;
            if (e->value)
                return e->value.get();
        }
    return nullptr;
}

int FbxPropertyPage::GetOwnEntryCount() const { return static_cast<int>(entries_.size()); }

bool FbxPropertyPage::Exists(int id) const { return id >= 0 && Nearest(id) != nullptr; }

int FbxPropertyPage::Add(int parentId, FbxPropertyInfo* info, FbxPropertyValue* value, bool copyChildren) {
    // The references take ownership at once, so a refused parent also frees the records the caller
    // made.
    Ref<FbxPropertyInfo> infoRef(info);
    Ref<FbxPropertyValue> valueRef(value);
    if (parentId != -1 && !Exists(parentId))
        return -1;
    // A page that borrowed its chain's index needs its own once it holds a
    // name of its own.
    if (lookupUsers_ > 0 && !nameIndex_)
        BuildNameIndex();
    // Once set, BorrowedNameIndex refuses to lend this page an index from the chain, because that
    // index cannot know the new name.
    addedOwn_ = true;
    const int id = counter_->next++;
    Entry e{id, parentId, {0, FbxPropertyFlags::eAllFlags}, false, infoRef, valueRef, {}};
    // Ids only grow, so a new entry goes last.
    if (entries_.empty() || entries_.back().id < id)
        entries_.push_back(std::move(e));
    else
        entries_.insert(std::lower_bound(entries_.begin(), entries_.end(), id,
                                         [](const Entry& x, int key) { return x.id < key; }),
                        std::move(e));
    if (nameIndex_ && info)
        IndexInsert(parentId, info->name, id);

    // The children of the data type's root are created anew under the property with ids from this
    // page's counter. If the property gets 5 and its type has two plain children, they become 6
    // and 7.
    if (copyChildren && info && info->dataType) {
        const FbxPropertyPage* dt = info->dataType;
        for (int child = dt->GetChild(0); child != -1; child = dt->GetSibling(child)) {
            const FbxPropertyInfo* ci = dt->FindInfo(child);
            if (!ci)
                continue;
            // The child takes over name, type and data type; labels, limits, enum items and user
            // data are not carried. Its value is a copy of the one on the data-type page, or a
            // fresh one. The recursive Add takes grandchildren from the child's own data type.
            auto* childInfo = new FbxPropertyInfo(ci->name, ci->type, ci->dataType);
            const FbxPropertyValue* cv = dt->FindValue(child);
            auto* childValue = cv ? FbxPropertyValue::CopyOf(*cv) : new FbxPropertyValue(ci->type);
            Add(id, childInfo, childValue, true);
        }
    }
    return id;
}

int FbxPropertyPage::AddWithTypeCode(int parentId, const char* name, EFbxType type) {
    // Checked before anything is allocated; eFbxUndefined is accepted and gives a property without
    // value storage.
    if (type < eFbxUndefined || type >= eFbxTypeCount)
        return -1;
    return Add(parentId, new FbxPropertyInfo(FbxSymbol(name), type, nullptr), new FbxPropertyValue(type),
               true);
}

int FbxPropertyPage::AddWithDataType(int parentId, const char* name, FbxPropertyPage* dataType) {
    if (!dataType)
        return -1;
    // The data type's root already carries the base code, so one step is enough even for a type
    // built on another type. The property starts with a fresh value, not that of the root.
    const EFbxType type = dataType->GetType(0);
    return Add(parentId, new FbxPropertyInfo(FbxSymbol(name), type, dataType), new FbxPropertyValue(type),
               true);
}

bool FbxPropertyPage::Destroy(int id) {
    // The root is refused here; it goes with its page through DestroyPage.
    if (id <= 0 || !Exists(id))
        return false;
    const FbxPropertyInfo* info = FindInfo(id);
    // Name and parent are read first, because the index update at the end needs them and the entry
    // no longer answers by then.
    const FbxSymbol name = info ? info->name : FbxSymbol();
    const int parent = GetParent(id);
    // Only this page loses the property: where a page further along the
    // chain still has the id, this page keeps a mark that hides it.
    const bool inheritedToo = instanceOf_ && instanceOf_->Exists(id);
    if (inheritedToo) {
        Entry& e = OwnEntryForWrite(id, parent);
        e.info.reset();
        e.value.reset();
        e.connection.reset();
        e.flags = {};
        e.removed = true;
    } else {
        // The id exists here but not along the chain, so the entry must be on this page and the
        // search cannot miss.
        auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                                   [](const Entry& x, int key) { return x.id < key; });
        entries_.erase(it);
    }
    // Must come after the entry is gone or marked: IndexErase scans for another child of the same
    // name and would otherwise find this one.
    if (nameIndex_)
        IndexErase(parent, name, id);
    return true;
}

// ---------------------------------------------------------------------------
// Tree walks

int FbxPropertyPage::GetNextId(int id) const {
    // Anything below -1 counts as -1, which starts before the root. The given id need not exist.
    Cursor c(this, id < -1 ? -1 : id);
    return c.Next() ? c.id : -1;
}

int FbxPropertyPage::GetParent(int id) const {
    const Entry* e = id >= 0 ? Nearest(id) : nullptr;
    // -1 stands both for the root and for an id that does not exist here.
    return e ? e->parent : -1;
}

int FbxPropertyPage::GetChild(int id) const {
    if (id < 0)
        return -1;
    // The walk can start behind the parent because a parent must exist before its children are
    // added, so their ids are higher. The first match is the oldest child, and GetSibling
    // continues from it in order of creation.
    for (Cursor c(this, id); c.Next();)
        if (c.nearest->parent == id)
            return c.id;
    return -1;
}

int FbxPropertyPage::GetSibling(int id) const {
    const Entry* e = id >= 0 ? Nearest(id) : nullptr;
    if (!e || e->parent == -1)
        return -1;
    for (Cursor c(this, id); c.Next();)
        if (c.nearest->parent == e->parent)
            return c.id;
    return -1;
}

bool FbxPropertyPage::IsDescendentOf(int id, int ancestor) const {
    // The root, or no ancestor at all, accepts any id without a look at the tree. For other
    // ancestors the parent links are climbed, and a property does not count as its own descendent.
    if (ancestor < 1)
        return true;
    for (int p = GetParent(id); p != -1; p = GetParent(p))
        if (p == ancestor)
            return true;
    return false;
}

int FbxPropertyPage::GetFirstDescendent(int id) const {
    if (id < 0 || !Exists(id))
        return -1;
    // Descendents come in id order, not depth first: if 1 and 2 hang under the root and 3 under 1,
    // the order is 1, 2, 3.
    for (Cursor c(this, id); c.Next();)
        if (c.nearest->parent != -1 && IsDescendentOf(c.id, id))
            return c.id;
    return -1;
}

// The id is just a position to continue from, so a caller may destroy the property it stands on
// and still ask for the next one.
int FbxPropertyPage::GetNextDescendent(int ancestor, int id) const {
    if (ancestor < 0 || id < 0)
        return -1;
    for (Cursor c(this, id); c.Next();)
        if (c.nearest->parent != -1 && IsDescendentOf(c.id, ancestor))
            return c.id;
    return -1;
}

// ---------------------------------------------------------------------------
// Name lookup

bool FbxPropertyPage::NameMatches(const FbxPropertyInfo* info, std::string_view name, FbxSymbol symbol,
                                  bool caseSensitive) const {
    if (!info)
        return false;
    if (!caseSensitive)
        return FbxEqualsNoCase(info->name.View(), name);
    // Pooled names are equal exactly when their symbols are.
    return symbol.IsNull() ? info->name.View() == name : info->name == symbol;
}

int FbxPropertyPage::ScanChildren(int parentId, std::string_view name, FbxSymbol symbol,
                                  const FbxPropertyPage* dataType, bool caseSensitive) const {
    // Gives the lowest matching id, the same child that the index keeps for a repeated name.
    // NameMatches fails on a null info, so its place before the data-type test keeps that test
    // from reading through null.
    for (Cursor c(this, parentId); c.Next();)
        if (c.nearest->parent == parentId && NameMatches(c.info, name, symbol, caseSensitive) &&
            (!dataType || c.info->dataType == dataType))
            return c.id;
    return -1;
}

int FbxPropertyPage::Find(int parentId, std::string_view name, const FbxPropertyPage* dataType,
                          bool caseSensitive) const {
    if (parentId < 0 || !Exists(parentId))
        return -1;
    const FbxSymbol symbol = FbxSymbol::Find(name);
    // Looking a name up does not add it to the pool. While no pool exists a null symbol proves
    // nothing, and the comparison falls back to text.
    if (caseSensitive && symbol.IsNull() && FbxSymbol::PoolExists())
        return -1; // no property was ever given this name
    // The index is keyed by exact names; a lookup without regard to case
    // scans, so that it answers the same with and without the index.
    const NameIndex* index = caseSensitive ? (nameIndex_ ? nameIndex_.get() : BorrowedNameIndex()) : nullptr;
    if (index) {
        auto hit = index->ids.find({parentId, symbol.Key()});
        // The index covers inherited names as well, so a miss is final and needs no scan.
        if (hit == index->ids.end())
            return -1;
        const FbxPropertyInfo* info = FindInfo(hit->second);
        // A hit can fail these tests when a borrowed index names an id removed here, or when the
        // first of two same-named children has another data type. The scan below then looks for a
        // later child that fits.
        if (info && info->name == symbol && GetParent(hit->second) == parentId &&
            (!dataType || info->dataType == dataType))
            return hit->second;
    }
    return ScanChildren(parentId, name, symbol, dataType, caseSensitive);
}

int FbxPropertyPage::FindHierarchical(int parentId, std::string_view path, const FbxPropertyPage* dataType,
                                      bool caseSensitive, std::string_view separators) const {
    // The separators form a set of single characters. With "|", the path "a|b" finds "a" under the
    // parent and then "b" under that; the data type is required of the last part alone.
    const std::size_t cut = separators.empty() ? std::string_view::npos : path.find_first_of(separators);
    if (cut == std::string_view::npos)
        return Find(parentId, path, dataType, caseSensitive);
    const int head = Find(parentId, path.substr(0, cut), nullptr, caseSensitive);
    if (head == -1)
        return -1;
    return FindHierarchical(head, path.substr(cut + 1), dataType, caseSensitive, separators);
}

void FbxPropertyPage::IndexInsert(int parentId, FbxSymbol name, int id) {
    nameIndex_->ids.emplace(NameIndex::Key{parentId, name.Key()}, id); // a present key keeps its first id
}

void FbxPropertyPage::IndexErase(int parentId, FbxSymbol name, int id) {
    auto hit = nameIndex_->ids.find({parentId, name.Key()});
    // If the key names another id, an older child of the same name already answers and stays in
    // place.
    if (hit == nameIndex_->ids.end() || hit->second != id)
        return;
    // Another child of the same name, if any, now answers the lookup.
    const int next = ScanChildren(parentId, name.View(), name, nullptr, true);
    if (next == -1)
        nameIndex_->ids.erase(hit);
    else
        hit->second = next;
}

void FbxPropertyPage::BuildNameIndex() {
    nameIndex_ = std::make_unique<NameIndex>();
    // Ascending ids together with IndexInsert keeping the first entry make the lowest id win among
    // equal names, as in a scan.
    for (Cursor c(this, -1); c.Next();)
        if (c.info)
            IndexInsert(c.nearest->parent, c.info->name, c.id);
}

const FbxPropertyPage::NameIndex* FbxPropertyPage::BorrowedNameIndex() const {
    // Every name this page shows comes from the page whose index is found
    // (no page on the way added one), so that index answers for it; a hit
    // is still checked against this page, which may have removed the id.
    if (addedOwn_)
        return nullptr;
    for (const FbxPropertyPage* p = instanceOf_; p; p = p->instanceOf_) {
        if (p->nameIndex_)
            return p->nameIndex_.get();
        if (p->addedOwn_)
            return nullptr;
    }
    return nullptr;
}

void FbxPropertyPage::BeginNameIndex() {
    // Calls nest, and the first user decides whether an index is built. If a lent index disappears
    // later, Find falls back to scanning, since it asks for the index anew on each lookup.
    if (lookupUsers_++ == 0 && !nameIndex_ && !BorrowedNameIndex())
        BuildNameIndex();
}

void FbxPropertyPage::EndNameIndex() {
    // The last user drops the index; a call without a matching begin does nothing.
    if (lookupUsers_ > 0 && --lookupUsers_ == 0)
        nameIndex_.reset();
}

// ---------------------------------------------------------------------------
// Info

FbxPropertyInfo* FbxPropertyPage::InfoForWrite(int id) {
    const Entry* nearest = id >= 0 ? Nearest(id) : nullptr;
    if (!nearest)
        return nullptr;
    Entry* own = OwnEntry(id);
    // A single reference means that no other page sees this record, so it can be changed in place.
    if (own && own->info && own->info->refs == 1)
        return own->info.get();
    FbxPropertyInfo* shown = FindInfo(id);
    if (!shown)
        return nullptr;
    // From here on this page has its own info, and later changes to the inherited one no longer
    // show through. The copy is complete, so changing a label keeps the limits and enum items.
    Entry& e = own ? *own : OwnEntryForWrite(id, nearest->parent);
    e.info = Ref<FbxPropertyInfo>(FbxPropertyInfo::CopyOf(*shown));
    return e.info.get();
}

FbxSymbol FbxPropertyPage::GetName(int id) const {
    const FbxPropertyInfo* info = id >= 0 ? FindInfo(id) : nullptr;
    return info ? info->name : FbxSymbol();
}

FbxSymbol FbxPropertyPage::GetLabel(int id) const {
    const FbxPropertyInfo* info = id >= 0 ? FindInfo(id) : nullptr;
    return info ? info->label : FbxSymbol();
}

// Applies to this page and to instances that have no info of their own; the page it inherits from
// keeps its label.
bool FbxPropertyPage::SetLabel(int id, const char* label) {
    FbxPropertyInfo* info = InfoForWrite(id);
    if (!info)
        return false;
    info->label = FbxSymbol(label);
    return true;
}

EFbxType FbxPropertyPage::GetType(int id) const {
    const FbxPropertyInfo* info = id >= 0 ? FindInfo(id) : nullptr;
    return info ? info->type : eFbxUndefined;
}

FbxPropertyPage* FbxPropertyPage::GetDataType(int id) const {
    const FbxPropertyInfo* info = id >= 0 ? FindInfo(id) : nullptr;
    return info ? info->dataType : nullptr;
}

void* FbxPropertyPage::GetUserData(int id) const {
    const FbxPropertyInfo* info = id >= 0 ? FindInfo(id) : nullptr;
    return info ? info->userData : nullptr;
}

bool FbxPropertyPage::SetUserData(int id, void* data) {
    FbxPropertyInfo* info = InfoForWrite(id);
    if (!info)
        return false;
    info->userData = data;
    return true;
}

// Refused for a property that is not an enum, for null text and for a text already listed. The
// checks read the shown info first, so a refused call does not leave an own copy behind.
int FbxPropertyPage::AddEnumValue(int id, const char* text) {
    const FbxPropertyInfo* shown = id >= 0 ? FindInfo(id) : nullptr;
    if (!shown || shown->type != eFbxEnum || !text)
        return -1;
    if (shown->enumItems)
        for (const std::string& item : *shown->enumItems)
            if (item == text)
                return -1;
    FbxPropertyInfo* info = InfoForWrite(id);
    if (!info->enumItems)
        info->enumItems = std::make_unique<std::vector<std::string>>();
    info->enumItems->emplace_back(text);
    // The index of the new item: with two items present, the third gets 2.
    return static_cast<int>(info->enumItems->size()) - 1;
}

bool FbxPropertyPage::RemoveEnumValue(int id, int index) {
    const FbxPropertyInfo* shown = id >= 0 ? FindInfo(id) : nullptr;
    if (!shown || shown->type != eFbxEnum || !shown->enumItems || index < 0 ||
        index >= static_cast<int>(shown->enumItems->size()))
        return false;
    FbxPropertyInfo* info = InfoForWrite(id);
    // Later items move down by one. The property's stored value is not adjusted to the new
    // numbering.
    info->enumItems->erase(info->enumItems->begin() + index);
    return true;
}

int FbxPropertyPage::GetEnumCount(int id) const {
    const FbxPropertyInfo* info = id >= 0 ? FindInfo(id) : nullptr;
    return (info && info->enumItems) ? static_cast<int>(info->enumItems->size()) : 0;
}

const char* FbxPropertyPage::GetEnumValue(int id, int index) const {
    const FbxPropertyInfo* info = id >= 0 ? FindInfo(id) : nullptr;
    if (!info || info->type != eFbxEnum || !info->enumItems || index < 0 ||
        index >= static_cast<int>(info->enumItems->size()))
        return nullptr;
    // The pointer belongs to the stored string and is good until the item list changes.
    return (*info->enumItems)[index].c_str();
}

namespace {

bool ReadLimit(const FbxPropertyValue* limit, void* out, EFbxType outType) {
    return limit && limit->data && out && FbxTypeCopy(out, outType, limit->data, limit->type);
}

// Limits are kept in the property's own type and converted on the way in, as ReadLimit converts on
// the way out. An undefined property has no storage for one and is refused.
bool WriteLimit(FbxPropertyInfo& info, Ref<FbxPropertyValue>& limit, const void* value, EFbxType valueType) {
    if (!value || info.type == eFbxUndefined)
        return false;
    if (!limit)
        limit = Ref<FbxPropertyValue>(new FbxPropertyValue(info.type));
    return limit->data && FbxTypeCopy(limit->data, limit->type, value, valueType);
}

} // namespace

// Limits are stored for callers to read; SetValue does not consult them.
bool FbxPropertyPage::HasMinLimit(int id) const {
    const FbxPropertyInfo* info = id >= 0 ? FindInfo(id) : nullptr;
    return info && info->minimum;
}

bool FbxPropertyPage::GetMinLimit(int id, void* out, EFbxType outType) const {
    const FbxPropertyInfo* info = id >= 0 ? FindInfo(id) : nullptr;
    return info && ReadLimit(info->minimum.get(), out, outType);
}

bool FbxPropertyPage::SetMinLimit(int id, const void* value, EFbxType valueType) {
    FbxPropertyInfo* info = InfoForWrite(id);
    return info && WriteLimit(*info, info->minimum, value, valueType);
}

bool FbxPropertyPage::HasMaxLimit(int id) const {
    const FbxPropertyInfo* info = id >= 0 ? FindInfo(id) : nullptr;
    return info && info->maximum;
}

bool FbxPropertyPage::GetMaxLimit(int id, void* out, EFbxType outType) const {
    const FbxPropertyInfo* info = id >= 0 ? FindInfo(id) : nullptr;
    return info && ReadLimit(info->maximum.get(), out, outType);
}

bool FbxPropertyPage::SetMaxLimit(int id, const void* value, EFbxType valueType) {
    FbxPropertyInfo* info = InfoForWrite(id);
    return info && WriteLimit(*info, info->maximum, value, valueType);
}

// ---------------------------------------------------------------------------
// Values

namespace {

// Whether `value`, converted to the source's type, equals the source.
bool EqualsAsType(const void* source, EFbxType sourceType, const FbxPropertyValue& value) {
    if (!value.data)
        return false;
    // With equal types no temporary is needed. Otherwise the stored value is converted to the
    // source's type, so a stored double tested against an int source is compared as ints. A failed
    // conversion counts as unequal.
    if (value.type == sourceType)
        return FbxTypeCompare(source, value.data, sourceType);
    void* converted = FbxTypeAllocate(sourceType);
    if (!converted)
        return false;
    const bool equal = FbxTypeCopy(converted, sourceType, value.data, value.type) &&
                       FbxTypeCompare(source, converted, sourceType);
    FbxTypeDeallocate(sourceType, converted);
    return equal;
}

} // namespace

bool FbxPropertyPage::GetValue(int id, void* out, EFbxType outType) const {
    const FbxPropertyValue* value = id >= 0 ? FindValue(id) : nullptr;
    return value && value->data && out && FbxTypeCopy(out, outType, value->data, value->type);
}

// Writes to this page alone, in the type the value already has. With checkEquality, a template
// holding 1.0 and an own value of 2.0, writing 1.0 drops the own value and returns true; writing
// 1.0 again changes nothing and returns false. Without the check, 1.0 would be stored as an
// override.
bool FbxPropertyPage::SetValue(int id, const void* source, EFbxType sourceType, bool checkEquality) {
    const Entry* nearest = id >= 0 ? Nearest(id) : nullptr;
    if (!nearest || !source)
        return false;
    Entry* own = OwnEntry(id);
    const bool holdsValue = own && own->value;
    const FbxPropertyValue* inherited = holdsValue ? nullptr : FindValue(id);

    if (checkEquality) {
        if (holdsValue || !inherited) {
            // Writing what the page we inherit from holds reverts to inheriting.
            const FbxPropertyValue* chain = instanceOf_ ? instanceOf_->FindValue(id) : nullptr;
            if (chain && EqualsAsType(source, sourceType, *chain)) {
                if (holdsValue) {
                    own->value.reset();
                    // The entry may be gone after this, so `own` must not be used again.
                    EraseIfEmpty(id);
                }
                return true;
            }
        } else if (EqualsAsType(source, sourceType, *inherited)) {
            // The property already shows this value by inheritance, so false here means that
            // nothing changed.
            return false;
        }
    }

    bool madeCopy = false;
    if (!holdsValue) {
        if (!inherited)
            return false;
        // An own entry may already exist for a flag or connection. Inserting one does not disturb
        // `inherited`, which points at a separately allocated record.
        Entry& e = own ? *own : OwnEntryForWrite(id, nearest->parent);
        // The copy gives the new value its type and storage; the source is then converted into it.
        e.value = Ref<FbxPropertyValue>(FbxPropertyValue::CopyOf(*inherited));
        own = &e;
        madeCopy = true;
    }
    FbxPropertyValue& value = *own->value;
    const bool converted = value.data && FbxTypeCopy(value.data, value.type, source, sourceType);
    if (!converted && madeCopy) {
        // A write that failed leaves the property inheriting, as it was.
        own->value.reset();
        // An entry made just for this write disappears; one that also holds flags, info or a
        // connection stays.
        EraseIfEmpty(id);
    }
    return converted;
}

// An own value is an override. With checkReferences, a value inherited from a page that itself
// overrides one further along also counts: for object, clone source and template, a value on both
// of the latter two gives override, on the template alone inherit. An id that does not exist
// answers override.
EFbxInheritType FbxPropertyPage::GetValueInheritType(int id, bool checkReferences) const {
    if (id < 0 || !Exists(id))
        return eFbxOverride;
    const FbxPropertyPage* holder = nullptr;
    for (const FbxPropertyPage* p = this; p && !holder; p = p->instanceOf_) {
        const Entry* e = p->OwnEntry(id);
        if (e && e->removed)
            break;
        if (e && e->value)
            holder = p;
    }
    if (holder == this)
        return eFbxOverride;
    if (!holder)
        return eFbxInherit;
    if (checkReferences && holder->instanceOf_ && holder->instanceOf_->FindValue(id))
        return eFbxOverride;
    return eFbxInherit;
}

// ---------------------------------------------------------------------------
// Flags

uint32_t FbxPropertyPage::EffectiveFlags(int id) const {
    // From the end of the chain toward this page, each level fixes its masked bits.
    const FbxPropertyPage* chain[64];
    int depth = 0;
    // Levels past the 64th go here, so shorter chains cost no allocation. They are the far end of
    // the chain and are therefore applied first, in reverse.
    std::vector<const FbxPropertyPage*> deep;
    for (const FbxPropertyPage* p = this; p; p = p->instanceOf_) {
        if (depth < 64)
            chain[depth++] = p;
        else
            deep.push_back(p);
    }
    uint32_t flags = 0;
    for (auto it = deep.rbegin(); it != deep.rend(); ++it)
        if (const Entry* e = (*it)->OwnEntry(id))
            flags = e->removed ? 0 : ((flags & ~e->flags.mask) | (e->flags.value & e->flags.mask));
    // A page replaces its masked bits and lets the others through. If the template gives binary 01
    // and this page has mask 10 and value 10, the result is 11. A removed mark clears what came
    // before it.
    for (int i = depth - 1; i >= 0; --i)
        if (const Entry* e = chain[i]->OwnEntry(id))
            flags = e->removed ? 0 : ((flags & ~e->flags.mask) | (e->flags.value & e->flags.mask));
    return flags;
}

uint32_t FbxPropertyPage::GetFlags(int id) const { return (id >= 0 && Exists(id)) ? EffectiveFlags(id) : 0; }

bool FbxPropertyPage::ModifyFlag(int id, uint32_t bits, bool set) {
    const Entry* nearest = id >= 0 ? Nearest(id) : nullptr;
    if (!nearest)
        return false;
    bits &= FbxPropertyFlags::eAllFlags;
    const uint32_t wanted = set ? bits : 0;
    Entry* own = OwnEntry(id);
    if (!own) {
        // The chain already shows the wanted bits, so no entry is made.
        if ((EffectiveFlags(id) & bits) == wanted)
            return true;
        own = &OwnEntryForWrite(id, nearest->parent);
    }
    own->flags.mask |= bits;
    own->flags.value = (own->flags.value & ~bits) | wanted;
    // An override equal to what the chain shows is redundant.
    if (instanceOf_ && instanceOf_->Exists(id) && (instanceOf_->EffectiveFlags(id) & bits) == wanted) {
        // The bits are compared as a group: if even one differs from the chain, all of them stay
        // overridden. Clearing the mask lets later changes on the template show through again.
        own->flags.mask &= ~bits;
        own->flags.value &= ~bits;
        EraseIfEmpty(id);
    }
    return true;
}

// Without checkReferences just this page's own mask is asked. With it, an override on this page
// counts at once, while pages further along must hold the bit twice, one overriding the other.
EFbxInheritType FbxPropertyPage::GetFlagsInheritType(int id, uint32_t bit, bool checkReferences) const {
    if (!checkReferences) {
        const Entry* own = id >= 0 ? OwnEntry(id) : nullptr;
        return (own && !own->removed && (own->flags.mask & bit)) ? eFbxOverride : eFbxInherit;
    }
    const FbxPropertyPage* first = nullptr;
    if (id < 0 || !Nearest(id, &first))
        return eFbxInherit;
    int masked = 0;
    for (const FbxPropertyPage* p = first; p; p = p->instanceOf_) {
        const Entry* e = p->OwnEntry(id);
        if (!e || !(e->flags.mask & bit))
            continue;
        if (p == this || ++masked == 2)
            return eFbxOverride;
    }
    return eFbxInherit;
}

// ---------------------------------------------------------------------------
// Connections

FbxConnectionPoint* FbxPropertyPage::FindConnectionPoint(int id) const {
    // Connection points are not inherited, so the chain is not searched, and asking does not
    // create one.
    const Entry* own = id >= 0 ? OwnEntry(id) : nullptr;
    return (own && own->connection) ? &own->connection->point : nullptr;
}

FbxConnectionPoint* FbxPropertyPage::GetConnectionPoint(int id) {
    const Entry* nearest = id >= 0 ? Nearest(id) : nullptr;
    if (!nearest)
        return nullptr;
    // Creates the point on first use, even for a property that is otherwise inherited. Connecting
    // an instance therefore leaves its template unconnected, and the connection keeps the own
    // entry from being erased as empty.
    Entry& e = OwnEntryForWrite(id, nearest->parent);
    if (!e.connection)
        e.connection = Ref<FbxPropertyConnection>(new FbxPropertyConnection(this, id));
    return &e.connection->point;
}

// Returns false and leaves both outputs untouched when the point has no owner. The cast is
// unchecked, so an owner, where there is one, must be a property connection record.
bool FbxPropertyPage::FromConnectionPoint(const FbxConnectionPoint* point, FbxPropertyPage*& page, int& id) {
    const auto* record = point ? static_cast<const FbxPropertyConnection*>(point->GetOwner()) : nullptr;
    if (!record)
        return false;
    page = record->page;
    id = record->id;
    return true;
}

// ---------------------------------------------------------------------------
// Class template completion

void FbxPropertyPage::MoveOwnDataToTemplate() {
    // Moves infos, values and flags to the template, so that its other instances see them too. Ids
    // are unchanged thanks to the shared counter, and this page goes on showing the same
    // properties by inheritance.
    FbxPropertyPage* target = instanceOf_;
    if (!target)
        return;
    // The template is about to hold new names and can no longer borrow an index from its own
    // chain, as in Add.
    if (target->lookupUsers_ > 0 && !target->nameIndex_)
        target->BuildNameIndex();
    target->addedOwn_ = true;
    for (Entry& e : entries_) {
        // A removed mark hides something from this page alone, so it stays here.
        if (e.removed)
            continue;
        if (!e.info && !e.value && e.flags.mask == 0)
            continue;
        Entry& t = target->OwnEntryForWrite(e.id, e.parent);
        if (e.info)
            t.info = std::move(e.info);
        if (e.value)
            t.value = std::move(e.value);
        if (e.flags.mask != 0)
            t.flags = e.flags;
        // What has moved is cleared here, or it would still count as an override. A connection is
        // left alone, because its record names this page; its entry survives the clean-up below.
        e.info.reset();
        e.value.reset();
        e.flags = {};
        if (target->nameIndex_ && t.info)
            target->IndexInsert(t.parent, t.info->name, t.id);
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.Empty(); }),
                   entries_.end());
    addedOwn_ = false; // every name it added now lives on the template
}

} // namespace fbx
