// The body of the shipped CSG-modules example (a sphere cut by a cube and
// drilled three ways) and a sphere in one of its corners.
use <Basics/CSG-modules.scad>
part = "a";
$fs = 0.1;
$fa = 5;
if (part == "a") difference() { intersected(); holes(); }
else translate([5.5, 4.5, 5]) sphere(r = 4, $fn = 40);
