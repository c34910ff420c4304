/*
 * Checks the object that holds axis system, units, time settings, default camera and time markers.
 * Its accessors and its public properties must be two views of the same stored values, so tests
 * often write through one side and read through the other, as a file reader filling the properties
 * would need. Values that cannot be used, or that mean "default", are resolved when they are read
 * and not when they are stored. The time mode and protocol defaults are shared by the whole
 * process, so the fixture saves them before each test and puts them back afterwards.
 */
#include "fbx/scene/global_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/core/manager.h"
#include "fbx/core/status.h"

using namespace fbx;

namespace {

struct GlobalSettings : ::testing::Test {
    void SetUp() override {
        manager = FbxManager::Create();
        settings = FbxGlobalSettings::Create(manager, "GlobalSettings");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null settings object.
        ASSERT_NE(settings, nullptr);
    }
    void TearDown() override {
        manager->Destroy();
        // These two belong to the process and not to the manager, so destroying the manager does
        // not reset them. Without the restore, a test that changes them would affect the ones that
        // run later.
        FbxTime::SetGlobalTimeMode(savedMode);
        FbxTime::SetGlobalTimeProtocol(savedProtocol);
    }

    // The markers as stored: child name and text.
    std::vector<std::string> Markers() const {
        std::vector<std::string> markers;
        // Follows the sibling chain, so the result keeps the stored order. A single entry looks
        // like "0=Start|46186158000|1".
        for (FbxProperty c = settings->TimeMarker.GetChild(); c.IsValid(); c = c.GetSibling())
            markers.push_back(c.GetName() + "=" + c.Get<FbxString>());
        return markers;
    }

    // Member initialisers run when the fixture is constructed, before SetUp and the test body, so
    // both saved values are the ones from before the test.
    FbxTime::EMode savedMode = FbxTime::GetGlobalTimeMode();
    FbxTime::EProtocol savedProtocol = FbxTime::GetGlobalTimeProtocol();
    FbxManager* manager = nullptr;
    FbxGlobalSettings* settings = nullptr;
};

} // namespace

TEST_F(GlobalSettings, PropertiesInOrderWithTypesAndInitialValues) {
    struct Row {
        const char* name;
        const char* dataType;
        double value; // read as a double; strings and compounds are checked apart
    };
    // The order of the rows is part of the check. The stop time, 46186158000, is one second in
    // FbxTime units and small enough for a double to hold exactly.
    const Row rows[] = {
        {"UpAxis", "Integer", 1},
        {"UpAxisSign", "Integer", 1},
        {"FrontAxis", "Integer", 2},
        {"FrontAxisSign", "Integer", 1},
        {"CoordAxis", "Integer", 0},
        {"CoordAxisSign", "Integer", 1},
        {"OriginalUpAxis", "Integer", -1},
        {"OriginalUpAxisSign", "Integer", 1},
        {"UnitScaleFactor", "Number", 1.0},
        {"OriginalUnitScaleFactor", "Number", 1.0},
        {"AmbientColor", "Color", 0},
        {"DefaultCamera", "KString", 0},
        {"TimeMode", "Enum", 0},
        {"TimeProtocol", "Enum", 2},
        {"SnapOnFrameMode", "Enum", 0},
        {"TimeSpanStart", "Time", 0},
        {"TimeSpanStop", "Time", 46186158000.0},
        {"CustomFrameRate", "Number", -1.0},
        {"TimeMarker", "Compound", 0},
        {"CurrentTimeMarker", "Integer", -1},
    };
    // Walks the object's properties and the table in step. A property that is missing, added or
    // moved makes the names differ from that row on.
    FbxProperty p = settings->GetFirstProperty();
    for (const Row& row : rows) {
        ASSERT_TRUE(p.IsValid()) << row.name;
        EXPECT_EQ(p.GetName(), row.name);
        EXPECT_STREQ(p.GetPropertyDataType().GetName(), row.dataType) << row.name;
        const bool compound = std::string(row.dataType) == "Compound";
        // TimeMarker, the only compound here, is also the only one without the class-defined flag.
        EXPECT_EQ(p.GetFlag(FbxPropertyFlags::eClassDefined), !compound) << row.name;
        // Times are compared as whole units, not through a conversion to double.
        if (p.GetType() == eFbxTime) {
            EXPECT_EQ(p.Get<FbxTime>().Get(), static_cast<FbxLongLong>(row.value)) << row.name;
        } else if (p.GetType() != eFbxString && !compound && p.GetType() != eFbxDouble3) {
            // Integers, enums and numbers can all be read as a double, so OriginalUpAxis gives
            // -1.0 here.
            EXPECT_DOUBLE_EQ(p.Get<FbxDouble>(), row.value) << row.name;
        }
        p = settings->GetNextProperty(p);
    }
    // The walk must end with the table, so an extra property at the end fails here.
    EXPECT_FALSE(p.IsValid());
    EXPECT_EQ(settings->DefaultCamera.Get<FbxString>(), "Producer Perspective");
    const FbxDouble3 ambient = settings->AmbientColor.Get<FbxDouble3>();
    EXPECT_EQ(ambient[0] + ambient[1] + ambient[2], 0.0);
    EXPECT_EQ(settings->GetTimeMarkerCount(), 0);
}

