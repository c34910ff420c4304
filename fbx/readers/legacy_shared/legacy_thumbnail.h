#pragma once
// Thumbnails of 5.x and 6.x files: a "Thumbnail" block of a scene
// information or a take, and a 6.x "Thumbnail" object's own block, both
// with "Version", "Format", "Size", "ImageEncoding" and "ImageData" (one
// value per byte of the image). The images of one file together stay
// within what it may decode.
namespace fbx {

class FbxIO;
class FbxManager;
class FbxThumbnail;

// The fields of the current block of `io` into the thumbnail. True when it
// counts as read: an image that is not encoded and a size code that is
// set, whether or not it names an image and whether or not there is
// "ImageData". The image counts against what `file` may decode: `io`
// itself, or the main file when `io` is a take file it names (which many
// takes may name). An image that does not fit leaves no size.
bool LegacyReadThumbnailFields(FbxIO& io, FbxIO& file, FbxThumbnail& thumbnail);

// The "Thumbnail" field of the current block, read into a new thumbnail
// made through the manager; null without the field, or when the
// thumbnail is not read (it is destroyed again).
FbxThumbnail* LegacyReadThumbnail(FbxIO& io, FbxIO& file, FbxManager& manager);

} // namespace fbx
