#pragma once
// Records whose values become one array of a geometry (control points,
// polygons, edges, layer element arrays), read alike by the readers of every
// version: an array of the kind goes straight into the geometry
// (array_reads.h); any other values (an array of another type, or separate
// values) come through the reader's own value read, since each version
// converts such values its own way.
//
// Each read positions on the record `name` of the current block and ends it;
// false, with nothing read, when the block has no such record.
#include <vector>

#include "fbx/geometry/layer_element_array.h"

namespace fbx {

class FbxGeometryBase;
class FbxIO;
class FbxIOArrayBatch;
class FbxMesh;

// Every value of the current record as doubles (ints), the way the reader
// converts them; the copy outlives the record.
using FbxDoublesRead = void (*)(FbxIO& io, std::vector<double>& values);
using FbxIntsRead = void (*)(FbxIO& io, std::vector<int>& values);

// Three doubles per control point (w 0), replacing the geometry's points; a
// remainder of one or two values is ignored.
bool FbxReadControlPointsRecord(FbxIO& io, const char* name, FbxGeometryBase& geometry,
                                FbxIOArrayBatch* batch, FbxDoublesRead readDoubles);
// Appended to the mesh's polygons as FbxMesh::AddPolygons takes them.
bool FbxReadPolygonsRecord(FbxIO& io, const char* name, FbxMesh& mesh, FbxIOArrayBatch* batch,
                           FbxIntsRead readInts);
// The mesh's edges, when the record has any.
bool FbxReadEdgesRecord(FbxIO& io, const char* name, FbxMesh& mesh, FbxIOArrayBatch* batch,
                        FbxIntsRead readInts);

// Ints (doubles) as the whole array.
bool FbxReadIntsRecord(FbxIO& io, const char* name, FbxLayerElementArrayTemplate<int>& array,
                       FbxIOArrayBatch* batch, FbxIntsRead readInts);
bool FbxReadDoublesRecord(FbxIO& io, const char* name, FbxLayerElementArrayTemplate<double>& array,
                          FbxIOArrayBatch* batch, FbxDoublesRead readDoubles);
// Doubles, `width` per element, into `array` from element `first` on, as
// FbxReadVectorsInto leaves them.
template <class T>
bool FbxReadVectorsRecord(FbxIO& io, const char* name, FbxLayerElementArrayTemplate<T>& array, int width,
                          int first, FbxIOArrayBatch* batch, FbxDoublesRead readDoubles);

} // namespace fbx
