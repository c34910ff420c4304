// "Material", "Texture", "LayeredTexture" and "Video" objects: the material
// class chosen from the shading model, the older material properties
// converted, a texture's file names with a missing absolute file found
// through the relative one, a layered texture's blend modes and alphas, and
// a clip's embedded content written into the media folder.
#include <string>

#include "fbx/core/ascii_case.h"
#include "fbx/core/path_utils.h"
#include "fbx/core/surface_material.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/layered_texture.h"
#include "fbx/geometry/surface_materials.h"
#include "fbx/geometry/video.h"
#include "fbx/import/io_settings.h"
#include "fbx/readers/fbx7/fbx7_reader_impl.h"
#include "fbx/readers/reader_fields.h"
#include "platform/file_system.h"

namespace fbx {

namespace {

// The older material properties into the current ones, for materials of
// versions below 102.
void ConvertOldMaterialProperties(FbxSurfaceLambert& lambert) {
    // Copies one old colour property into its current colour and factor pair. If the material has
    // no property of the old name, both targets keep what they hold. The factor becomes 1.0
    // because the colour is taken over unscaled: an old Diffuse of (0.8, 0.4, 0.2) gives
    // DiffuseColor (0.8, 0.4, 0.2) with DiffuseFactor 1.0.
    auto colorOf = [&](const char* source, FbxProperty& color, FbxProperty& factor) {
        const FbxProperty old = lambert.FindProperty(source);
        if (!old.IsValid())
            return;
        color.Set<FbxDouble3>(old.Get<FbxDouble3>());
        factor.Set<FbxDouble>(1.0);
    };
    colorOf("Emissive", lambert.EmissiveColor, lambert.EmissiveFactor);
    colorOf("Ambient", lambert.AmbientColor, lambert.AmbientFactor);
    colorOf("Diffuse", lambert.DiffuseColor, lambert.DiffuseFactor);
    // Opacity and transparency run in opposite directions, so the value is inverted: an opacity of
    // 0.25 becomes a TransparencyFactor of 0.75, and 1.0 becomes 0.0.
    if (const FbxProperty opacity = lambert.FindProperty("Opacity"); opacity.IsValid())
        lambert.TransparencyFactor.Set<FbxDouble>(1.0 - opacity.Get<FbxDouble>());
    // The cast yields null for a plain Lambert material, which has none of the targets below. The
    // Lambert part above has then been converted already.
    FbxSurfacePhong* phong = FbxCast<FbxSurfacePhong>(&lambert);
    if (!phong)
        return;
    colorOf("Specular", phong->SpecularColor, phong->SpecularFactor);
    if (const FbxProperty shininess = phong->FindProperty("Shininess"); shininess.IsValid())
        phong->ShininessExponent.Set<FbxDouble>(shininess.Get<FbxDouble>());
    if (const FbxProperty reflectivity = phong->FindProperty("Reflectivity"); reflectivity.IsValid())
        phong->ReflectionFactor.Set<FbxDouble>(reflectivity.Get<FbxDouble>());
}

// Maps the alpha source text to the integer that ReadTexture hands to SetAlphaSource. The
// comparison is case-sensitive, and any other text, including an empty one, gives 0.
int AlphaSource(const std::string& text) {
    if (text == "RGB_Intensity")
        return 1;
    if (text == "Alpha_Black")
        return 2;
    return 0;
}

// The relative name bound to the folder of the file read and cleaned, when
// the absolute name names nothing and that path names a file.
std::string FoundThroughRelative(FbxIO& io, const std::string& absolute, const std::string& relative) {
    // An empty result tells the callers to leave the file name alone. That covers both a texture
    // or clip without a relative name and an absolute name that still exists; an empty absolute
    // name goes on to the search.
    if (relative.empty() || (!absolute.empty() && platform::PathExists(absolute)))
        return std::string();
    const std::string bound = FbxPathUtils::Clean(io.GetFullFilePath(relative.c_str()));
    // PathExists also accepts folders, so a folder at the bound path is ruled out separately; a
    // file name must never end up pointing at one.
    return platform::PathExists(bound) && !platform::IsFolder(bound) ? bound : std::string();
}

} // namespace

// Picks the class in a fixed order: the referenced object first, then the
// SurfaceMaterialDefinition class if the manager has one, then the shading model. The result is
// null when no object could be made. The generic read comes after creation, and the conversion of
// old properties comes last.
FbxSurfaceMaterial* FbxFormat7ReaderImpl::ReadMaterial(const std::string& name, const std::string& subType,
                                                       FbxSurfaceMaterial* referenced) {
    FbxIO& io = IO();
    const char* objectName = name.c_str();
    // A material without a Version field counts as version 100, so it also goes through the
    // conversion for versions below 102.
    const int version = io.FieldReadIByName("Version", 100);
    FbxSurfaceMaterial* material = nullptr;
    const FbxClassId definition = manager.FindClass("SurfaceMaterialDefinition");
    if (referenced) {
        material = CreateOrReuseObject<FbxSurfaceMaterial>(objectName, referenced, "");
    } else if (definition.IsValid()) {
        material = CreateOrReuseObject<FbxSurfaceMaterial>(objectName, nullptr, "SurfaceMaterialDefinition");
    } else {
        // The object's sub-type takes precedence as the model name. With an empty sub-type the
        // ShadingModel field decides, and with neither present the material becomes a Phong.
        const std::string model = subType.empty() ? io.FieldReadSByName("ShadingModel", "Phong") : subType;
        // Blinn shares the Phong class. Model names are compared without regard to case, so
        // "phong" and "PHONG" both land here.
        if (FbxEqualsNoCase(model, "Phong") || FbxEqualsNoCase(model, "Blinn")) {
            material = CreateOrReuseObject<FbxSurfacePhong>(objectName, nullptr, "");
        } else if (FbxEqualsNoCase(model, "Lambert")) {
            material = CreateOrReuseObject<FbxSurfaceLambert>(objectName, nullptr, "");
        } else if (const FbxClassId named = manager.FindClass(model.c_str()); named.IsValid()) {
            FbxObject* made = manager.CreateNewObjectFromClassId(named, objectName);
            material = FbxCast<FbxSurfaceMaterial>(made);
            // The name can belong to a class that is not a surface material. Such an object is
            // destroyed here, since nothing else would hold it, and the method then returns null.
            if (made && !material)
                made->Destroy();
            // This branch creates the object directly through the manager, so it applies the
            // property template itself.
            if (material)
                ApplyPropertyTemplate(material);
        } else {
            material = CreateOrReuseObject<FbxSurfaceMaterial>(objectName, nullptr, "");
            if (material)
                material->ShadingModel.Set<FbxString>(subType);
        }
    }
    if (!material)
        return nullptr;
    material->MultiLayer.Set<FbxBool>(io.FieldReadIByName("MultiLayer", 0) != 0);
    ReadGenericObject(material);
    // Runs after ReadGenericObject so that the converted values are written last and the generic
    // read cannot replace them. A material that is not a Lambert or derived from it is left as
    // read.
    if (version < 102)
        if (FbxSurfaceLambert* lambert = FbxCast<FbxSurfaceLambert>(material))
            ConvertOldMaterialProperties(*lambert);
    return material;
}

// Names are read and repaired before the generic read; the fields that sit outside the property
// block follow it. Each of those fields is optional, and a missing one leaves the texture's
// current value.
bool FbxFormat7ReaderImpl::ReadTexture(FbxFileTexture* texture) {
    FbxIO& io = IO();
    FbxReadTextureNames(io, *texture);
    // The disk is searched only when the import extracts embedded data; otherwise the names stay
    // exactly as the file records them.
    if (ExtractsEmbeddedData()) {
        const std::string found =
            FoundThroughRelative(io, texture->GetFileName(), texture->GetRelativeFileName());
        if (!found.empty())
            texture->SetFileName(found.c_str());
    }
    if (io.FieldReadBegin("Media")) {
        texture->SetMediaName(FbxObject::StripPrefix(io.FieldReadS()).c_str());
        io.FieldReadEnd();
    }
    ReadGenericObject(texture);
    if (io.FieldReadBegin("ModelUVTranslation")) {
        // The first number goes into a local because C++ does not fix the order in which function
        // arguments are evaluated. Two reads inside one call could swap U and V.
        const double u = io.FieldReadD();
        texture->SetUVTranslation(u, io.FieldReadD());
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("ModelUVScaling")) {
        const double u = io.FieldReadD();
        texture->SetUVScaling(u, io.FieldReadD());
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("Texture_Alpha_Source")) {
        texture->SetAlphaSource(AlphaSource(io.FieldReadS()));
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("Cropping")) {
        int c[4];
        for (int& value : c)
            value = io.FieldReadI();
        // The setter keeps its second and third arguments the other way round.
        texture->SetCropping(c[0], c[2], c[1], c[3]);
        io.FieldReadEnd();
    }
    return true;
}

bool FbxFormat7ReaderImpl::ReadLayeredTexture(FbxLayeredTexture* texture) {
    FbxIO& io = IO();
    io.FieldReadIByName("Version", 100);
    if (io.FieldReadBegin("BlendModes")) {
        const FbxValues<int> modes = FbxIntValues(io);
        // The inputs have to exist before they are filled. The blend mode count sets how many
        // there are, and if the texture refuses that count, no input is touched.
        if (texture->SetInputCount(modes.count))
            for (int i = 0; i < modes.count; ++i) {
                FbxLayeredTextureInput* input = texture->GetInput(i);
                const int mode = modes.data[i];
                // Modes outside 0 to 30 are replaced by the default for a new input, so 31 or -1
                // never reaches the texture. The alpha starts at 1.0, which stays in force for
                // inputs the Alphas record does not cover.
                input->mBlendMode = mode < 0 || mode > 30 ? FbxLayeredTexture::sNewInputBlendMode : mode;
                input->mAlpha = 1.0;
            }
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("Alphas")) {
        const FbxValues<double> alphas = FbxDoubleValues(io);
        // Surplus alphas are ignored: with 2 inputs and 3 alphas the third is dropped. This record
        // never adds inputs, so it must be read after BlendModes.
        for (int i = 0; i < alphas.count && i < texture->GetInputCount(); ++i) {
            const double alpha = alphas.data[i];
            // Clamps to the range 0 to 1, so 1.5 becomes 1.0 and -0.2 becomes 0.0. The negated
            // comparison also sends NaN to 0.0, because NaN > 0.0 is false.
            texture->GetInput(i)->mAlpha = !(alpha > 0.0) ? 0.0 : (alpha > 1.0 ? 1.0 : alpha);
        }
        io.FieldReadEnd();
    }
    ReadGenericObject(texture);
    return true;
}

bool FbxFormat7ReaderImpl::ReadVideo(FbxVideo* video) {
    FbxIO& io = IO();
    // A clip that refers to another clip takes just the generic read, with no extraction and no
    // search for the file. As at the end of the method, the result is false when the clip has no
    // file name.
    if (FbxCast<FbxVideo>(video->GetReferenceTo())) {
        ReadGenericObject(video);
        return !video->GetFileName().empty();
    }
    ReadGenericObject(video);
    video->SetUseMipMap(io.FieldReadBoolByName("UseMipMap", false));
    // These copies may be changed by the extraction below and are written back to the clip
    // afterwards. The stored file name is set before that, so it keeps the name as the file gave
    // it.
    std::string absolute = video->GetFileName();
    std::string relative = io.FieldReadSByName("RelativeFilename", "");
    video->SetStoredFileNameFlag(true);
    video->SetStoredFileName(absolute.c_str());
    const bool extract = ExtractsEmbeddedData();
    if (extract && io.FieldReadBegin("Content")) {
        // Most clips carry an empty content: only one with bytes asks for
        // (and so creates) the media folder. A clip without bytes whose file
        // an earlier clip already wrote there still takes the written file.
        size_t bytes = 0;
        for (int left = io.FieldReadGetRemain(); left > 0; --left) {
            size_t size = 0;
            io.FieldReadR(&size);
            bytes += size;
        }
        const std::string folder = MediaFolder(bytes > 0);
        if (!folder.empty() && io.FieldReadBegin("Content")) {
            // On failure the names stay as the file records them.
            (void)io.FieldExtractEmbeddedFile(absolute, relative, folder.c_str());
        }
        io.FieldReadEnd();
    }
    video->SetFileName(absolute.c_str());
    video->SetRelativeFileName(relative.c_str());
    if (extract) {
        const std::string found =
            FoundThroughRelative(io, video->GetFileName(), video->GetRelativeFileName());
        if (!found.empty())
            video->SetFileName(found.c_str());
    }
    return !video->GetFileName().empty();
}

bool FbxFormat7ReaderImpl::FixupTextures(FbxDocument* /*document*/, const char* /*text*/) {
    // The texture, camera and light file names read are kept as they are.
    return true;
}

} // namespace fbx
