// A body of revolution of many segments and a box over half of it.
part = "a";
profile = [for (i = [0 : 30]) [3 + 1.5 * sin(i * 24), i * 0.4]];
if (part == "a") rotate_extrude($fn = 160) polygon(concat([[0, 0]], profile, [[0, 12]]));
else translate([0.3, 0.2, 6.1]) rotate([0, 0, 12]) cube([12, 12, 7]);
