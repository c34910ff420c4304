#pragma once
// A small property owner for the property-layer tests: records every notice,
// refuses what a test asks it to, and emits the property-changed event the
// way an object does.
#include <string>
#include <vector>

#include "fbx/core/emitter.h"
#include "fbx/core/property_owner.h"
#include "fbx/core/symbol.h"

namespace fbx::test {

struct TestOwner : FbxPropertyOwner {
    explicit TestOwner(std::string ownerName = "owner") : name(std::move(ownerName)) {}

    bool IsPropertyOwnerConstructed() const override { return constructed; }
    const char* GetPropertyOwnerName() const override { return name.c_str(); }

    bool PropertyNotify(EFbxPropertyNotifyType type, FbxProperty& property) override {
        log.push_back(name + ":notify" + std::to_string(type) + ":" + property.GetName());
        if (type == eFbxPropertySet)
            emitter.Emit(FbxObjectPropertyChanged(property));
        if (type == eFbxPropertySetRequest && refuseSet)
            return false;
        if (type == eFbxPropertyGet && refuseGet)
            return false;
        return true;
    }

    bool ConnectNotify(const FbxConnectEvent& event) override {
        log.push_back(name + ":connect" + std::to_string(event.type) + "/" + std::to_string(event.side));
        return event.type != refuseConnectEvent;
    }

    std::string name;
    bool constructed = true;
    bool refuseSet = false;
    bool refuseGet = false;
    int refuseConnectEvent = -1;
    std::vector<std::string> log;
    FbxEmitter emitter;
};

} // namespace fbx::test
