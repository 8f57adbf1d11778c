#pragma once
// The bounding box that layer files hold in their headers and records. One
// type for the byte builders of the map data core's tests and of the map
// window's, so that a test source may use both.

namespace testsupport {

struct LayerBox {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

} // namespace testsupport
