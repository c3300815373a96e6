// Two boxes sharing part of a face: B stands on A's right side.
part = "a";
if (part == "a") cube([4, 4, 4]);
else translate([4, 1, 1]) cube([3, 2.5, 2]);
