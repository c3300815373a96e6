// A cylinder whose base lies in the top face of a box, standing over its edge.
part = "a";
if (part == "a") cube([8, 6, 2]);
else translate([7, 3, 2]) cylinder(r = 2, h = 3, $fn = 60);
