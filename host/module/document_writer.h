#pragma once
// The document as text: one JSON object with every object and material in
// document order, or a readable summary.
#include <string>

#include "host/module/document.h"

namespace cvhost {

// {"objects":[{"name","depth","scale","rotation","translation","vertices",
// "faces":[{"v","material","uv","color"}]}],"materials":[{"name","shader",
// "color","diffuse","ambient","emission","specular","power","alpha",
// "texture","alpha_texture"}]}, without white space.
std::string DocumentToJson(const Document& document);

// One line per object (depth, vertex and face counts, bounding box, the
// transform values when set) and per material (all its values).
std::string DescribeDocument(const Document& document);

} // namespace cvhost
