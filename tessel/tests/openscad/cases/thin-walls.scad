// A hollow box with walls 0.15 thick and a cylinder through two of them.
part = "a";
if (part == "a") difference() { cube(10, center = true); cube(9.7, center = true); }
else translate([1.1, 0.3, 0]) rotate([0, 90, 8]) cylinder(r = 2.5, h = 14, center = true, $fn = 48);
