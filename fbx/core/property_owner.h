#pragma once
// What the property layer asks of the object that owns a page: consent to
// reads, writes and connections, and the notices that follow them. Pages of
// class templates and data types have no owner; their properties consent.
#include <cstdint>

#include "fbx/core/emitter.h"
#include "fbx/core/property.h"

namespace fbx {

class FbxObject;

enum EFbxPropertyNotifyType {
    eFbxPropertySetRequest = 0, // may this value be set?
    eFbxPropertySet = 1,        // a value was set
    eFbxPropertyGet = 2,        // may this value be read?
};

// A connect or disconnect as both owners hear it, the source's owner first.
struct FbxConnectEvent {
    enum EType : int {
        eConnectRequest = 0,
        eConnecting = 1,
        eConnected = 2,
        eDisconnectRequest = 3,
        eDisconnecting = 4,
        eDisconnected = 5,
    };
    enum ESide : int {
        eSource = 0,      // made by the destination's ConnectSrc or DisconnectSrc
        eDestination = 1, // made by the source's ConnectDst or DisconnectDst
    };
    EType type;
    ESide side;
    const FbxProperty* source;
    const FbxProperty* destination;
};

class FbxPropertyOwner {
public:
    virtual ~FbxPropertyOwner() = default;
    // Notices wait until construction has finished (the object's flag 0x1).
    virtual bool IsPropertyOwnerConstructed() const = 0;
    // The name an owner's root property answers.
    virtual const char* GetPropertyOwnerName() const = 0;
    virtual bool PropertyNotify(EFbxPropertyNotifyType type, FbxProperty& property) = 0;
    // Requests (types 0 and 3) may be refused; the other answers are ignored.
    virtual bool ConnectNotify(const FbxConnectEvent& event) = 0;
    // The object behind this owner; null for owners that are not objects.
    virtual FbxObject* GetPropertyOwnerObject() { return nullptr; }
};

// Sent by an object after each change of one of its property values.
class FbxObjectPropertyChanged : public FbxEvent<FbxObjectPropertyChanged> {
public:
    explicit FbxObjectPropertyChanged(const FbxProperty& property) : property_(property) {}
    static const char* EventName() { return "FbxObjectPropertyChanged"; }
    const FbxProperty& GetProperty() const { return property_; }

private:
    FbxProperty property_;
};

} // namespace fbx
