// A cylinder through another at an odd angle, off the other's axis.
part = "a";
if (part == "a") cylinder(r = 3, h = 20, center = true, $fn = 64);
else translate([0.4, 0.9, 1.1]) rotate([0, 73, 11]) cylinder(r = 2.2, h = 24, center = true, $fn = 56);
