// A ring (a circle turned about the axis) and a sphere through its tube.
part = "a";
if (part == "a") rotate_extrude($fn = 96) translate([6, 0]) circle(r = 2, $fn = 32);
else translate([5.2, 1.1, 0.7]) sphere(r = 2.6, $fn = 48);