TEST_F(GlobalSettings, EnumItemsAreListedOnceForEveryObject) {
    // The second object shows whether the items are added again for each object: TimeMode would
    // then list 38 items instead of 19.
    FbxGlobalSettings* second = FbxGlobalSettings::Create(manager, "second");
    for (FbxGlobalSettings* s : {settings, second}) {
        ASSERT_EQ(s->TimeMode.GetEnumCount(), 19);
        EXPECT_STREQ(s->TimeMode.GetEnumValue(0), "Default");
        EXPECT_STREQ(s->TimeMode.GetEnumValue(7), "Frames30_DROP");
        EXPECT_STREQ(s->TimeMode.GetEnumValue(17), "Frames5994");
        // The closing count entry is listed like any other item, so the 19 items have indices 0 to
        // 18.
        EXPECT_STREQ(s->TimeMode.GetEnumValue(18), "TimeModeCount");
        ASSERT_EQ(s->TimeProtocol.GetEnumCount(), 3);
        EXPECT_STREQ(s->TimeProtocol.GetEnumValue(2), "DefaultProtocol");
        ASSERT_EQ(s->SnapOnFrameMode.GetEnumCount(), 4);
        EXPECT_STREQ(s->SnapOnFrameMode.GetEnumValue(3), "SnapAndPlayOnFrame");
    }
    // The later object keeps nothing of its own: everything is the template's.
    EXPECT_EQ(second->RootProperty().GetHandle().GetPage()->GetOwnEntryCount(), 0);
}

TEST_F(GlobalSettings, FreshSettingsAnswerTheDefaults) {
    EXPECT_EQ(settings->GetAxisSystem(), FbxAxisSystem::YUpRightHanded);
    const FbxSystemUnit unit = settings->GetSystemUnit();
    EXPECT_DOUBLE_EQ(unit.GetScaleFactor(), 1.0);
    EXPECT_DOUBLE_EQ(unit.GetMultiplier(), 1.0);
    EXPECT_EQ(settings->GetDefaultCamera(), "Producer Perspective");
    // The stored mode is 0, the default, which the getter resolves to the process-wide mode. The
    // expected value is therefore asked for and not written as a constant.
    EXPECT_EQ(settings->GetTimeMode(), FbxTime::GetGlobalTimeMode());
    EXPECT_EQ(settings->GetSnapOnFrameMode(), FbxGlobalSettings::eNoSnap);
    // -1 stands for no current marker.
    EXPECT_EQ(settings->GetCurrentTimeMarker(), -1);
}

