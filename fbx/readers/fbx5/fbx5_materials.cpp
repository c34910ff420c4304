// Materials, file textures and video clips of 5.x files, the merging of
// duplicate textures and materials after the objects are read, and the
// media section of old-layout files, which names the textures' files.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fbx/core/ascii_case.h"
#include "fbx/core/fbx_object.h"
#include "fbx/core/file_utils.h"
#include "fbx/core/path_utils.h"
#include "fbx/core/property.h"
#include "fbx/core/surface_material.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/geometry.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/layer_element.h"
#include "fbx/geometry/surface_materials.h"
#include "fbx/geometry/video.h"
#include "fbx/import/io_settings.h"
#include "fbx/readers/fbx5/fbx5_reader_impl.h"
#include "fbx/readers/legacy_shared/texture_keys.h"
#include "fbx/scene/camera.h"
#include "fbx/scene/light.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "platform/file_system.h"

namespace fbx {

namespace {

// Changes ASCII capitals alone and does not depend on the locale, so the bytes of other characters
// pass through unchanged.
std::string Lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A property the material's class does not have is passed over, so ReadMaterial can try each
// colour without asking for the class first.
void SetColor(FbxSurfaceMaterial& material, const char* name, const FbxDouble3& color) {
    FbxProperty property = material.FindProperty(name, true);
    if (property.IsValid())
        property.Set(color);
}

void SetNumber(FbxSurfaceMaterial& material, const char* name, double value) {
    FbxProperty property = material.FindProperty(name, true);
    if (property.IsValid())
        property.Set(value);
}

int AlphaSourceOf(const std::string& name) {
    if (name == "RGB_Intensity")
        return 1;
    if (name == "Alpha_Black")
        return 2;
    return 0;
}

// The place in the table is the value returned: "UV" gives 6. Reordering the names would change
// what is stored, and the loop's bound has to match their count. An unknown name gives 0, the same
// as "None".
int MappingTypeOf(const std::string& name) {
    static const char* const kNames[] = {"None", "Planar", "Spherical", "Cylindrical",
                                         "Box",  "Face",   "UV",        "Environment"};
    for (int i = 0; i < 8; ++i)
        if (name == kNames[i])
            return i;
    return 0;
}

// Works like MappingTypeOf: "LightMap" gives 2, and an unknown name gives 0, the same as
// "Standard".
int TextureUseOf(const std::string& name) {
    static const char* const kNames[] = {
        "Standard", "ShadowMap", "LightMap", "SphericalReflexionMap", "SphereReflexionMap", "BumpNormalMap"};
    for (int i = 0; i < 6; ++i)
        if (name == kNames[i])
            return i;
    return 0;
}

// 1.5 becomes 1 and -0.5 becomes 0; a NaN fails both comparisons and becomes 0.
double Clamped(double value) { return value > 1.0 ? 1.0 : value >= 0.0 ? value : 0.0; }

// A network name ("\\server\share", "//server/share") is never looked at:
// on Windows that would reach out to the server a file names.
bool IsNetworkName(const std::string& path) {
    return path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
}

bool FileExists(const std::string& path) {
    // The order matters: the network test has to come before the two calls that ask the file
    // system. A folder does not count as a file.
    return !path.empty() && !IsNetworkName(path) && FbxFileUtils::Exist(path.c_str()) &&
           !platform::IsFolder(path);
}

// What equal materials surely share, so that only materials of one bucket
// are compared with each other; none for a material holding a NaN, which
// equals no material.
void Mix(size_t& seed, size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

// 0.0 and -0.0 compare equal but need not hash alike through their bits, so both are hashed as
// 0.0; otherwise equal materials could land in different buckets.
size_t NumberKey(double value) { return std::hash<double>()(value == 0.0 ? 0.0 : value); }

// Order-free over the properties, as the comparison is.
std::optional<size_t> MaterialKey(const FbxObject& material) {
    size_t seed = std::hash<std::string>()(material.GetClassId().GetName());
    Mix(seed, static_cast<size_t>(material.GetPropertyCount()));
    // The hashes of the properties are added up, since a sum is the same in any order while Mix is
    // not. Each one starts from the property's name, so two properties that swap their values
    // still change the key.
    size_t properties = 0;
    bool comparable = true;
    // One NaN anywhere leaves the whole material without a key.
    auto number = [&comparable](double value) {
        comparable = comparable && !std::isnan(value);
        return NumberKey(value);
    };
    for (FbxProperty p = material.GetFirstProperty(); p.IsValid(); p = material.GetNextProperty(p)) {
        size_t value = std::hash<std::string>()(p.GetName());
        switch (p.GetType()) {
        case eFbxBool:
        case eFbxInt:
        case eFbxEnum:
        case eFbxFloat:
        case eFbxDouble:
            // All number kinds are read as a double, so an int 1 and a double 1.0 give the same
            // hash. A key may be coarser than the comparison but must not be finer, or equal
            // materials would never meet.
            Mix(value, number(p.Get<FbxDouble>()));
            break;
        case eFbxDouble3: {
            const FbxDouble3 v = p.Get<FbxDouble3>();
            for (int i = 0; i < 3; ++i)
                Mix(value, number(v[i]));
            break;
        }
        case eFbxString:
            Mix(value, std::hash<std::string>()(p.Get<FbxString>()));
            break;
        // Other types add just their name. Materials that differ only there share a bucket, and
        // the comparison tells them apart.
        default:
            break;
        }
        properties += value;
    }
    if (!comparable)
        return std::nullopt;
    Mix(seed, properties);
    return seed;
}

// The objects of one class in the scene, each duplicate paired with the
// first object equal to it. Objects are looked for by their key among the
// earlier ones of the same key; one without a key equals no other.
template <class T, class KeyOf, class Equal>
std::vector<std::pair<T*, T*>> FindDuplicates(const std::vector<T*>& objects, KeyOf keyOf, Equal equal) {
    using Key = typename decltype(keyOf(*objects.front()))::value_type;
    std::map<Key, std::vector<T*>> kept;
    std::vector<std::pair<T*, T*>> duplicates;
    // A bucket holds first objects only, so an original is never itself a duplicate. For A, B, A2,
    // A3 with the A's equal, the pairs are (A2, A) and (A3, A), never (A3, A2). The replacement
    // maps can therefore stop after one lookup, and dropping duplicates never destroys an object
    // that another pair still needs.
    for (T* object : objects) {
        auto key = keyOf(*object);
        if (!key)
            continue;
        std::vector<T*>& bucket = kept[std::move(*key)];
        T* original = nullptr;
        // An equal key is no proof of equality, so the candidates are still compared.
        for (T* candidate : bucket)
            if (equal(*candidate, *object)) {
                original = candidate;
                break;
            }
        if (original)
            duplicates.emplace_back(object, original);
        else
            bucket.push_back(object);
    }
    return duplicates;
}

// Gives the objects kept the connections of their duplicates, property by
// property, so nothing that pointed at a duplicate loses its object. What
// each kept property is connected to is remembered from merge to merge, so
// an object that many duplicates merge into is not searched again for each.
class ConnectionMover {
public:
    // Connections of the object itself hang on its root property, so that goes first; the others
    // are matched by name. The duplicate keeps its own connections here, and DropDuplicates
    // destroys it afterwards.
    void Move(FbxObject& duplicate, FbxObject& kept) {
        MoveProperty(duplicate.RootProperty(), kept.RootProperty());
        // Properties without connections are skipped, which saves looking up their names in the
        // kept object.
        for (FbxProperty p = duplicate.GetFirstProperty(); p.IsValid(); p = duplicate.GetNextProperty(p))
            if (p.GetSrcCount() > 0 || p.GetDstCount() > 0)
                MoveProperty(p, kept.FindProperty(p.GetName(), true));
    }

private:
    // Properties do not move while the merges run, and no object is made:
    // a page and an id name one property throughout.
    using Key = std::pair<const void*, int>;
    static Key KeyOf(const FbxProperty& p) { return {p.GetHandle().GetPage(), p.GetHandle().GetId()}; }
    struct Ends {
        std::set<Key> sources, destinations; // connected for sure
    };

    // The first request for a property collects the connections it already has; later ones return
    // the same entry, which MoveProperty keeps adding to. The reference stays valid because a
    // std::map does not move its entries.
    Ends& EndsOf(const FbxProperty& kept) {
        const auto found = ends_.find(KeyOf(kept));
        if (found != ends_.end())
            return found->second;
        Ends& ends = ends_[KeyOf(kept)];
        for (int i = 0; i < kept.GetSrcCount(); ++i)
            ends.sources.insert(KeyOf(kept.GetSrc(i)));
        for (int i = 0; i < kept.GetDstCount(); ++i)
            ends.destinations.insert(KeyOf(kept.GetDst(i)));
        return ends;
    }

    void MoveProperty(const FbxProperty& mine, FbxProperty theirs) {
        // The kept object may have no property of that name; those connections are then not
        // carried over.
        if (!theirs.IsValid())
            return;
        const FbxObject* kept = theirs.GetFbxObject();
        // The ends are listed before any connecting starts, so a connection made below cannot
        // shift the positions still to be visited.
        std::vector<FbxProperty> sources, destinations;
        for (int i = 0; i < mine.GetSrcCount(); ++i)
            sources.push_back(mine.GetSrc(i));
        for (int i = 0; i < mine.GetDstCount(); ++i)
            destinations.push_back(mine.GetDst(i));
        Ends& ends = EndsOf(theirs);
        // A connection the set does not know of may still have been made
        // by a notice of another; the lists tell, from their shorter side.
        for (const FbxProperty& source : sources) {
            // An end on the kept object itself is left out: if the duplicate was connected to the
            // kept object, moving that would connect the kept object to itself.
            if (!source.IsValid() || source.GetFbxObject() == kept || ends.sources.count(KeyOf(source)))
                continue;
            // Remembered when already connected or newly connected. A refused connection is not
            // remembered, so a later duplicate with the same source tries it again.
            if (FbxObject::IsDirectlyConnected(source, theirs) || theirs.ConnectSrc(source))
                ends.sources.insert(KeyOf(source));
        }
        for (FbxProperty& destination : destinations) {
            if (!destination.IsValid() || destination.GetFbxObject() == kept ||
                ends.destinations.count(KeyOf(destination)))
                continue;
            // The direction is reversed here: the destination takes the kept property as its
            // source.
            if (FbxObject::IsDirectlyConnected(theirs, destination) || destination.ConnectSrc(theirs))
                ends.destinations.insert(KeyOf(destination));
        }
    }

    std::map<Key, Ends> ends_;
};

// Each duplicate, under the type `Base` its users name it by, to the object
// kept in its place.
template <class Base, class T>
std::unordered_map<const Base*, Base*> ReplacementOf(const std::vector<std::pair<T*, T*>>& duplicates) {
    // The pointers are converted to `Base` because layers hand out that type; a lookup with an
    // FbxTexture pointer then finds a file texture.
    std::unordered_map<const Base*, Base*> replacement;
    for (const auto& pair : duplicates)
        replacement.emplace(pair.first, pair.second);
    return replacement;
}

// Calls `visit` with every layer of every geometry of the scene.
template <class Visit> void ForEachGeometryLayer(FbxScene& scene, Visit visit) {
    for (int g = 0; g < scene.GetGeometryCount(); ++g) {
        FbxGeometry* geometry = scene.GetGeometry(g);
        // A geometry that is null ends its loop at once, and layers that are null are not passed
        // on.
        for (int l = 0; geometry && l < geometry->GetLayerCount(); ++l)
            if (FbxLayer* layer = geometry->GetLayer(l))
                visit(*layer);
    }
}

// Each duplicate gives the object kept its connections, leaves the scene
// through `leave` and goes; from the last to the first, so that each leaves
// from the end of the scene's lists.
template <class T, class Leave>
void DropDuplicates(const std::vector<std::pair<T*, T*>>& duplicates, Leave leave) {
    // One mover serves all pairs, since what it remembers of a kept property is meant to last from
    // one merge to the next.
    ConnectionMover mover;
    for (auto it = duplicates.rbegin(); it != duplicates.rend(); ++it) {
        // The connections have to be moved first: once the duplicate has left the scene and is
        // destroyed, there is nothing left to copy them from.
        mover.Move(*it->first, *it->second);
        leave(it->first);
        it->first->Destroy();
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Materials, textures and videos

void FbxFormat5ReaderImpl::ReadMaterial(FbxSurfaceMaterial* material) {
    FbxIO& io = Io();
    // In the later layout the fields are read directly, so the block must already be open; the old
    // layout reads the name from the field's value and opens the block here. A shading model that
    // is not given counts as "phong" in both.
    if (!OldLayout()) {
        io.FieldReadIByName("Version", 100);
        material->ShadingModel.Set<FbxString>(Lowered(io.FieldReadSByName("ShadingModel", "phong")));
        material->MultiLayer.Set<FbxBool>(io.FieldReadIByName("MultiLayer", 0) != 0);
        ReadProperties(material);
        return;
    }
    const std::string name = FbxObject::StripPrefix(io.FieldReadS());
    material->SetInitialName(name.c_str());
    material->SetName(name.c_str());
    if (!io.FieldReadBlockBegin())
        return;
    material->ShadingModel.Set<FbxString>(Lowered(io.FieldReadSByName("ShadingModel", "phong")));
    const struct {
        const char* field;
        const char* color;
        const char* factor;
    } kColors[] = {{"Ambient", "AmbientColor", "AmbientFactor"},
                   {"Diffuse", "DiffuseColor", "DiffuseFactor"},
                   {"Specular", "SpecularColor", "SpecularFactor"},
                   {"Emissive", "EmissiveColor", "EmissiveFactor"}};
    // Old files give a colour without a factor, so the factor becomes 1 and the colour counts in
    // full. A missing field leaves both the colour and the factor as the material had them.
    for (const auto& entry : kColors)
        if (io.FieldReadBegin(entry.field)) {
            FbxDouble3 color;
            io.FieldRead3D(color.mData);
            io.FieldReadEnd();
            SetColor(*material, entry.color, color);
            SetNumber(*material, entry.factor, 1.0);
        }
    if (io.FieldReadBegin("Shininess")) {
        double shininess = io.FieldReadD();
        io.FieldReadEnd();
        // Early files kept the exponent on another scale.
        if (io.ProjectGetCurrentSectionVersion() < 3000)
            shininess /= 1.28;
        SetNumber(*material, "ShininessExponent", shininess);
    }
    if (io.FieldReadBegin("Reflectivity")) {
        const double reflectivity = io.FieldReadD();
        io.FieldReadEnd();
        // The file gives one number for the strength, so it goes into the factor, and the colour
        // is set to white to leave that strength unchanged.
        SetNumber(*material, "ReflectionFactor", reflectivity);
        SetColor(*material, "ReflectionColor", FbxDouble3(1.0, 1.0, 1.0));
    }
    if (io.FieldReadBegin("Alpha")) {
        const double alpha = io.FieldReadD();
        io.FieldReadEnd();
        SetColor(*material, "TransparentColor", FbxDouble3(1.0, 1.0, 1.0));
        // Opacity is turned into transparency: an alpha of 0.75 gives a factor of 0.25, with white
        // as the colour it scales.
        SetNumber(*material, "TransparencyFactor", 1.0 - alpha);
    }
    io.FieldReadBlockEnd();
}

namespace {

// The texture fields both layouts share.
void ReadUVSettings(FbxIO& io, FbxFileTexture& texture) {
    if (io.FieldReadBegin("ModelUVTranslation")) {
        // Read into locals first, because C++ does not fix the order in which arguments are
        // evaluated; two reads inside the call could swap u and v.
        const double u = io.FieldReadD();
        const double v = io.FieldReadD();
        texture.SetUVTranslation(u, v);
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("ModelUVScaling")) {
        const double u = io.FieldReadD();
        const double v = io.FieldReadD();
        texture.SetUVScaling(u, v);
        io.FieldReadEnd();
    }
    texture.SetAlphaSource(AlphaSourceOf(io.FieldReadSByName("Texture_Alpha_Source", "")));
    if (io.FieldReadBegin("Cropping")) {
        int values[4];
        for (int& value : values)
            value = io.FieldReadI();
        // The second and third numbers change places: 1, 2, 3, 4 in the file are passed on as 1,
        // 3, 2, 4.
        texture.SetCropping(values[0], values[2], values[1], values[3]);
        io.FieldReadEnd();
    }
}

} // namespace

void FbxFormat5ReaderImpl::ReadTexture(FbxFileTexture* texture) {
    FbxIO& io = Io();
    // Later files keep the name in a field of its own and the placement among the properties; old
    // files have the name as the field's value and a separate field for each setting.
    if (!OldLayout()) {
        const std::string name = FbxObject::StripPrefix(io.FieldReadSByName("TextureName", ""));
        texture->SetInitialName(name.c_str());
        texture->SetName(name.c_str());
        texture->SetFileName(io.FieldReadSByName("FileName", ""));
        texture->SetRelativeFileName(io.FieldReadSByName("RelativeFilename", ""));
        texture->SetMediaName(FbxObject::StripPrefix(io.FieldReadSByName("Media", "")).c_str());
        ReadProperties(texture);
        ReadUVSettings(io, *texture);
        return;
    }
    const std::string name = FbxObject::StripPrefix(io.FieldReadS());
    texture->SetInitialName(name.c_str());
    texture->SetName(name.c_str());
    if (!io.FieldReadBlockBegin())
        return;
    // The prefix is stripped because ReadMedia strips it from the clip names too, and the two must
    // match exactly. An old texture gets no file name here; ReadMedia fills it in from the clip.
    texture->SetMediaName(FbxObject::StripPrefix(io.FieldReadSByName("Media", "")).c_str());
    if (io.FieldReadBegin("Translation")) {
        const double a = io.FieldReadD();
        const double b = io.FieldReadD();
        // The file gives two numbers; the third takes the value that changes nothing, 0 for a
        // translation and 1 for the scaling below.
        texture->Translation.Set(FbxDouble3(a, b, 0.0));
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("Rotation")) {
        FbxDouble3 rotation;
        io.FieldRead3D(rotation.mData);
        texture->Rotation.Set(rotation);
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("Scaling")) {
        const double a = io.FieldReadD();
        const double b = io.FieldReadD();
        texture->Scaling.Set(FbxDouble3(a, b, 1.0));
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("TextureAlpha")) {
        texture->SetDefaultAlpha(Clamped(io.FieldReadD()));
        io.FieldReadEnd();
    }
    ReadUVSettings(io, *texture);
    texture->SetMappingType(MappingTypeOf(io.FieldReadSByName("Texture_Mapping_Type", "")));
    const std::string normal = io.FieldReadSByName("Texture_Planar_Mapping_Normal", "");
    // "Y" gives 1 and "Z" gives 2; anything else gives 0.
    texture->SetPlanarMappingNormal(normal == "Y" ? 1 : normal == "Z" ? 2 : 0);
    texture->SetSwapUV(io.FieldReadBoolByName("SwapUV", false));
    texture->SetMaterialUse(io.FieldReadIByName("MaterialMode", 0));
    texture->SetTextureUse(TextureUseOf(io.FieldReadSByName("TextureUse", "")));
    texture->SetWrapMode(io.FieldReadIByName("WrapU", 0), io.FieldReadIByName("WrapV", 0));
    texture->SetBlendMode(io.FieldReadIByName("BlendMode", 0));
    io.FieldReadBlockEnd();
}

std::string FbxFormat5ReaderImpl::MediaFolderOption() const {
    const FbxIOSettings* settings = GetIOSettings();
    // Returned as a copy. It is empty when there are no settings, and the callers pass an empty
    // folder on as null.
    return settings ? std::string(settings->GetStringProp(fbx5_options::kMediaFolder, "")) : std::string();
}

// True when the clip ends up with a file name. The properties are read first because the file name
// is taken from the video further down.
bool FbxFormat5ReaderImpl::ReadVideo(FbxVideo* video) {
    // Old-layout files describe their clips in the media section.
    if (OldLayout())
        return false;
    FbxIO& io = Io();
    ReadProperties(video);
    video->SetUseMipMap(io.FieldReadBoolByName("UseMipMap", false));
    // The two fields about the original file are read above version 100; a clip without a version
    // counts as 0 and skips them.
    if (io.FieldReadIByName("Version", 0) > 100) {
        video->SetStoredFileNameFlag(io.FieldReadBoolByName("OriginalFormat", false));
        video->SetStoredFileName(io.FieldReadSByName("OriginalFilename", ""));
    }
    std::string fileName = video->GetFileName();
    std::string relativeName = io.FieldReadSByName("RelativeFilename", "");
    // The option is asked first, so with extraction off the "Content" field is not even opened and
    // the names stay as read.
    if (OptionOn(fbx5_options::kExtractEmbedded, true) && io.FieldReadBegin("Content")) {
        const std::string option = MediaFolderOption();
        const std::string folder = io.GetMediaDirectory(true, option.empty() ? nullptr : option.c_str());
        // On failure the names stay as the file records them.
        (void)io.FieldExtractEmbeddedFile(fileName, relativeName, folder.c_str());
        io.FieldReadEnd();
    }
    video->SetFileName(fileName.c_str());
    video->SetRelativeFileName(relativeName.c_str());
    // Asked of the video itself, after the name has been set, so the answer fits what was stored.
    return !std::string(video->GetFileName()).empty();
}

// ---------------------------------------------------------------------------
// Duplicates

template <class T>
void FbxFormat5ReaderImpl::RedirectObjectNames(const std::unordered_map<const T*, T*>& replacement) {
    // Later connections and poses that name a duplicate find the object kept.
    for (auto& entry : objectNameMap) {
        // An object of another class casts to null, which is no duplicate's key, so its entry
        // stays as it is.
        const auto found = replacement.find(static_cast<const T*>(FbxCast<T>(entry.second)));
        if (found != replacement.end())
            entry.second = found->second;
    }
}

// Finds equal file textures, points the layers and the name map at the ones kept, and then drops
// the rest. Textures of other classes are left alone.
void FbxFormat5ReaderImpl::RemoveDuplicateTextures(FbxScene* scene) {
    std::vector<FbxFileTexture*> textures;
    for (int i = 0; i < scene->GetTextureCount(); ++i)
        if (FbxFileTexture* texture = FbxCast<FbxFileTexture>(scene->GetTexture(i)))
            textures.push_back(texture);
    const auto duplicates = FindDuplicates(
        textures, [](const FbxFileTexture& t) { return FbxFileTextureKeyOf(t); },
        [](const FbxFileTexture& a, const FbxFileTexture& b) { return a == b; });
    if (duplicates.empty())
        return;
    const auto replacement = ReplacementOf<FbxTexture>(duplicates);
    ForEachGeometryLayer(*scene, [&](FbxLayer& layer) {
        for (int c = FbxLayerElement::sTypeTextureStartIndex; c <= FbxLayerElement::sTypeTextureEndIndex;
             ++c) {
            FbxLayerElementTexture* element = layer.GetTextures(c);
            if (!element)
                continue;
            // Entries are replaced in place and repeats are allowed to stay, so the array keeps
            // its length and the indices into it still hold.
            auto& direct = element->GetDirectArray();
            for (int i = 0; i < direct.GetCount(); ++i) {
                const auto found = replacement.find(direct.GetAt(i));
                if (found != replacement.end())
                    direct.SetAt(i, found->second);
            }
        }
    });
    // This has to come before the duplicates are destroyed, since redirecting casts each mapped
    // object, the duplicates among them.
    RedirectObjectNames(replacement);
    DropDuplicates(duplicates, [scene](FbxFileTexture* texture) { scene->RemoveTexture(texture); });
    // ReadConnections looks at this flag to decide whether layer indices must follow the shorter
    // lists of the nodes. A scene without duplicates returns above and leaves it alone.
    mergedDuplicates = true;
}

// The same steps as for textures, but the direct arrays may also get shorter here, and then the
// indices into them have to be rewritten.
void FbxFormat5ReaderImpl::RemoveDuplicateMaterials(FbxScene* scene) {
    std::vector<FbxSurfaceMaterial*> materials;
    for (int i = 0; i < scene->GetMaterialCount(); ++i)
        if (FbxSurfaceMaterial* material = scene->GetMaterial(i))
            materials.push_back(material);
    const auto duplicates = FindDuplicates(
        materials, [](const FbxSurfaceMaterial& m) { return MaterialKey(m); },
        [](const FbxSurfaceMaterial& a, const FbxSurfaceMaterial& b) { return a.Compare(b); });
    if (duplicates.empty())
        return;
    const auto replacement = ReplacementOf<FbxSurfaceMaterial>(duplicates);
    ForEachGeometryLayer(*scene, [&](FbxLayer& layer) {
        FbxLayerElementMaterial* element = layer.GetMaterials();
        if (!element)
            return;
        auto& direct = element->GetDirectArray();
        // The array is worked on as a copy and written back once at the end; a negative count is
        // taken as empty.
        std::vector<FbxSurfaceMaterial*> values(static_cast<size_t>(std::max(0, direct.GetCount())));
        bool changed = false;
        for (size_t i = 0; i < values.size(); ++i) {
            values[i] = direct.GetAt(static_cast<int>(i));
            const auto found = replacement.find(values[i]);
            if (found != replacement.end()) {
                values[i] = found->second;
                changed = true;
            }
        }
        // An array that names no duplicate is left as it is, along with any repeats it already
        // had.
        if (!changed)
            return;
        if (element->GetReferenceMode() == FbxLayerElement::eIndexToDirect) {
            // A node holds each material once: the direct array keeps
            // each once too, and the indices follow.
            std::vector<FbxSurfaceMaterial*> distinct;
            // Say the direct array holds A, A2, B and A2 was merged into A. The values are then A,
            // A, B, `distinct` becomes A, B and `positionOf` becomes 0, 0, 1, so the indices 2, 1,
            // 0 turn into 1, 0, 0.
            std::unordered_map<const FbxSurfaceMaterial*, int> distinctAt;
            std::vector<int> positionOf(values.size());
            for (size_t i = 0; i < values.size(); ++i) {
                // The position offered is the size before the push, which is where a new material
                // will stand. A material already known keeps its first position.
                const auto at = distinctAt.emplace(values[i], static_cast<int>(distinct.size()));
                if (at.second)
                    distinct.push_back(values[i]);
                positionOf[i] = at.first->second;
            }
            auto& index = element->GetIndexArray();
            for (int i = 0; i < index.GetCount(); ++i) {
                const int v = index.GetAt(i);
                // Negative indices and those past the old array refer to nothing and are left
                // unchanged.
                if (v >= 0 && static_cast<size_t>(v) < positionOf.size())
                    index.SetAt(i, positionOf[static_cast<size_t>(v)]);
            }
            values = std::move(distinct);
        }
        // In the other reference modes the repeats stay and the length is kept, because there a
        // value's place in the array may carry the mapping.
        direct.Assign(values);
    });
    // Done while the duplicates still exist, for the same reason as with textures.
    RedirectObjectNames(replacement);
    DropDuplicates(duplicates, [scene](FbxSurfaceMaterial* material) { scene->RemoveMaterial(material); });
    mergedDuplicates = true;
}

// ---------------------------------------------------------------------------
// The media section

void FbxFormat5ReaderImpl::ReadMedia(FbxScene* scene) {
    // First collects the clips of the media section by name, then hands their files to the
    // textures, cameras and lights that name them. Those objects must already be in the scene,
    // since it is the scene's lists that are searched.
    FbxIO& io = Io();
    std::vector<std::string> names;
    std::vector<std::string> files;
    // The position of each name in both lists, so that a file of many clips
    // is not searched again for each.
    std::unordered_map<std::string, size_t> positionOf;
    if (OldLayout() && io.FieldReadBegin("Media")) {
        if (io.FieldReadBlockBegin()) {
            if (io.FieldReadBegin("Video")) {
                if (io.FieldReadBlockBegin()) {
                    while (io.FieldReadBegin("Video")) {
                        const std::string name = FbxObject::StripPrefix(io.FieldReadS());
                        // The first clip with a file wins. A name whose clip had no file is not
                        // recorded, so a later clip of the same name can still provide one.
                        const bool known = positionOf.count(name) != 0;
                        // Opening the block comes last in the condition, so it is opened only when
                        // this branch will also end it.
                        if (!name.empty() && !known && io.FieldReadBlockBegin()) {
                            if (std::string(io.FieldReadSByName("Type", "")) == "Clip") {
                                const std::string file = ReadMediaVideoFileName();
                                if (!file.empty()) {
                                    // The position is taken before the name is pushed, so it
                                    // equals the index of the new entry: the first clip gets 0.
                                    positionOf.emplace(name, names.size());
                                    names.push_back(name);
                                    files.push_back(file);
                                }
                            }
                            io.FieldReadBlockEnd();
                        }
                        io.FieldReadEnd();
                    }
                    io.FieldReadBlockEnd();
                }
                io.FieldReadEnd();
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    // Later-layout files also stop here, since nothing was collected for them.
    if (names.empty())
        return;
    const bool extract = OptionOn(fbx5_options::kExtractEmbedded, true);
    for (int i = 0; i < scene->GetTextureCount(); ++i) {
        FbxFileTexture* texture = FbxCast<FbxFileTexture>(scene->GetTexture(i));
        // A texture of another class and a media name without a clip both end up as "not found"
        // and are skipped.
        const auto found = texture ? positionOf.find(texture->GetMediaName()) : positionOf.end();
        if (found == positionOf.end())
            continue;
        const std::string path = FbxPathUtils::Clean(files[found->second]);
        texture->SetFileName(path.c_str());
        // A relative name from the file is kept; only a texture without one gets a name made from
        // the clip's path.
        if (*texture->GetRelativeFileName() == '\0')
            texture->SetRelativeFileName(io.GetRelativeFilePath(path.c_str()));
        // When the clip's path leads to no file, the relative name is tried against the location
        // the reader resolves it to. The texture changes over only if a file is really there, and
        // otherwise keeps the clip's path.
        if (extract && !FileExists(texture->GetFileName())) {
            const char* relative = texture->GetRelativeFileName();
            const std::string beside =
                *relative ? FbxPathUtils::Clean(io.GetFullFilePath(relative)) : std::string();
            if (FileExists(beside))
                texture->SetFileName(beside.c_str());
        }
    }
    // Cameras and lights that name a clip get its file too.
    for (int i = 0; i < scene->GetSrcObjectCount<FbxCamera>(); ++i) {
        FbxCamera* camera = scene->GetSrcObject<FbxCamera>(i);
        const auto found = camera ? positionOf.find(camera->GetBackgroundMediaName()) : positionOf.end();
        if (found != positionOf.end())
            camera->SetBackgroundFileName(FbxPathUtils::Clean(files[found->second]).c_str());
    }
    for (int i = 0; i < scene->GetSrcObjectCount<FbxLight>(); ++i) {
        FbxLight* light = scene->GetSrcObject<FbxLight>(i);
        // At this point the property may hold a clip's name rather than a path. A light whose
        // value matches no clip keeps it.
        const auto found = light ? positionOf.find(light->FileName.Get<FbxString>()) : positionOf.end();
        if (found != positionOf.end())
            light->FileName.Set<FbxString>(FbxPathUtils::Clean(files[found->second]));
    }
}

std::string FbxFormat5ReaderImpl::ReadMediaVideoFileName() {
    FbxIO& io = Io();
    // The two fields about the original file are read past and their values dropped.
    if (io.FieldReadIByName("Version", 100) > 100) {
        io.FieldReadIByName("OriginalFormat", 0);
        io.FieldReadSByName("OriginalFilename", "");
    }
    std::string fileName = io.FieldReadSByName("Filename", "");
    std::string relativeName = io.FieldReadSByName("RelativeFilename", "");
    const bool extract = OptionOn(fbx5_options::kExtractEmbedded, true);
    if (io.FieldReadBegin("Content")) {
        bool written = false;
        if (extract) {
            const std::string option = MediaFolderOption();
            const std::string folder = io.GetMediaDirectory(true, option.empty() ? nullptr : option.c_str());
            written = io.FieldExtractEmbeddedFile(fileName, relativeName, folder.c_str());
        }
        io.FieldReadEnd();
        // After a successful extraction the name is returned as the call left it; with extraction
        // off, it is returned as recorded, without a look at the disk. A failed extraction goes on
        // to the search below, as does a clip without content.
        if (written || !extract)
            return fileName;
    }
    return ResolveMediaFileName(fileName, relativeName);
}

std::string FbxFormat5ReaderImpl::ResolveMediaFileName(const std::string& fileName,
                                                       const std::string& relativeName) {
    FbxIO& io = Io();
    // Both names are made full paths first. If "a.jpg" is not found but the relative "tex/a.jpg"
    // is, the second is returned.
    const std::string absolute =
        fileName.empty() ? std::string() : FbxPathUtils::Clean(io.GetFullFilePath(fileName.c_str()));
    const std::string relative =
        relativeName.empty() ? std::string() : FbxPathUtils::Clean(io.GetFullFilePath(relativeName.c_str()));
    if (FileExists(absolute))
        return absolute;
    if (FileExists(relative))
        return relative;
    // Neither file exists, so the path made from the file name is preferred. If both names are
    // empty the result is empty, and ReadMedia then does not record the clip.
    if (!fileName.empty())
        return absolute;
    return relative;
}

} // namespace fbx
