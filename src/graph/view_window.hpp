#pragma once

namespace quadrix {

/// The visible rectangle of the plane, in world units.
struct ViewWindow {
    double xmin = -4.0;
    double xmax = 4.0;
    double ymin = -4.0;
    double ymax = 4.0;

    friend bool operator==(const ViewWindow&, const ViewWindow&) = default;
};

}  // namespace quadrix