TEST_F(GlobalSettings, AxisSystemRoundTripsAndFollowsThePropertiesWritten) {
    const FbxAxisSystem zUp(FbxAxisSystem::eZAxis, FbxAxisSystem::eParityOdd, FbxAxisSystem::eRightHanded);
    const FbxAxisSystem leftHanded(-2, 1, 1);
    for (const FbxAxisSystem& system : {zUp, leftHanded}) {
        settings->SetAxisSystem(system);
        EXPECT_EQ(settings->GetAxisSystem(), system);
        // Reading the properties directly shows that the setter wrote into them and that the round
        // trip does not rest on a separate copy.
        EXPECT_EQ(settings->UpAxis.Get<FbxInt>(), system.UpAxis);
        EXPECT_EQ(settings->FrontAxisSign.Get<FbxInt>(), system.FrontAxisSign);
        EXPECT_EQ(settings->CoordAxisSign.Get<FbxInt>(), system.CoordAxisSign);
    }

    // Values a reader writes into the properties take effect.
    settings->SetAxisSystem(FbxAxisSystem::YUpRightHanded);
    // After the first write, up and front both lie on index 2, which is no usable system. The
    // getter is asked only once all three values are in place.
    settings->UpAxis.Set<FbxInt>(2);
    settings->FrontAxis.Set<FbxInt>(1);
    settings->FrontAxisSign.Set<FbxInt>(-1);
    // Up is now index 2 with sign 1, which is +Z, and front is index 1 with sign -1, which is -Y.
    // The third axis keeps +X from the reset above. Together they are the system written as (3,
    // -2, 0).
    EXPECT_EQ(settings->GetAxisSystem(), FbxAxisSystem(3, -2, 0));
}

TEST_F(GlobalSettings, AxisValuesThatMapNoPointsGiveTheDefaultSystem) {
    struct Case {
        const char* what;
        int up, upSign, front, frontSign, coord, coordSign;
    };
    // Usable values have three different axis indices from 0 to 2 and signs of 1 or -1. Each row
    // breaks one of these rules: in the first, up and front are both 2, and in the fourth, front
    // and coord are both 0.
    const Case cases[] = {
        {"up axis alone moved to Z", 2, 1, 2, 1, 0, 1}, // two axes on Z
        {"index past Z", 3, 1, 2, 1, 0, 1},
        {"negative index", -1, 1, 2, 1, 0, 1},
        {"two axes on X", 1, 1, 0, 1, 0, 1},
        {"zero sign", 1, 0, 2, 1, 0, 1},
        {"sign of two", 1, 1, 2, 2, 0, 1},
        {"negative sign of two", 1, 1, 2, 1, 0, -2},
    };
    for (const Case& c : cases) {
        // All six values are written for every row, so nothing is left over from the row before.
        settings->UpAxis.Set<FbxInt>(c.up);
        settings->UpAxisSign.Set<FbxInt>(c.upSign);
        settings->FrontAxis.Set<FbxInt>(c.front);
        settings->FrontAxisSign.Set<FbxInt>(c.frontSign);
        settings->CoordAxis.Set<FbxInt>(c.coord);
        settings->CoordAxisSign.Set<FbxInt>(c.coordSign);
        // The getter does not repair the one bad value; it answers the whole default system.
        EXPECT_EQ(settings->GetAxisSystem(), FbxAxisSystem::YUpRightHanded) << c.what;
    }
}

TEST_F(GlobalSettings, UnitsKeepTheirScaleFactorOnly) {
    // The multiplier has no property to go into, so 2.0 is lost and reads back as 1.0, while the
    // scale factor 2.54 is kept.
    settings->SetSystemUnit(FbxSystemUnit(2.54, 2.0));
    const FbxSystemUnit unit = settings->GetSystemUnit();
    EXPECT_DOUBLE_EQ(unit.GetScaleFactor(), 2.54);
    EXPECT_DOUBLE_EQ(unit.GetMultiplier(), 1.0);
    EXPECT_DOUBLE_EQ(settings->OriginalUnitScaleFactor.Get<FbxDouble>(), 1.0);
    settings->SetOriginalSystemUnit(FbxSystemUnit::Meter);
    // The scale factor counts centimetres, so a metre is stored as 100. Current and original unit
    // are independent: setting either leaves the other as it was.
    EXPECT_DOUBLE_EQ(settings->OriginalUnitScaleFactor.Get<FbxDouble>(), 100.0);
    EXPECT_DOUBLE_EQ(settings->GetSystemUnit().GetScaleFactor(), 2.54);
}

