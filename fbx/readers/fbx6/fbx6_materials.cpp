// Materials, textures, layered textures and video clips of 6.x files, with
// the colour conversion of early materials, the embedded media of clips and
// the file-name fix-up after the object section.
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fbx/core/ascii_case.h"
#include "fbx/core/fbx_object.h"
#include "fbx/core/file_utils.h"
#include "fbx/core/manager.h"
#include "fbx/core/path_utils.h"
#include "fbx/core/property.h"
#include "fbx/core/surface_material.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/layered_texture.h"
#include "fbx/geometry/surface_materials.h"
#include "fbx/geometry/video.h"
#include "fbx/import/io_settings.h"
#include "fbx/readers/fbx6/fbx6_reader_impl.h"
#include "fbx/readers/legacy_shared/legacy_field_values.h"
#include "fbx/readers/reader_fields.h"
#include "fbx/scene/camera.h"
#include "fbx/scene/document.h"
#include "fbx/scene/light.h"
#include "fbx/scene/scene.h"
#include "platform/file_system.h"

namespace fbx {

namespace {

// ReadTexture and ReadVideo query this one switch for two things: unpacking a clip's "Content"
// field, and looking beside the file being read when a stored absolute name leads nowhere.
constexpr char kExtractEmbeddedOption[] = "Import|AdvOptGrp|FileFormat|Fbx|ExtractEmbeddedData";
// The path is a lookup key, so its spelling has to match the settings' own letter for letter. The
// lookup passes "" as its fallback, which ReadVideo takes to mean that no folder was chosen.
constexpr char kMediaFolderOption[] = "Import|IncludeGrp|EmbedTexture|EmbededMediaFolder";

// A file that is there; a folder of that name is none.
bool FileExists(const std::string& path) {
    // The empty test comes first so that a missing name costs no file system call.
    return !path.empty() && FbxFileUtils::Exist(path.c_str()) && !platform::IsFolder(path);
}

// The relative name bound to the folder of the file being read, when a file
// lies there; empty otherwise.
std::string ExistingBesideFile(FbxIO& io, const std::string& relative) {
    // Returning an empty string here lets callers test one result for both cases, no relative name
    // and no file.
    if (relative.empty())
        return std::string();
    // The path is cleaned before the existence test, so the string that was tested is the very
    // string returned and stored.
    const std::string candidate = FbxPathUtils::Clean(io.GetFullFilePath(relative.c_str()));
    return FileExists(candidate) ? candidate : std::string();
}

// Moves a colour from its older property to the newer one. Without the older property nothing
// changes, so a material that already uses the newer names keeps its values. When it exists, the
// factor becomes 1.0 so that the colour counts in full: Diffuse (0.8, 0.2, 0.1) beside a
// DiffuseFactor of 0.5 ends as that same DiffuseColor with factor 1.0.
void CopyColor(FbxObject& material, const char* from, const char* to, const char* factor) {
    const FbxProperty source = material.FindProperty(from, true);
    if (!source.IsValid())
        return;
    FbxProperty color = material.FindProperty(to, true);
    if (color.IsValid())
        color.Set(source.Get<FbxDouble3>());
    if (factor) {
        FbxProperty factorProperty = material.FindProperty(factor, true);
        if (factorProperty.IsValid())
            factorProperty.Set(1.0);
    }
}

// Carries a number over to its newer name, subtracted from one if complement is set. An Opacity of
// 0.75 becomes a TransparencyFactor of 0.25, while a Shininess of 20 arrives as 20. Nothing is
// written unless both properties exist.
void CopyNumber(FbxObject& material, const char* from, const char* to, bool complement) {
    const FbxProperty source = material.FindProperty(from, true);
    if (!source.IsValid())
        return;
    FbxProperty target = material.FindProperty(to, true);
    if (!target.IsValid())
        return;
    const double value = source.Get<FbxDouble>();
    target.Set(complement ? 1.0 - value : value);
}

// Early 6.x materials keep their colours in properties of older names.
void ConvertLegacyColors(FbxSurfaceMaterial& material) {
    CopyColor(material, "Emissive", "EmissiveColor", "EmissiveFactor");
    CopyColor(material, "Ambient", "AmbientColor", "AmbientFactor");
    CopyColor(material, "Diffuse", "DiffuseColor", "DiffuseFactor");
    CopyNumber(material, "Opacity", "TransparencyFactor", true);
    // The three properties below belong to Phong materials; a plain Lambert is finished here.
    if (!material.Is(FbxSurfacePhong::ClassId))
        return;
    CopyColor(material, "Specular", "SpecularColor", "SpecularFactor");
    CopyNumber(material, "Shininess", "ShininessExponent", false);
    CopyNumber(material, "Reflectivity", "ReflectionFactor", false);
}

// The match is exact, including case. An empty or unknown name falls through to eNone.
int AlphaSourceOf(const std::string& name) {
    if (name == "RGB_Intensity")
        return FbxTexture::eRGBIntensity;
    if (name == "Alpha_Black")
        return FbxTexture::eBlack;
    return FbxTexture::eNone;
}

} // namespace

// Makes the material in one of two ways, by class or as a clone of the referenced one, and then
// reads this object's fields into it. Null means that none could be made. Entering it in the
// object map and connecting it are left to ReadObject.
FbxSurfaceMaterial* FbxFormat6ReaderImpl::ReadMaterial(const char* name, const char* shadingModel,
                                                       FbxSurfaceMaterial* materialToCopy) {
    FbxIO& io = Io();
    FbxManager& manager = GetManager();
    // A missing version counts as 100, which is below 102, so such a material has its older
    // colours converted.
    const int version = io.FieldReadIByName("Version", 100);
    // The model passed in, the object's sub-type when called from ReadObject, goes before the
    // "ShadingModel" field; "Phong" is the last resort.
    std::string model = shadingModel ? shadingModel : "";
    if (model.empty())
        model = io.FieldReadSByName("ShadingModel", "Phong");

    FbxSurfaceMaterial* material = nullptr;
    if (!materialToCopy) {
        // A registered definition class takes the place of the built-in ones whatever the model
        // says. The model then has no part in choosing the class.
        const FbxClassId definition = manager.FindClass("SurfaceMaterialDefinition");
        if (definition.IsValid()) {
            FbxObject* object = manager.CreateNewObjectFromClassId(definition, name);
            material = FbxCastToSurfaceMaterial(object);
            // An object that is no surface material cannot be returned, so it is destroyed here
            // instead of being left behind in the manager.
            if (object && !material)
                object->Destroy();
        } else if (FbxEqualsNoCase(model, "Phong") || FbxEqualsNoCase(model, "Blinn")) {
            material = FbxSurfacePhong::Create(&manager, name);
        } else if (FbxEqualsNoCase(model, "Lambert")) {
            material = FbxSurfaceLambert::Create(&manager, name);
        } else {
            // An unknown model gets the base class and keeps its name in ShadingModel. Being no
            // Lambert, it is also left out of the colour conversion below.
            material = FbxSurfaceMaterial::Create(&manager, name);
            if (material)
                material->ShadingModel.Set(FbxString(model));
        }
    } else {
        // The referenced material is cloned because the properties read below would otherwise
        // change it for its other users. The class follows the source, so the model is not
        // consulted.
        FbxObject* clone = materialToCopy->Clone();
        material = FbxCastToSurfaceMaterial(clone);
        if (clone && !material)
            clone->Destroy();
        if (material) {
            // Both names are replaced, or the clone would still carry one taken from its source.
            material->SetInitialName(name);
            material->SetName(name);
        }
    }
    if (!material)
        return nullptr;

    material->MultiLayer.Set(io.FieldReadIByName("MultiLayer", 0) != 0);
    ReadPropertiesWithProgress(material, io, true);
    // The conversion has to follow the property block, since that block supplies the older values
    // it copies. Version 101 is converted, 102 is not.
    if (version < 102 && material->Is(FbxSurfaceLambert::ClassId))
        ConvertLegacyColors(*material);
    return material;
}

void FbxFormat6ReaderImpl::ReadTexture(FbxFileTexture* texture) {
    FbxIO& io = Io();
    FbxReadTextureNames(io, *texture);
    // Only the absolute name is replaced, and only when it leads to no file. With
    // "textures/wood.png" as relative name and the file being read in /proj, an existing
    // /proj/textures/wood.png becomes the file name.
    if (OptionOn(kExtractEmbeddedOption, true) && !FileExists(texture->GetFileName())) {
        const std::string found = ExistingBesideFile(io, texture->GetRelativeFileName());
        if (!found.empty())
            texture->SetFileName(found.c_str());
    }
    if (io.FieldReadBegin("Media")) {
        // The prefix is stripped because FixTextureFileNames uses this name as the key by which
        // cameras and lights find the texture's file.
        texture->SetMediaName(FbxObject::StripPrefix(io.FieldReadS()).c_str());
        io.FieldReadEnd();
    }
    ReadPropertiesWithProgress(texture, io, true);
    // Translation, scaling and cropping stand in the order their fields
    // name them: u before v, cropping fields 1 to 4.
    if (io.FieldReadBegin("ModelUVTranslation")) {
        // Each read takes the field's next value, so u and v are read in separate statements: C++
        // leaves the evaluation order of call arguments open, and reading inside the call could
        // swap them.
        const double u = io.FieldReadD();
        const double v = io.FieldReadD();
        texture->SetUVTranslation(u, v);
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("ModelUVScaling")) {
        const double u = io.FieldReadD();
        const double v = io.FieldReadD();
        texture->SetUVScaling(u, v);
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("Texture_Alpha_Source")) {
        texture->SetAlphaSource(AlphaSourceOf(io.FieldReadS()));
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("Cropping")) {
        int values[4];
        for (int& value : values)
            value = io.FieldReadI();
        // The middle two values change places on the way: fields 10, 20, 30, 40 are passed as 10,
        // 30, 20, 40.
        texture->SetCropping(values[0], values[2], values[1], values[3]);
        io.FieldReadEnd();
    }
}

bool FbxFormat6ReaderImpl::ReadLayeredTexture(FbxLayeredTexture* layeredTexture) {
    FbxIO& io = Io();
    io.FieldReadIByName("Version", 0);
    if (io.FieldReadBegin("BlendModes")) {
        std::vector<int> modes;
        LegacyReadInts(io, modes);
        io.FieldReadEnd();
        // The inputs must exist before GetInput can address them. If the count is refused, the
        // modes are dropped and the properties are still read.
        if (layeredTexture->SetInputCount(static_cast<int>(modes.size())))
            for (size_t i = 0; i < modes.size(); ++i) {
                FbxLayeredTextureInput* input = layeredTexture->GetInput(static_cast<int>(i));
                const int mode = modes[i];
                // Modes 0 to 30 are kept; -1 or 31, for instance, becomes the default mode of a
                // new input.
                input->mBlendMode = mode < 0 || mode > 30 ? FbxLayeredTexture::sNewInputBlendMode : mode;
                input->mAlpha = 1.0;
            }
    }
    return ReadPropertiesWithProgress(layeredTexture, io, true);
}

bool FbxFormat6ReaderImpl::ReadVideo(FbxVideo* video) {
    FbxIO& io = Io();
    // A clip that refers to another clip reads just its own properties; no names are resolved and
    // no content is unpacked for it.
    if (FbxCast<FbxVideo>(video->GetReferenceTo()))
        return ReadPropertiesWithProgress(video, io, true);

    ReadPropertiesWithProgress(video, io, true);
    video->SetUseMipMap(io.FieldReadIByName("UseMipMap", 0) != 0);
    if (io.FieldReadIByName("Version", 0) > 100) {
        video->SetStoredFileNameFlag(io.FieldReadIByName("OriginalFormat", 0) != 0);
        video->SetStoredFileName(io.FieldReadSByName("OriginalFilename", ""));
    }
    // The file name comes from the clip itself, as the property block above left it, whereas the
    // relative name is read from a field. The block must therefore be read first.
    std::string fileName = video->GetFileName();
    std::string relativeName = io.FieldReadSByName("RelativeFilename", "");

    // The option is tested before the field is opened, so with the option off "Content" is not
    // entered and needs no matching FieldReadEnd.
    if (OptionOn(kExtractEmbeddedOption, true) && io.FieldReadBegin("Content")) {
        FbxIOSettings* settings = GetIOSettings();
        const FbxString option = settings ? settings->GetStringProp(kMediaFolderOption, "") : FbxString();
        const std::string folder = io.GetMediaDirectory(true, option.empty() ? nullptr : option.c_str());
        // On failure the names stay as the file records them.
        (void)io.FieldExtractEmbeddedFile(fileName, relativeName, folder.c_str());
        io.FieldReadEnd();
    }
    // The extraction works on the two local names, and the clip receives whatever it left in them,
    // so this has to come after it.
    video->SetFileName(fileName.c_str());
    video->SetRelativeFileName(relativeName.c_str());
    if (OptionOn(kExtractEmbeddedOption, true) && !FileExists(video->GetFileName())) {
        const std::string found = ExistingBesideFile(io, relativeName);
        if (!found.empty())
            video->SetFileName(found.c_str());
    }
    // The result tells whether the local name is set; a file found beside the one being read does
    // not alter it.
    return !fileName.empty();
}

bool FbxFormat6Reader::FixTextureFileNames(FbxDocument* document) {
    return impl_->FixTextureFileNames(document);
}

// Works in two passes: the textures are cleaned and indexed by media name, then cameras and lights
// are looked up in that index. It needs the objects in place, as a camera may stand before the
// texture it names.
bool FbxFormat6ReaderImpl::FixTextureFileNames(FbxDocument* document) {
    FbxIO& io = Io();
    // The clean file name of the first texture of each media name.
    std::unordered_map<std::string, std::string> fileOfMedia;
    const int textureCount = document->GetSrcObjectCount<FbxFileTexture>();
    for (int i = 0; i < textureCount; ++i) {
        FbxFileTexture* texture = document->GetSrcObject<FbxFileTexture>(i);
        if (!texture)
            continue;
        std::string fileName = FbxPathUtils::Clean(texture->GetFileName());
        texture->SetFileName(fileName.c_str());
        if (*texture->GetRelativeFileName() == '\0' && !fileName.empty())
            texture->SetRelativeFileName(io.GetRelativeFilePath(fileName.c_str()));
        // The name is moved from here, so its uses above must stay above. If a media name repeats,
        // emplace keeps the earlier entry.
        fileOfMedia.emplace(texture->GetMediaName(), std::move(fileName));
    }
    // A document that is no scene ends here, with its textures already fixed.
    FbxScene* scene = FbxCast<FbxScene>(document);
    if (!scene || fileOfMedia.empty())
        return true;
    auto fileOf = [&fileOfMedia](const FbxString& media) -> const std::string* {
        // Textures without a media name share the empty key. Without this test, a camera or light
        // that names no clip would be given their file.
        if (media.empty())
            return nullptr;
        const auto found = fileOfMedia.find(media);
        return found == fileOfMedia.end() ? nullptr : &found->second;
    };
    // Cameras and lights that name a clip by its media name get its file.
    for (int i = 0; i < scene->GetSrcObjectCount<FbxCamera>(); ++i) {
        FbxCamera* camera = scene->GetSrcObject<FbxCamera>(i);
        if (!camera)
            continue;
        if (const std::string* file = fileOf(camera->GetBackgroundMediaName()))
            camera->SetBackgroundFileName(file->c_str());
        if (const std::string* file = fileOf(camera->GetForegroundMediaName()))
            camera->SetForegroundFileName(file->c_str());
    }
    for (int i = 0; i < scene->GetSrcObjectCount<FbxLight>(); ++i) {
        FbxLight* light = scene->GetSrcObject<FbxLight>(i);
        if (!light)
            continue;
        // The one property serves twice: it holds the media name on entry and the file name
        // afterwards. A value that matches no media name stays as it is.
        if (const std::string* file = fileOf(light->FileName.Get<FbxString>()))
            light->FileName.Set(FbxString(*file));
    }
    return true;
}

} // namespace fbx
