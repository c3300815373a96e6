// The shipped example001 (a sphere drilled along three axes) and a copy of
// it turned about an odd axis and moved a little.
use <Old/example001.scad>
part = "a";
module body() scale(0.2) example001();
if (part == "a") body();
else translate([1.3, 0.7, -0.4]) rotate([17, 29, 41]) body();