TEST_F(GlobalSettings, TimeModeAndProtocolFallBackToTheProcessDefaults) {
    const FbxTime::EMode modes[] = {FbxTime::eFrames120, FbxTime::ePAL, FbxTime::eCustom,
                                    FbxTime::eFrames59dot94};
    for (FbxTime::EMode mode : modes) {
        settings->SetTimeMode(mode);
        EXPECT_EQ(settings->GetTimeMode(), mode);
    }
    // The default is stored as such and looked up on every read. That is why a process-wide mode
    // set afterwards still shows in the answer, while the property stays 0.
    settings->SetTimeMode(FbxTime::eDefaultMode);
    FbxTime::SetGlobalTimeMode(FbxTime::eFrames24);
    EXPECT_EQ(settings->GetTimeMode(), FbxTime::eFrames24);
    EXPECT_EQ(settings->TimeMode.Get<FbxInt>(), 0);

    settings->SetTimeProtocol(FbxTime::eSMPTE);
    EXPECT_EQ(settings->GetTimeProtocol(), FbxTime::eSMPTE);
    settings->SetTimeProtocol(FbxTime::eDefaultProtocol);
    // The protocol falls back in two steps. A default in the settings asks the process, which
    // answers eSMPTE here; when the process value is the default as well, the answer is
    // eFrameCount.
    FbxTime::SetGlobalTimeProtocol(FbxTime::eSMPTE);
    EXPECT_EQ(settings->GetTimeProtocol(), FbxTime::eSMPTE);
    FbxTime::SetGlobalTimeProtocol(FbxTime::eDefaultProtocol);
    EXPECT_EQ(settings->GetTimeProtocol(), FbxTime::eFrameCount);
}

TEST_F(GlobalSettings, OtherSettingsAreWrittenIntoTheirProperties) {
    settings->SetSnapOnFrameMode(FbxGlobalSettings::eSnapAndPlayOnFrame);
    EXPECT_EQ(settings->GetSnapOnFrameMode(), FbxGlobalSettings::eSnapAndPlayOnFrame);

    // The property holds three numbers, so the alpha of 0.1 is not stored.
    settings->SetAmbientColor(FbxColor(0.25, 0.5, 0.75, 0.1));
    const FbxDouble3 ambient = settings->AmbientColor.Get<FbxDouble3>();
    EXPECT_EQ(ambient[0], 0.25);
    EXPECT_EQ(ambient[1], 0.5);
    EXPECT_EQ(ambient[2], 0.75);

    EXPECT_TRUE(settings->SetDefaultCamera("Producer Top"));
    // A null name is refused and the camera set before it stays.
    EXPECT_FALSE(settings->SetDefaultCamera(nullptr));
    EXPECT_EQ(settings->GetDefaultCamera(), "Producer Top");

    // The span is split over the start and stop properties. A negative start is kept as it is and
    // not raised to zero.
    settings->SetTimelineDefaultTimeSpan(FbxTimeSpan(FbxTime(-5), FbxTime(FbxTime::kOneMinute)));
    EXPECT_EQ(settings->TimeSpanStart.Get<FbxTime>(), FbxTime(-5));
    EXPECT_EQ(settings->TimeSpanStop.Get<FbxTime>(), FbxTime(FbxTime::kOneMinute));
}

