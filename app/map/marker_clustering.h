#pragma once
// Greedy clustering of markers at one whole zoom: in list order, each marker not yet taken
// starts a cluster and takes every free marker within the radius (in pixels at that zoom). A grid
// of radius-sized cells keeps it linear in the number of markers.

#include "map/mercator.h"

#include <vector>

namespace tarnwick::map {

struct MarkerCluster {
    std::vector<int> members;  // indices into the marker list, in list order
    LatLng center;             // the mean of the members' projected positions
    LatLngBounds bounds;
};

std::vector<MarkerCluster> clusterMarkers(const std::vector<LatLng>& markers, int zoom, double radiusPx);
// The same from the markers' world pixels at zoom 0 (project(p, 0)), computed once for all levels.
std::vector<MarkerCluster> clusterMarkers(const std::vector<LatLng>& markers, const std::vector<QPointF>& world0,
                                          int zoom, double radiusPx);
std::vector<QPointF> worldPixelsAtZoom0(const std::vector<LatLng>& markers);

// The convex hull of the points (counter-clockwise on screen), for a cluster's outline.
std::vector<LatLng> convexHull(const std::vector<LatLng>& points);

// Positions of `count` spread markers around a centre, in pixels from it: a circle of `radius`
// for up to 8, a spiral for more.
std::vector<QPointF> spreadOffsets(int count, double circleRadius, double spiralDistanceFactor = 1.0);

} // namespace tarnwick::map
