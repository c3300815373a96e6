// A lathed vase of 120 segments and a thin tilted slab cut through it.
part = "a";
profile = [[0, 0], [4, 0], [5, 1.5], [4.2, 4], [2.5, 6], [2.2, 8], [3, 10], [0, 10]];
if (part == "a") rotate_extrude($fn = 120) polygon(profile);
else translate([0, 0, 5]) rotate([7, 3, 0]) cube([14, 14, 0.8], center = true);