TEST_F(GlobalSettings, TimeMarkersAreStoredAsTextsAndCounted) {
    FbxStatus status;
    // Each marker becomes one text made of name, time and flag joined by "|": one second and true
    // give "Start|46186158000|1". The child property is named after its position, starting at "0".
    settings->AddTimeMarker(FbxTimeMarker{"Start", FbxTime(FbxTime::kOneSecond), true}, &status);
    // The status argument may be left out. Negative times are written with their sign.
    settings->AddTimeMarker(FbxTimeMarker{"Back", FbxTime(-7), false});
    EXPECT_EQ(status.GetCode(), 0);
    EXPECT_EQ(Markers(), (std::vector<std::string>{"0=Start|46186158000|1", "1=Back|-7|0"}));
    EXPECT_EQ(settings->GetTimeMarkerCount(), 2);
    EXPECT_STREQ(settings->TimeMarker.GetChild().GetPropertyDataType().GetName(), "KString");

    EXPECT_TRUE(settings->SetCurrentTimeMarker(1, &status));
    EXPECT_EQ(settings->GetCurrentTimeMarker(), 1);
    // With two markers the accepted values are -1, 0 and 1. The first one past the end is refused
    // and marker 1 stays current.
    EXPECT_FALSE(settings->SetCurrentTimeMarker(2, &status));
    EXPECT_EQ(status.GetCode(), FbxStatus::eIndexOutOfRange);
    EXPECT_STREQ(status.GetErrorString(), "Index out of range");
    EXPECT_EQ(settings->GetCurrentTimeMarker(), 1);
    EXPECT_TRUE(settings->SetCurrentTimeMarker(-1, &status));
    EXPECT_EQ(status.GetCode(), 0); // cleared by the call
    EXPECT_FALSE(settings->SetCurrentTimeMarker(-2));

    // Selects a marker before the removal, because the current one is -1 at this point and a reset
    // to -1 could not be seen otherwise.
    settings->SetCurrentTimeMarker(0);
    settings->RemoveAllTimeMarkers();
    EXPECT_EQ(settings->GetTimeMarkerCount(), 0);
    EXPECT_TRUE(Markers().empty());
    EXPECT_EQ(settings->GetCurrentTimeMarker(), -1);
    // With no markers left, -1 is still accepted, and even index 0 is out of range.
    EXPECT_TRUE(settings->SetCurrentTimeMarker(-1, &status));
    EXPECT_FALSE(settings->SetCurrentTimeMarker(0, &status));
    EXPECT_EQ(status.GetCode(), FbxStatus::eIndexOutOfRange);
    EXPECT_EQ(settings->GetCurrentTimeMarker(), -1);
}

TEST_F(GlobalSettings, MarkersAReaderWroteAreKeptWhenOneIsAdded) {
    // A reader fills "TimeMarker" through the properties; the count follows.
    FbxProperty read = FbxProperty::Create(settings->TimeMarker, FbxKStringDT, "0");
    read.Set<FbxString>("FromFile|0|0");
    // The new marker has to continue after the child the reader made and take the name "1".
    // Starting again at "0" would clash with it.
    settings->AddTimeMarker(FbxTimeMarker{"Added", FbxTime(3), false});
    EXPECT_EQ(Markers(), (std::vector<std::string>{"0=FromFile|0|0", "1=Added|3|0"}));
    EXPECT_EQ(settings->GetTimeMarkerCount(), 2);
}

TEST_F(GlobalSettings, CreationInAContainerAndCopies) {
    // The cast picks the overload that takes a container. Without a container nothing is created
    // and the answer is null.
    FbxGlobalSettings* nowhere = FbxGlobalSettings::Create(static_cast<FbxObject*>(nullptr), "none");
    EXPECT_EQ(nowhere, nullptr);
    FbxObject* scene = FbxObject::Create(manager, "scene");
    FbxGlobalSettings* inside = FbxGlobalSettings::Create(scene, "GlobalSettings");
    ASSERT_NE(inside, nullptr);
    // An object created in a container is connected to it as a source, so it can be found there by
    // class.
    EXPECT_EQ(scene->GetSrcObject<FbxGlobalSettings>(), inside);

    settings->SetAxisSystem(FbxAxisSystem(3, -2, 0));
    settings->SetTimeMode(FbxTime::ePAL);
    settings->AddTimeMarker(FbxTimeMarker{"M", FbxTime(1), true});
    // The copy must bring over the marker child as well as the fixed properties; the target had no
    // such child before.
    inside->Copy(*settings);
    EXPECT_EQ(inside->GetAxisSystem(), FbxAxisSystem(3, -2, 0));
    EXPECT_EQ(inside->GetTimeMode(), FbxTime::ePAL);
    EXPECT_EQ(inside->GetTimeMarkerCount(), 1);
    EXPECT_EQ(inside->TimeMarker.GetChild().Get<FbxString>(), "M|1|1");
}
