/*
 * Turns a document into text by walking its objects and then its materials in list order, each
 * helper appending its part to one growing string. The JSON and the summary share the number and
 * string formatting of json_text, but the JSON path writes null for a number that is not finite,
 * where the summary prints nan or inf. Positions in the output arrays match the document's
 * indices, which is what the material number of a face refers to.
 */
#include "host/module/document_writer.h"

#include <algorithm>
#include <utility>

#include "host/module/json_text.h"

namespace cvhost {

namespace {

void AppendFloats(std::string& out, const float* values, size_t count) {
    out += '[';
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            out += ',';
        AppendJsonNumber(out, values[i]);
    }
    out += ']';
}

// Writes the corners as three parallel arrays, so entry k of "v", "uv" and "color" describes the
// same corner. Creases, visibility and the unique id are left out.
void AppendFace(std::string& out, const FaceList& faces, size_t f) {
    const size_t n = faces.CornerCount(f);
    const int* points = faces.Points(f);
    out += "{\"v\":[";
    for (size_t k = 0; k < n; ++k) {
        if (k > 0)
            out += ',';
        out += std::to_string(points[k]);
    }
    out += "],\"material\":" + std::to_string(faces.At(f).material) + ",\"uv\":[";
    for (size_t k = 0; k < n; ++k) {
        if (k > 0)
            out += ',';
        // Coordinates lie as u, v, u, v, so corner 2 starts at float 4.
        AppendFloats(out, faces.Coords(f) + 2 * k, 2);
    }
    out += "],\"color\":[";
    for (size_t k = 0; k < n; ++k) {
        if (k > 0)
            out += ',';
        // The packed colour goes out as an unsigned decimal number: the default 0xFFFFFFFF becomes
        // 4294967295.
        out += std::to_string(faces.Color(f, k));
    }
    out += "]}";
}

void AppendObject(std::string& out, const Object& object) {
    out += "{\"name\":";
    AppendJsonString(out, object.name);
    out += ",\"depth\":" + std::to_string(object.depth) + ",\"scale\":";
    AppendFloats(out, object.scale.data(), 3);
    out += ",\"rotation\":";
    AppendFloats(out, object.rotation.data(), 3);
    out += ",\"translation\":";
    AppendFloats(out, object.translation.data(), 3);
    out += ",\"vertices\":[";
    for (int v = 0; v < object.VertexCount(); ++v) {
        if (v > 0)
            out += ',';
        // Positions are a flat array of x, y, z; vertex 2 takes floats 6 to 8 and becomes one
        // nested array.
        AppendFloats(out, &object.positions[3 * static_cast<size_t>(v)], 3);
    }
    out += "],\"faces\":[";
    for (size_t f = 0; f < object.faces.size(); ++f) {
        if (f > 0)
            out += ',';
        AppendFace(out, object.faces, f);
    }
    out += "]}";
}

void AppendMaterial(std::string& out, const Material& material) {
    out += "{\"name\":";
    AppendJsonString(out, material.name);
    out += ",\"shader\":" + std::to_string(material.shader) + ",\"color\":";
    AppendFloats(out, material.color, 3);
    // Pairs each key with its value so that the loop writes them in this fixed order. The keys go
    // out unescaped, so they must not contain quotes or backslashes.
    const std::pair<const char*, float> values[] = {
        {"diffuse", material.diffuse},   {"ambient", material.ambient}, {"emission", material.emission},
        {"specular", material.specular}, {"power", material.power},     {"alpha", material.alpha},
    };
    for (const auto& value : values) {
        out += ",\"";
        out += value.first;
        out += "\":";
        AppendJsonNumber(out, value.second);
    }
    out += ",\"texture\":";
    AppendJsonString(out, material.texture);
    out += ",\"alpha_texture\":";
    AppendJsonString(out, material.alphaTexture);
    out += '}';
}

std::string Triple(const float* v) {
    return "(" + FormatFloat(v[0]) + ", " + FormatFloat(v[1]) + ", " + FormatFloat(v[2]) + ")";
}

// Uses the JSON escapes for the summary as well, so a line break inside a name shows as \n and
// cannot split the line.
std::string Quoted(const std::string& text) {
    std::string out;
    AppendJsonString(out, text);
    return out;
}

std::string DescribeObject(int index, const Object& object) {
    std::string line = "  object " + std::to_string(index) + " " + Quoted(object.name) + ": depth " +
                       std::to_string(object.depth) + ", " + std::to_string(object.VertexCount()) +
                       " vertices, " + std::to_string(object.FaceCount()) + " faces";
    // An object without vertices has no bounds, and reading its first position would run past the
    // array.
    if (object.VertexCount() > 0) {
        float low[3], high[3];
        for (int c = 0; c < 3; ++c)
            low[c] = high[c] = object.positions[static_cast<size_t>(c)];
        const float* positions = object.positions.data();
        // The first vertex has already set both corners of the box, so the scan starts at float 3.
        // Vertices (0, 5, 1) and (2, 3, 1) give the bounds (0, 3, 1) to (2, 5, 1).
        for (size_t i = 3; i + 3 <= object.positions.size(); i += 3)
            for (int c = 0; c < 3; ++c) {
                low[c] = std::min(low[c], positions[i + static_cast<size_t>(c)]);
                high[c] = std::max(high[c], positions[i + static_cast<size_t>(c)]);
            }
        line += ", bounds " + Triple(low) + " to " + Triple(high);
    }
    line += "\n";
    // The transform gets its own line when at least one value differs from the neutral one: scale
    // 1, rotation 0, translation 0. All three are then printed, the neutral ones included.
    if (object.scale != Vector3{1, 1, 1} || object.rotation != Vector3{0, 0, 0} ||
        object.translation != Vector3{0, 0, 0})
        line += "    scale " + Triple(object.scale.data()) + ", rotation " + Triple(object.rotation.data()) +
                ", translation " + Triple(object.translation.data()) + "\n";
    return line;
}

std::string DescribeMaterial(int index, const Material& m) {
    std::string line = "  material " + std::to_string(index) + " " + Quoted(m.name) + ": shader " +
                       std::to_string(m.shader) + ", color " + Triple(m.color) + ", diffuse " +
                       FormatFloat(m.diffuse) + ", ambient " + FormatFloat(m.ambient) + ", emission " +
                       FormatFloat(m.emission) + ", specular " + FormatFloat(m.specular) + ", power " +
                       FormatFloat(m.power) + ", alpha " + FormatFloat(m.alpha) + "\n";
    // An empty texture name adds no line here, while the JSON keeps the key with an empty string.
    if (!m.texture.empty())
        line += "    texture " + Quoted(m.texture) + "\n";
    if (!m.alphaTexture.empty())
        line += "    alpha texture " + Quoted(m.alphaTexture) + "\n";
    return line;
}

} // namespace

// An empty document gives {"objects":[],"materials":[]}: both keys are present whatever the lists
// hold.
std::string DocumentToJson(const Document& document) {
    std::string out = "{\"objects\":[";
    for (size_t i = 0; i < document.objects.size(); ++i) {
        if (i > 0)
            out += ',';
        AppendObject(out, *document.objects[i]);
    }
    out += "],\"materials\":[";
    for (size_t i = 0; i < document.materials.size(); ++i) {
        if (i > 0)
            out += ',';
        AppendMaterial(out, *document.materials[i]);
    }
    out += "]}";
    return out;
}

// Each count stands on a line before its entries, and the index printed with an entry is its list
// position, so it shifts when an earlier one is released.
std::string DescribeDocument(const Document& document) {
    std::string out = std::to_string(document.objects.size()) + " objects\n";
    for (size_t i = 0; i < document.objects.size(); ++i)
        out += DescribeObject(static_cast<int>(i), *document.objects[i]);
    out += std::to_string(document.materials.size()) + " materials\n";
    for (size_t i = 0; i < document.materials.size(); ++i)
        out += DescribeMaterial(static_cast<int>(i), *document.materials[i]);
    return out;
}

} // namespace cvhost
