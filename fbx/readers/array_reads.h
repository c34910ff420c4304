#pragma once
// Whole arrays of the current record decoded straight into the geometry
// that keeps them (control points, polygons, edges, layer element arrays),
// shared by the readers of every version. With a batch the decode runs
// beside the reader's other arrays and the geometry is set when the batch
// finishes (array_batch.h); without one, before the call returns.
//
// Each read answers false, and reads nothing, when the value at the cursor
// is no array of the kind (doubles, or ints): the reader then reads the
// record's values its own way. Otherwise the geometry ends as the reader's
// own reads of the same values would leave it, an unreadable array reading
// as an empty one.
#include "fbx/fileio/array_batch.h"
#include "fbx/geometry/layer_element_array.h"

namespace fbx {

class FbxGeometryBase;
class FbxIO;
class FbxMesh;

// Three doubles per control point (w 0); the points replace the geometry's,
// and a remainder of one or two values is ignored.
bool FbxReadControlPointsInto(FbxIO& io, FbxGeometryBase& geometry, FbxIOArrayBatch* batch);

// Appended to the mesh's polygons as FbxMesh::AddPolygons takes them; an
// empty array adds none.
bool FbxReadPolygonsInto(FbxIO& io, FbxMesh& mesh, FbxIOArrayBatch* batch);

// The mesh's edges, when the array has any; an empty one leaves them.
bool FbxReadEdgesInto(FbxIO& io, FbxMesh& mesh, FbxIOArrayBatch* batch);

// Doubles, `width` of them per element (at most the element's own), into
// `array` from element `first` on: the array ends with first + values /
// width elements, the other doubles of each element zero.
template <class T>
bool FbxReadVectorsInto(FbxIO& io, FbxLayerElementArrayTemplate<T>& array, int width, int first,
                        FbxIOArrayBatch* batch);

// Ints as the whole array.
bool FbxReadIntsInto(FbxIO& io, FbxLayerElementArrayTemplate<int>& array, FbxIOArrayBatch* batch);

// Doubles as the whole array of doubles.
bool FbxReadDoublesInto(FbxIO& io, FbxLayerElementArrayTemplate<double>& array, FbxIOArrayBatch* batch);

} // namespace fbx
