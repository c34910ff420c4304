#pragma once
// A host material with the host's defaults. Materials are owned by the
// Registry and belong to at most one document.
#include <string>

#include "host/module/user_data.h"

namespace cvhost {

class Document;

struct Material {
    std::string name;
    int uniqueId = 0;
    int shader = 0;
    float color[3] = {1.0f, 1.0f, 1.0f};
    float diffuse = 0.8f, ambient = 0.6f, emission = 0.0f, specular = 0.0f, power = 5.0f, alpha = 1.0f;
    std::string texture, alphaTexture, bumpTexture;
    UserDataSlots userData;
    Document* document = nullptr;
};

} // namespace cvhost
