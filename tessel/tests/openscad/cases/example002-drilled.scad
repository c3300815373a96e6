// The shipped example002 (a cross-cut cube under a cone) and a cylinder
// through it at an odd angle.
use <Old/example002.scad>
part = "a";
if (part == "a") scale(0.25) example002();
else translate([0.6, -0.3, 0]) rotate([61, 14, 33]) cylinder(r = 2.1, h = 24, center = true, $fn = 40);
