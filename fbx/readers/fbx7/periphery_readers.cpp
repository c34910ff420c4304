// "Thumbnail", "Container" and "Constraint" objects: a thumbnail's image,
// the template files embedded for a container, and the offsets that older
// parent constraints keep outside their properties.
#include <algorithm>
#include <cstring>
#include <string>

#include "fbx/fileio/fbx_io.h"
#include "fbx/readers/fbx7/fbx7_reader_impl.h"
#include "fbx/readers/reader_fields.h"
#include "fbx/scene/constraint.h"
#include "fbx/scene/container.h"
#include "fbx/scene/thumbnail.h"

namespace fbx {

namespace {

// Reads three kinds of object that keep data outside their properties, taking named fields one
// after another from the file object that IO() returns. ReadGenericObject handles the properties,
// and its place in each reader matters: the container and constraint readers call it first because
// they then look up properties by name, while the thumbnail reader fills its image before it. A
// field is closed only where opening it succeeded, so the early returns sit on conditions whose
// last test is the opening itself.
constexpr const char kConstraintOption[] = "Import|AdvOptGrp|FileFormat|Fbx|Constraint";

bool EndsWithOffsetRotation(const std::string& name) {
    static const std::string kSuffix = ".Offset R";
    const size_t at = name.find(kSuffix);
    return at != std::string::npos && at + kSuffix.size() == name.size();
}

} // namespace

// The result tells only whether a "Size" field was found and accepted; a missing image or the
// outcome of the property read does not change it.
bool FbxFormat7ReaderImpl::ReadThumbnail(FbxThumbnail* thumbnail) {
    FbxIO& io = IO();
    io.FieldReadIByName("Version", 100);
    if (io.FieldReadBegin("Format")) {
        thumbnail->SetDataFormat(io.FieldReadI());
        io.FieldReadEnd();
    }
    bool sized = false;
    if (io.FieldReadBegin("Size")) {
        const int sizeCode = io.FieldReadI();
        io.FieldReadEnd();
        // The size must be set before the image is read, because it fixes how many bytes
        // GetSizeInBytes reports and so how much of the buffer is filled below.
        sized = FbxSetThumbnailSizeFromFile(*thumbnail, sizeCode, io);
    }
    io.FieldReadIByName("ImageEncoding", 0);
    if (thumbnail->GetSize() != FbxThumbnail::eNotSet && io.FieldReadBegin("ImageData")) {
        ReadThumbnailImageData(thumbnail->GetSizeInBytes(), thumbnail->GetThumbnailImage());
        io.FieldReadEnd();
    }
    ReadGenericObject(thumbnail);
    return sized;
}

// Fills exactly count bytes of the buffer, which must be at least that long. With count 16384 and
// 10000 bytes in the file, 10000 are copied and the last 6384 set to zero; bytes in the file
// beyond count are ignored.
void FbxFormat7ReaderImpl::ReadThumbnailImageData(int64_t count, uint8_t* buffer) {
    if (count <= 0 || !buffer)
        return;
    int have = 0;
    const uint8_t* bytes = IO().FieldReadArrayOfByte(have);
    const int64_t copied = std::min<int64_t>(count, have);
    // With nothing to copy, memcpy is skipped, so the source pointer is not used when the field
    // holds no bytes.
    if (copied > 0)
        std::memcpy(buffer, bytes, static_cast<size_t>(copied));
    std::memset(buffer + (copied > 0 ? copied : 0), 0,
                static_cast<size_t>(count - (copied > 0 ? copied : 0)));
}

bool FbxFormat7ReaderImpl::ReadContainer(FbxContainer* container) {
    FbxIO& io = IO();
    io.FieldReadIByName("Version", 100);
    // The properties come first: the name of the template, looked up below, is one of them.
    ReadGenericObject(container);
    if (!ExtractsEmbeddedData() || !io.FieldReadBegin("Content"))
        return true;
    const FbxProperty nameProperty = container->FindProperty("templateName");
    const std::string templateName = nameProperty.IsValid() ? nameProperty.Get<FbxString>() : std::string();
    std::string folder = io.GetContainerTemplateDirectory(templateName.c_str(), true);
    bool result = true;
    if (!folder.empty()) {
        const size_t dot = templateName.rfind('.');
        // The file is named after the part behind the last dot: "Pack.Rig" gives "Rig.template",
        // and a name without a dot is used whole.
        std::string fileName =
            (dot == std::string::npos ? templateName : templateName.substr(dot + 1)) + ".template";
        std::string relative;
        if (folder.back() != '/' && folder.back() != '\\')
            folder += '/';
        // Kept apart from fileName, which the extraction may change; this path is what the
        // container records when extraction fails.
        const std::string planned = folder + fileName;
        result = io.FieldExtractEmbeddedFile(fileName, relative, folder.c_str());
        // The file written may have a name of its own, when the planned one was taken.
        if (FbxContainerTemplate* containerTemplate = container->GetContainerTemplate())
            containerTemplate->ContainerTemplatePath.Set<FbxString>(result ? fileName : planned);
    }
    io.FieldReadEnd();
    // Template files are not parsed, so no extension templates are known:
    // their "Content" records stay where they are.
    return result;
}

bool FbxFormat7ReaderImpl::ReadConstraint(FbxConstraint* constraint) {
    // With the option off the constraint is refused before any of its fields are read.
    if (!BoolOption(kConstraintOption, true))
        return false;
    FbxIO& io = IO();
    ReadGenericObject(constraint);
    if (constraint->GetConstraintType() != FbxConstraint::eParent || !io.FieldReadBegin("Version"))
        return true;
    const int version = io.FieldReadI();
    io.FieldReadEnd();
    // Only version 101 keeps its offsets in an "Offset" field; for other versions the properties
    // just read stand as they are.
    if (version != 101)
        return true;
    FbxProperty rotation;
    for (FbxProperty p = constraint->GetFirstProperty(); p.IsValid(); p = constraint->GetNextProperty(p))
        if (EndsWithOffsetRotation(p.GetName())) {
            rotation = p;
            break;
        }
    if (!rotation.IsValid() || !io.FieldReadBegin("Offset"))
        return true;
    double values[3] = {0.0, 0.0, 0.0};
    // The field holds the rotation's three numbers first and the translation's three after them,
    // so the two reads must stay in this order.
    io.FieldReadDn(values, 3);
    rotation.Set<FbxDouble3>(FbxDouble3(values[0], values[1], values[2]));
    const std::string name = rotation.GetName();
    // The suffix ".Offset R" has 9 characters, so "Box.Offset R" becomes "Box.Offset T".
    const std::string translationName = name.substr(0, name.size() - 9) + ".Offset T";
    FbxProperty translation = constraint->FindProperty(translationName);
    if (translation.IsValid()) {
        io.FieldReadDn(values, 3);
        translation.Set<FbxDouble3>(FbxDouble3(values[0], values[1], values[2]));
    }
    io.FieldReadEnd();
    return true;
}

} // namespace fbx
