#pragma once
// Name codecs of the legacy readers. Writers of 6.x and 5.x files made
// object names unique by appending clash suffixes: "_ncl1_" and a count, a
// count in parentheses, or "_ncl2_" with "ul" and "lu" masks of the letters
// whose case was changed. After a read, a codec strips these suffixes from
// the names of the document's objects and restores the letter case. The
// encoding side, which made the suffixes, is kept in the same classes.
#include <cstdint>
#include <vector>

#include "fbx/core/fbx_name.h"
#include "fbx/core/fbx_types.h"

namespace fbx {

class FbxObject;

class FbxNameCodecBase {
public:
    explicit FbxNameCodecBase(char separator = ':') : separator_(separator) {}
    virtual ~FbxNameCodecBase() { Clear(); }
    FbxNameCodecBase(const FbxNameCodecBase&) = delete;
    FbxNameCodecBase& operator=(const FbxNameCodecBase&) = delete;

    // Over every object of the document of the classes that carry encoded
    // names; true when at least one name changed.
    virtual bool DecodeScene(FbxObject* document) = 0;
    virtual bool EncodeScene(FbxObject* document) = 0;
    // True when the record's current name changed.
    virtual bool DecodeName(FbxName& name) = 0;
    virtual bool EncodeName(FbxName& name) = 0;
    // Forgets every name the encoding has seen.
    virtual void Clear();

    // The two decoding steps, number suffix first; each answers whether it
    // changed the name.
    static bool DecodeNumberSuffix(FbxString& name);
    static bool DecodeCaseSuffix(FbxString& name);

protected:
    bool DecodeSuffixes(FbxName& name) const;
    // Renames a name seen before with "_ncl1_" and its count, takes the
    // name space from the last separator, and remembers the result.
    bool EncodeWithTable(FbxName& name);
    bool WalkScene(FbxObject* document, bool decode);

private:
    struct Seen {
        FbxString name;
        int32_t count;
    };
    char separator_;
    std::vector<Seen> seen_; // sorted by name without regard to case
};

// The codec of the 6.x reader.
class FbxSceneNameCodec : public FbxNameCodecBase {
public:
    FbxSceneNameCodec() : FbxNameCodecBase(':') {}
    bool DecodeScene(FbxObject* document) override { return WalkScene(document, true); }
    bool EncodeScene(FbxObject* document) override { return WalkScene(document, false); }
    bool DecodeName(FbxName& name) override { return DecodeSuffixes(name); }
    // A name "SCENE", in any case, is first made "SCENE_ncl1_" and a
    // process-wide count.
    bool EncodeName(FbxName& name) override;
};

// The codec of the 5.x reader: the same decoding, and the encoding without
// the "SCENE" rule.
class FbxFormat5NameCodec : public FbxNameCodecBase {
public:
    FbxFormat5NameCodec() : FbxNameCodecBase(':') {}
    bool DecodeScene(FbxObject* document) override { return WalkScene(document, true); }
    bool EncodeScene(FbxObject* document) override { return WalkScene(document, false); }
    bool DecodeName(FbxName& name) override { return DecodeSuffixes(name); }
    bool EncodeName(FbxName& name) override { return EncodeWithTable(name); }
};

} // namespace fbx
